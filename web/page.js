// The page's side of the browser edition: it draws the console's cells on a
// canvas in the PC's 9x16 font and sixteen colours, blinks what blinks and
// the cursor as the PC's text mode does, turns key events (and taps, and a
// phone's keyboard) into PC keys through the game's own key table, beeps,
// and reads each new screen out to screen readers. It is built into the
// game's script ahead of the runtime, so the game's imports find it here.
'use strict';

var COLUMNS = 80;
var ROWS = 25;
var CELL_WIDTH = 9;
var CELL_HEIGHT = 16;
// The PC's text mode blinks text every 16 of its 70 frames a second and the
// cursor every 8: each is shown and then hidden for this long.
var TEXT_BLINK_MS = 229;
var CURSOR_BLINK_MS = 114.5;
var VGA = [];  // the sixteen colours as CSS wants them, taken from the game with its glyphs
var CURSOR_HIDDEN = 0;
var CURSOR_BLOCK = 2;
var MOMENT_KEY_POLL = 0;
var MOMENT_LINE_START = 1;
var MOMENT_END = 4;

var canvas = document.getElementById('screen');
var context = canvas.getContext('2d', {alpha: false});
context.imageSmoothingEnabled = false;
var screenText = document.getElementById('screen-text');
var typing = document.getElementById('typing');
var muteSwitch = document.getElementById('mute');
var touchScreen = window.matchMedia('(pointer: coarse)').matches;

var font = new FontFace('PC', 'url(Px_IBM_VGA9.ttf)');
var fontLoaded = font.load();

var glyphs = [];      // one canvas per colour: the 256 glyphs side by side, 1-bit, in that colour
var characters = [];  // the Unicode character of each code page 437 code
var drawn = new Uint8Array(COLUMNS * ROWS * 2);  // what the canvas shows: character, colour
var cells = null;     // the console's cells in the game's memory, as the last present left them
var cursor = {shape: CURSOR_HIDDEN, row: 1, column: 1, colour: 7};
var cursorDrawn = null;  // the cell index where the cursor stands drawn
var blinkingCells = [];  // indices of cells whose glyph blinks
var textShown = true;    // the blink phase that the canvas shows
var cursorShown = true;
var blinkTimer = 0;
var keys = [];           // PC keys pressed and not yet taken by the game
var keyWaiter = null;    // resolves the game's wait for a key
var codeBuffer = 0;      // the game's memory that a key event's code and key are written into
var keyBuffer = 0;
var audio = null;
var lastText = '';
var ended = false;

// Draws every glyph once at 16 pixels in the font, keeps only pixels that are
// more on than off, and colours the result for each of the sixteen colours:
// the canvas then copies whole pixels and nothing is smoothed.
function buildGlyphs() {
  var mask = document.createElement('canvas');
  mask.width = 256 * CELL_WIDTH;
  mask.height = CELL_HEIGHT;
  var m = mask.getContext('2d');
  m.font = '16px PC';
  m.fillStyle = '#fff';
  m.textBaseline = 'alphabetic';
  var ascent = Math.round(m.measureText('\u2588').fontBoundingBoxAscent || 12);
  for (var colour = 0; colour < 16; ++colour) VGA[colour] = '#' + _zuba_colour(colour).toString(16).padStart(6, '0');
  for (var code = 0; code < 256; ++code) {
    characters[code] = String.fromCodePoint(_zuba_glyph(code));
    m.fillText(characters[code], code * CELL_WIDTH, ascent);
  }
  var image = m.getImageData(0, 0, mask.width, mask.height);
  for (var i = 3; i < image.data.length; i += 4) {
    var on = image.data[i] >= 128;
    image.data[i - 3] = image.data[i - 2] = image.data[i - 1] = 255;
    image.data[i] = on ? 255 : 0;
  }
  m.putImageData(image, 0, 0);
  for (var colour = 0; colour < 16; ++colour) {
    var tinted = document.createElement('canvas');
    tinted.width = mask.width;
    tinted.height = mask.height;
    var t = tinted.getContext('2d');
    t.drawImage(mask, 0, 0);
    t.globalCompositeOperation = 'source-in';
    t.fillStyle = VGA[colour];
    t.fillRect(0, 0, mask.width, mask.height);
    glyphs[colour] = tinted;
  }
}

function blinks(character, colour) {
  return colour >= 16 && character !== 32 && character !== 0 && character !== 255;
}

function drawCell(index, character, colour) {
  var x = (index % COLUMNS) * CELL_WIDTH;
  var y = Math.floor(index / COLUMNS) * CELL_HEIGHT;
  context.fillStyle = VGA[0];
  context.fillRect(x, y, CELL_WIDTH, CELL_HEIGHT);
  if (colour < 16 || textShown)
    context.drawImage(glyphs[colour & 15], character * CELL_WIDTH, 0, CELL_WIDTH, CELL_HEIGHT, x, y, CELL_WIDTH, CELL_HEIGHT);
}

function redrawCell(index) {
  drawCell(index, drawn[2 * index], drawn[2 * index + 1]);
}

// The underline of the cell's two bottom pixel rows in overwrite mode, its
// lower half in insert mode, in the colour of the text being typed.
function drawCursor() {
  if (cursorDrawn !== null) {
    var was = cursorDrawn;
    cursorDrawn = null;
    redrawCell(was);
  }
  if (cursor.shape === CURSOR_HIDDEN || !cursorShown) return;
  var index = (cursor.row - 1) * COLUMNS + Math.min(cursor.column, COLUMNS) - 1;
  var height = cursor.shape === CURSOR_BLOCK ? CELL_HEIGHT / 2 : 2;
  context.fillStyle = VGA[cursor.colour & 15];
  context.fillRect((index % COLUMNS) * CELL_WIDTH, Math.floor(index / COLUMNS) * CELL_HEIGHT + CELL_HEIGHT - height,
                   CELL_WIDTH, height);
  cursorDrawn = index;
}

// Only the cells that changed since the canvas last showed them are drawn.
function drawChanges() {
  blinkingCells.length = 0;
  for (var i = 0; i < COLUMNS * ROWS; ++i) {
    var character = cells[2 * i];
    var colour = cells[2 * i + 1];
    if (blinks(character, colour)) blinkingCells.push(i);
    if (drawn[2 * i] === character && drawn[2 * i + 1] === colour) continue;
    drawn[2 * i] = character;
    drawn[2 * i + 1] = colour;
    if (i === cursorDrawn) cursorDrawn = null;
    drawCell(i, character, colour);
  }
}

// Both blinks keep the PC's one clock, so every blinking cell turns at once.
function blinkPhase() {
  var now = performance.now();
  return {text: Math.floor(now / TEXT_BLINK_MS) % 2 === 0, cursor: Math.floor(now / CURSOR_BLINK_MS) % 2 === 0};
}

// A timer runs only while something on the screen blinks, and only for its
// next turn: a still screen waiting for a key wakes nothing.
function scheduleBlink() {
  var cursorBlinks = cursor.shape !== CURSOR_HIDDEN;
  var textBlinks = blinkingCells.length > 0;
  if (blinkTimer) clearTimeout(blinkTimer);
  blinkTimer = 0;
  if (!cursorBlinks && !textBlinks) return;
  var period = cursorBlinks ? CURSOR_BLINK_MS : TEXT_BLINK_MS;
  var now = performance.now();
  blinkTimer = setTimeout(blinkTurn, period - now % period + 1);
}

function blinkTurn() {
  blinkTimer = 0;
  applyBlinkPhase();
  scheduleBlink();
}

function applyBlinkPhase() {
  var phase = blinkPhase();
  if (phase.text !== textShown) {
    textShown = phase.text;
    for (var i = 0; i < blinkingCells.length; ++i)
      if (blinkingCells[i] !== cursorDrawn) redrawCell(blinkingCells[i]);
  }
  cursorShown = phase.cursor;
  drawCursor();
}

// The text of the screen as rows of Unicode, without their trailing blanks.
function textOfScreen() {
  var rows = [];
  for (var row = 0; row < ROWS; ++row) {
    var line = '';
    for (var column = 0; column < COLUMNS; ++column) line += characters[drawn[2 * (row * COLUMNS + column)]];
    rows.push(line.replace(/\s+$/, ''));
  }
  return rows.join('\n').replace(/\n+$/, '');
}

// A screen the player is asked something on is read out when it is new.
// A test that sets window.zubaScreens collects there each such screen as the
// page drew it.
function announce() {
  var screens = window['zubaScreens'];
  if (screens) {
    var screen = drawnScreen();
    if (!sameScreen(screens[screens.length - 1], screen)) screens.push(screen);
  }
  var text = textOfScreen();
  if (text === lastText) return;
  lastText = text;
  screenText.textContent = text;
}

// The cells the canvas shows and the cursor it draws, blinking aside.
function drawnScreen() {
  return {'cells': Array.from(drawn), 'cursor': [cursor.shape, cursor.row, cursor.column]};
}

function sameScreen(a, b) {
  if (!a) return false;
  for (var i = 0; i < b['cells'].length; ++i)
    if (a['cells'][i] !== b['cells'][i]) return false;
  return a['cursor'].join() === b['cursor'].join();
}

// What the canvas shows, and the game's own record of a screen the page drew, for the tests.
window['zubaDrawn'] = drawnScreen;
window['zubaText'] = textOfScreen;
window['zubaRecordOf'] = function(screen) {
  var size = 16384;
  var cells = screen['cells'];
  var cellsAddress = _malloc(cells.length);
  var out = _malloc(size);
  HEAPU8.set(cells, cellsAddress);
  var c = screen['cursor'];
  var length = _zuba_snapshot(cellsAddress, c[0], c[1], c[2], out, size);
  var record = UTF8ToString(out, length);
  _free(cellsAddress);
  _free(out);
  return record;
};

function zubaShow(cellsAddress, shape, row, column, colour, beeps, moment) {
  cells = HEAPU8.subarray(cellsAddress, cellsAddress + COLUMNS * ROWS * 2);
  cursor.shape = shape;
  cursor.row = row;
  cursor.column = column;
  cursor.colour = colour;
  drawChanges();
  applyBlinkPhase();
  scheduleBlink();
  for (var i = 0; i < beeps; ++i) beep(i);
  if (touchScreen) followTypedLine();
  if (moment === MOMENT_KEY_POLL || moment === MOMENT_LINE_START || moment === MOMENT_END) announce();
  if (moment === MOMENT_END) finish();
}

// A short beep of the PC's speaker: a square wave at 800 Hz for a tenth of a second.
function beep(order) {
  if (muteSwitch.checked) return;
  if (!audio) audio = new AudioContext();
  var oscillator = audio.createOscillator();
  var gain = audio.createGain();
  oscillator.type = 'square';
  oscillator.frequency.value = 800;
  gain.gain.value = 0.1;
  oscillator.connect(gain).connect(audio.destination);
  var start = audio.currentTime + order * 0.15;
  oscillator.start(start);
  oscillator.stop(start + 0.1);
}

function finish() {
  ended = true;
  if (blinkTimer) clearTimeout(blinkTimer);
  blinkTimer = 0;
  typing.blur();
  document.getElementById('again').hidden = false;
}

function zubaNextKey() {
  return keys.length ? keys.shift() : -1;
}

function zubaAwaitKey() {
  if (keys.length) return Promise.resolve();
  return new Promise(function(resolve) { keyWaiter = resolve; });
}

function zubaSleep(milliseconds) {
  return new Promise(function(resolve) { setTimeout(resolve, milliseconds); });
}

// The game's key table decides: a key that gives a PC key is the game's, and
// the browser does not act on it; any other is left to the browser.
function pcKey(code, key, modifiers) {
  stringToUTF8(code, codeBuffer, 64);
  stringToUTF8(key, keyBuffer, 64);
  return _zuba_key(codeBuffer, keyBuffer, modifiers);
}

function press(pc) {
  keys.push(pc);
  if (keyWaiter) {
    var resolve = keyWaiter;
    keyWaiter = null;
    resolve();
  }
}

function onKeyDown(event) {
  if (event.isComposing || ended || !codeBuffer) return;
  var modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
                  (event.metaKey ? 8 : 0) | (event.getModifierState('AltGraph') ? 16 : 0);
  var pc = pcKey(event.code, event.key, modifiers);
  if (pc < 0) return;
  event.preventDefault();
  press(pc);
}

// A phone's keyboard types into the hidden field; each character is a key.
function onTyping(event) {
  if (ended || !codeBuffer) return;
  if (event.inputType === 'deleteContentBackward') {
    press(pcKey('Backspace', 'Backspace', 0));
  } else if (event.inputType === 'insertLineBreak') {
    press(pcKey('Enter', 'Enter', 0));
  } else if (event.data) {
    for (var character of event.data) {
      var pc = pcKey('', character, 0);
      if (pc >= 0) press(pc);
    }
  }
  typing.value = '';
}

// While a typed line is read, the field that brings up the system keyboard has the focus.
function followTypedLine() {
  if (cursor.shape !== CURSOR_HIDDEN) {
    if (document.activeElement !== typing) typing.focus({preventScroll: true});
  } else if (document.activeElement === typing) {
    typing.blur();
  }
}

function onTap(event) {
  var button = event.target.closest('button[data-code]');
  if (!button || ended || !codeBuffer) return;
  event.preventDefault();
  var pc = pcKey(button.dataset.code, button.dataset.key, 0);
  if (pc >= 0) press(pc);
  if (touchScreen) followTypedLine();
}

// The screen scaled by whole device pixels to the room it has. Where that
// leaves it under half the room's width, or wider than the room (a phone
// held upright), it fills the width instead, each pixel drawn unsmoothed,
// some a device pixel wider than others.
function fit() {
  var ratio = window.devicePixelRatio || 1;
  var room = canvas.parentElement.getBoundingClientRect();
  var height = window.innerHeight - document.getElementById('below').offsetHeight - 16;
  var scale = Math.floor(Math.min(room.width * ratio / canvas.width, height * ratio / canvas.height));
  var width = canvas.width * scale / ratio;
  if (scale < 1 || width < room.width / 2) width = room.width;
  canvas.style.width = width + 'px';
  canvas.style.height = width * canvas.height / canvas.width + 'px';
}

document.body.classList.toggle('touch', touchScreen);
document.getElementById('touch-keys').addEventListener('click', onTap);
// A tap on the page's keys leaves the focus where it was, so that the system
// keyboard of a typed line stays up.
document.getElementById('touch-keys').addEventListener('mousedown', function(event) { event.preventDefault(); });
canvas.addEventListener('click', function() { if (touchScreen) followTypedLine(); });
typing.addEventListener('input', onTyping);
window.addEventListener('keydown', onKeyDown);
window.addEventListener('resize', fit);
fit();

// The run waits for the font; the glyphs are drawn once the game's runtime
// can answer for its code page, just before the game starts.
var Module = {
  preRun: [function() {
    addRunDependency('font');
    fontLoaded.then(function(loaded) {
      document.fonts.add(loaded);
      removeRunDependency('font');
    });
  }],
  onRuntimeInitialized: function() {
    codeBuffer = _malloc(64);
    keyBuffer = _malloc(64);
    buildGlyphs();
  },
};
