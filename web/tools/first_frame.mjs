// Writes the game's first frame as a module for the page's first picture:
// the game's own runtime and wasm, as built, run here until the game shows
// its first screen, and that screen's cells and cursor kept with what the
// page draws them by (the colours, the font's bits of the characters on it),
// read from the game as the page reads them. The build stops where that
// frame would not stay as drawn until the game takes over: where it blinks,
// shows a cursor, beeps or asks nothing of the player.
//   node first_frame.mjs RUNTIME.js RUNTIME.wasm OUT.js
import {readFileSync, writeFileSync} from 'node:fs';
import {pathToFileURL} from 'node:url';
import {COLUMNS, ROWS, CELL_HEIGHT, readTextMode} from '../page/text_mode.js';

const [runtimePath, wasmPath, outPath] = process.argv.slice(2);
if (!outPath) throw new Error('usage: node first_frame.mjs RUNTIME.js RUNTIME.wasm OUT.js');

function fail(message) {
  throw new Error(`first_frame: ${message}`);
}

// The game's first present, as the page's `show` is handed it (web/web_presenter.cpp).
async function firstFrameOf(runtime) {
  const {default: createRuntime} = await import(pathToFileURL(runtimePath).href);
  const never = () => new Promise(() => {});
  const shown = new Promise(resolve => {
    runtime.page = {
      show: (cells, lines, row, column, colour, beeps, asks) => resolve({
        cells: runtime.HEAPU8.slice(cells, cells + COLUMNS * ROWS * 2), cursor: {lines, row, column, colour}, beeps, asks}),
      readScreen() {}, lineStarts() {}, lineChanged() {}, end() {},
      nextKey: () => -1, awaitKey: never, sleep: never,
    };
  });
  createRuntime(runtime);
  return shown;
}

const runtime = {wasmBinary: readFileSync(wasmPath)};
const frame = await firstFrameOf(runtime);
const textMode = readTextMode(runtime);
const codes = new Set();
for (let i = 0; i < COLUMNS * ROWS; ++i) {
  const [character, colour] = frame.cells.subarray(2 * i, 2 * i + 2);
  if (textMode.blinking[colour] && !textMode.showsBlank[character]) fail(`cell ${i} of the first frame blinks`);
  codes.add(character);
}
if (frame.cursor.lines !== 0) fail('the first frame shows a cursor');
if (frame.beeps !== 0 || !frame.asks) fail('the first frame beeps, or is no screen the game waits on');

// The font's bits of the characters on the frame, by code; the page's screen
// finds every other glyph blank.
const glyphs = {};
for (const code of [...codes].sort((a, b) => a - b))
  glyphs[code] = Array.from(textMode.glyphRows.subarray(code * CELL_HEIGHT, (code + 1) * CELL_HEIGHT));
const bits = values => values.map(value => (value ? 1 : 0));
const firstFrame = {
  cells: Buffer.from(frame.cells).toString('base64'),
  cursor: frame.cursor,
  textMode: {colours: textMode.colours, textColour: textMode.textColour, blinking: bits(textMode.blinking),
             showsBlank: bits(textMode.showsBlank), startColour: textMode.startColour, glyphs},
};
writeFileSync(outPath, `// Made at build time by web/tools/first_frame.mjs from the game's first frame; not edited by hand.
export const firstFrame = ${JSON.stringify(firstFrame)};
`);
