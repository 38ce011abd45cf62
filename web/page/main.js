// The game's script, run once the page has shown the game's first picture
// (first_picture.js): laid out for the window again; then, once the
// game's runtime is up, the game's side of the page (game.js) is handed to
// the game, and the player's keys and taps reach it until the end.
import createRuntime from 'zuba-runtime';
import {createKeys} from './keys.js';
import {createField} from './field.js';
import {keyDownListener, giveKeysBackOnClick} from './keyboard.js';
import {keepFocusOnTap, keyTapListener, screenTapListener} from './touch.js';
import {createLayout} from './layout.js';
import {createGameCalls} from './game.js';

const byId = id => document.getElementById(id);
const elements = {
  // The game's place on the page: its screen, and its focus.
  room: byId('room'),
  canvas: byId('screen'),
  typing: byId('typing'),
  touchKeys: byId('touch-keys'),
  muteSwitch: byId('mute'),
  again: byId('again'),
  turn: byId('turn'),
  askTurn: byId('ask-turn'),
  tooSmall: byId('too-small'),
  screenText: byId('screen-text'),
  lineText: byId('line-text'),
  status: byId('status'),
};
const touchScreen = window.matchMedia('(pointer: coarse)').matches;
// The wasm of this page's build, as the page preloads it (index.html): never
// an old build's wasm with a new build's page.
const wasmUrl = document.querySelector('link[rel=preload][as=fetch]').href;

// The game's runtime (emscripten's Module): it takes the wasm of the page's
// build, takes its exports onto this object, and starts the game.
const runtime = {
  locateFile: () => wasmUrl,
  onRuntimeInitialized: () => startTheGame(),
};
const keys = createKeys(runtime);
const field = createField(elements, keys, touchScreen);
const layout = createLayout(elements, field, touchScreen);

// The game's side of the page, handed to the game, and the listeners of
// the player's keys and taps until the end.
function startTheGame() {
  const input = new AbortController();
  runtime.page = createGameCalls(runtime, {elements, keys, field, layout, endInput: () => input.abort()});
  const whilePlaying = {signal: input.signal};
  window.addEventListener('keydown', keyDownListener(elements, keys, field), whilePlaying);
  elements.typing.addEventListener('input', field.takeInput, whilePlaying);
  elements.typing.addEventListener('compositionend', field.matchLine, whilePlaying);
  elements.touchKeys.addEventListener('click', keyTapListener(keys, field), whilePlaying);
  elements.canvas.addEventListener('click', screenTapListener(keys, field, touchScreen), whilePlaying);
}

document.body.classList.toggle('touch', touchScreen);
keepFocusOnTap(elements.touchKeys);
giveKeysBackOnClick(elements.muteSwitch, elements.room);
byId('upright').addEventListener('click', layout.goOnUpright);
// Replaces the first picture's layout (first_picture.js): the same fit, now with the game's typed lines.
window.onresize = layout.fit;
if (window.visualViewport) window.visualViewport.addEventListener('resize', field.keepInView);
layout.fit();
createRuntime(runtime);
