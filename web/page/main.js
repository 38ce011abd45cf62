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
import {createSpeaker} from './beep.js';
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
  cannotPlay: byId('cannot-play'),
  screenText: byId('screen-text'),
  lineText: byId('line-text'),
  status: byId('status'),
};
const touchScreen = window.matchMedia('(pointer: coarse)').matches;
// The wasm of this page's build, as the page preloads it (index.html), and
// the hash its content must have: a host that serves an old wasm under the
// new build's name (an upload half done, a cache that drops the query) is
// refused, never run with the new build's page.
const wasmLink = document.querySelector('link[rel=preload][as=fetch]');

// The wasm compiled as it arrives, except where the host gives it another
// type than application/wasm, which a streaming compile refuses.
async function loadTheWasm(imports) {
  const response = await fetch(wasmLink.href, {integrity: wasmLink.integrity, credentials: 'same-origin'});
  if (!response.ok) throw new Error(`the wasm: HTTP ${response.status}`);
  const type = (response.headers.get('content-type') || '').split(';')[0].trim().toLowerCase();
  if (type === 'application/wasm') return WebAssembly.instantiateStreaming(response, imports);
  return WebAssembly.instantiate(await response.arrayBuffer(), imports);
}

// The game's runtime (emscripten's Module): it takes the wasm of the page's
// build, takes its exports onto this object, and starts the game.
const runtime = {
  instantiateWasm(imports, receive) {
    loadTheWasm(imports).then(({instance, module}) => receive(instance, module), couldNotLoad);
    return {};
  },
  onRuntimeInitialized: () => startTheGame(),
};
const keys = createKeys(runtime);
const field = createField(elements, keys, touchScreen);
const layout = createLayout(elements, field, touchScreen);
const speaker = createSpeaker(elements.muteSwitch);

// The game's side of the page, handed to the game, and the listeners of
// the player's keys and taps until the end.
function startTheGame() {
  const input = new AbortController();
  runtime.page = createGameCalls(runtime, {elements, keys, field, layout, speaker, endInput: () => input.abort()});
  const whilePlaying = {signal: input.signal};
  for (const gesture of ['keydown', 'click']) window.addEventListener(gesture, speaker.wake, whilePlaying);
  window.addEventListener('keydown', keyDownListener(elements, keys, field), whilePlaying);
  elements.typing.addEventListener('input', field.takeInput, whilePlaying);
  elements.typing.addEventListener('compositionend', field.matchLine, whilePlaying);
  elements.touchKeys.addEventListener('click', keyTapListener(keys, field), whilePlaying);
  elements.canvas.addEventListener('click', screenTapListener(keys, field, touchScreen), whilePlaying);
}

// Where the game cannot run, the player is told why, with a way to try again.
function cannotPlay(why) {
  elements.cannotPlay.querySelector('p').textContent = why;
  elements.cannotPlay.hidden = false;
}

function couldNotLoad() {
  cannotPlay('The game could not be loaded whole: the connection failed, or the site is being updated. Reload ' +
             'the page in a moment.');
}

// A browser without WebAssembly (Lockdown Mode takes it away) is told so
// before the runtime is asked for, which would only throw.
function startTheRuntime() {
  if (typeof WebAssembly !== 'object') {
    cannotPlay('This browser runs no WebAssembly, which the game is made of. Where Lockdown Mode is on, turn it ' +
               'off for this site in Safari\'s settings for the site, then reload the page.');
    return;
  }
  createRuntime(runtime).catch(couldNotLoad);
}

document.body.classList.toggle('touch', touchScreen);
// F6, which leaves the game for the page's controls, is a desktop keyboard's:
// a screen reader on a phone is not told of it.
if (touchScreen) elements.room.removeAttribute('aria-describedby');
keepFocusOnTap(elements.touchKeys);
giveKeysBackOnClick(elements.muteSwitch, elements.room);
byId('upright').addEventListener('click', layout.goOnUpright);
// Replaces the first picture's layout (first_picture.js): the same fit, now with the game's typed lines.
window.onresize = layout.windowResized;
if (window.visualViewport) window.visualViewport.addEventListener('resize', layout.keyboardChanged);
for (const change of ['focusin', 'focusout']) elements.typing.addEventListener(change, layout.keyboardChanged);
layout.fit();
startTheRuntime();
