// Writes the home screen's icons: the game's name in the PC's font, yellow
// on the PC's blue, a square of each size asked for.
//   node icons.mjs FONT.ttf OUT-FOLDER
import {writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {readPcFont, CELL_WIDTH, CELL_HEIGHT} from './pc_font.mjs';
import {encodePng} from './png.mjs';

const [fontPath, outFolder] = process.argv.slice(2);
const font = readPcFont(fontPath);
const name = 'ZUBA';
const glyphs = [...name].map(c => font.rowsOf(c.codePointAt(0)));
const yellow = [0xff, 0xff, 0x55];
const blue = [0x00, 0x00, 0xaa];

// The name fills seven tenths of the width, in whole pixels of the font,
// and stands in the middle: inside the part that a round mask keeps.
function icon(size) {
  const scale = Math.floor(0.7 * size / (name.length * CELL_WIDTH));
  const left = Math.floor((size - scale * name.length * CELL_WIDTH) / 2);
  const top = Math.floor((size - scale * CELL_HEIGHT) / 2);
  return encodePng(size, size, (x, y) => {
    const column = Math.floor((x - left) / scale);
    const row = Math.floor((y - top) / scale);
    if (x < left || y < top || row >= CELL_HEIGHT || column >= name.length * CELL_WIDTH) return blue;
    const bits = glyphs[Math.floor(column / CELL_WIDTH)][row];
    return bits & (1 << (CELL_WIDTH - 1 - column % CELL_WIDTH)) ? yellow : blue;
  });
}

for (const [file, size] of [['icon-192.png', 192], ['icon-512.png', 512], ['apple-touch-icon.png', 180]])
  writeFileSync(join(outFolder, file), icon(size));
