// Draws a text screen as the PC's VGA shows it, for scripts/screenshots:
// cells of 9 by 16 pixels in the PC's font, each glyph lit in its cell's
// colour on black, written as a PNG whose palette is the colours given.
//   node pc_screen_png.mjs FONT.ttf OUT.png < SCREEN.json
// SCREEN.json is {"palette": [[r, g, b], ...], "rows": [[[character, colour], ...], ...]},
// each colour a number in the palette, whose colour 0 is the black.
import {readFileSync, writeFileSync} from 'node:fs';
import {readPcFont, CELL_WIDTH, CELL_HEIGHT} from '../../web/tools/pc_font.mjs';
import {encodePalettePng} from '../../web/tools/png.mjs';

const [fontPath, outPath] = process.argv.slice(2);
const {palette, rows} = JSON.parse(readFileSync(0, 'utf8'));
const font = readPcFont(fontPath);
const glyphs = new Map();
const glyphOf = character => {
  if (!glyphs.has(character)) glyphs.set(character, font.rowsOf(character.codePointAt(0)));
  return glyphs.get(character);
};
const cells = rows.map(row => row.map(([character, colour]) => ({bits: glyphOf(character), colour})));

writeFileSync(outPath, encodePalettePng(CELL_WIDTH * cells[0].length, CELL_HEIGHT * cells.length, palette, (x, y) => {
  const cell = cells[Math.floor(y / CELL_HEIGHT)][Math.floor(x / CELL_WIDTH)];
  const lit = cell.bits[y % CELL_HEIGHT] & (1 << (CELL_WIDTH - 1 - x % CELL_WIDTH));
  return lit ? cell.colour : 0;
}));
