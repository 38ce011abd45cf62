// The first picture: the game's first frame, its title, read from the
// game's own wasm at build time (web/tools/first_frame.mjs), drawn by the
// page's own screen and laid out by the page's own layout as soon as the
// page has arrived, from the page itself. It runs as a plain script in the
// page, before the game's script: the game then draws the same frame on
// the same canvas, and its layout takes the window's resizes over.
import {CELL_HEIGHT} from './text_mode.js';
import {createScreen} from './screen.js';
import {createLayout} from './layout.js';
import {firstFrame} from 'zuba-first-frame';

const byId = id => document.getElementById(id);
const touchScreen = window.matchMedia('(pointer: coarse)').matches;
// No line is typed before the game has started.
const noTypedLine = {focused: () => false, keepInView() {}, follow() {}, standOnCursor() {}};

// The text mode as the frame needs it: the font's bits of its characters alone.
function textModeOfTheFrame({glyphs, ...textMode}) {
  const glyphRows = new Uint16Array(256 * CELL_HEIGHT);
  for (const [code, rows] of Object.entries(glyphs)) glyphRows.set(rows, code * CELL_HEIGHT);
  return {...textMode, glyphRows};
}

document.body.classList.toggle('touch', touchScreen);
const layout = createLayout({canvas: byId('screen'), touchKeys: byId('touch-keys'), again: byId('again'),
                             turn: byId('turn'), askTurn: byId('ask-turn'), tooSmall: byId('too-small')},
                            noTypedLine, touchScreen);
window.onresize = layout.fit;
layout.fit();
const cells = Uint8Array.from(atob(firstFrame.cells), character => character.charCodeAt(0));
createScreen(byId('screen'), textModeOfTheFrame(firstFrame.textMode)).draw(cells, firstFrame.cursor);
