// The page's side of the browser edition: it draws the console's cells on a
// canvas in the PC's 9x16 font and sixteen colours, blinks what blinks and
// the cursor as the PC's text mode does, fits the screen to the window,
// turns key events (and taps, and a phone's keyboard) into PC keys through
// the game's own key table, beeps, and reads the screen and the typed line
// out to screen readers. It is built into the game's script ahead of the
// runtime, so the game's imports find it here.
'use strict';

var COLUMNS = 80;
var ROWS = 25;
var CELL_WIDTH = 9;
var CELL_HEIGHT = 16;
var SCREEN_WIDTH = COLUMNS * CELL_WIDTH;  // 720 by 400: the PC's text mode, pixel for pixel
var SCREEN_HEIGHT = ROWS * CELL_HEIGHT;
var DESKTOP_MARGIN = 8;  // CSS pixels around the screen in a desktop window
// A burst of editing keys is read out once, this long after its last key.
var LINE_READING_DELAY_MS = 400;

// Taken from the game once its runtime is up, with the glyphs.
var VGA = [];         // the sixteen colours as CSS wants them
var characters = [];  // the Unicode character of each code page 437 code
var showsBlank = [];  // whether each code lights no pixel of its cell
var textBlinkMs = 0;  // blinking text is shown this long, then hidden as long
var cursorBlinkMs = 0;

var canvas = document.getElementById('screen');
var context = canvas.getContext('2d', {alpha: false});
context.imageSmoothingEnabled = false;
var screenText = document.getElementById('screen-text');
var lineText = document.getElementById('line-text');
var typing = document.getElementById('typing');
var touchKeys = document.getElementById('touch-keys');
var muteSwitch = document.getElementById('mute');
var touchScreen = window.matchMedia('(pointer: coarse)').matches;

var font = new FontFace('PC', 'url(Px_IBM_VGA9.ttf)');
var fontLoaded = font.load();

var glyphs = [];      // one canvas per colour: the 256 glyphs side by side, 1-bit, in that colour
var drawn = new Uint8Array(COLUMNS * ROWS * 2);  // what the canvas shows: character, colour
var cells = null;     // the console's cells in the game's memory, as the last present left them
var cursor = {lines: 0, row: 1, column: 1, colour: 7};  // lines: the scan lines lit at its cell's foot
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
var line = null;         // the typed line being read: its prompt's row and cells, and the column it starts in
var lineTimer = 0;       // reads the typed line out once its burst of keys is over
var fieldText = '';      // what the typing field held after its last input, all of it sent to the game
var laidOutFor = {width: 0, height: 0};  // the window the screen was last fitted to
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
    showsBlank[code] = _zuba_shows_blank(code) !== 0;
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
  return colour >= 16 && !showsBlank[character];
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

// The cursor lights the bottom scan lines of its cell that the game asks
// for, in the colour of the text being typed.
function drawCursor() {
  if (cursorDrawn !== null) {
    var was = cursorDrawn;
    cursorDrawn = null;
    redrawCell(was);
  }
  if (cursor.lines === 0 || !cursorShown) return;
  var index = (cursor.row - 1) * COLUMNS + Math.min(cursor.column, COLUMNS) - 1;
  context.fillStyle = VGA[cursor.colour & 15];
  context.fillRect((index % COLUMNS) * CELL_WIDTH, Math.floor(index / COLUMNS) * CELL_HEIGHT + CELL_HEIGHT - cursor.lines,
                   CELL_WIDTH, cursor.lines);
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
  return {text: Math.floor(now / textBlinkMs) % 2 === 0, cursor: Math.floor(now / cursorBlinkMs) % 2 === 0};
}

// A timer runs only while something on the screen blinks, and only for its
// next turn: a still screen waiting for a key wakes nothing.
function scheduleBlink() {
  var cursorBlinks = cursor.lines > 0;
  var textBlinks = blinkingCells.length > 0;
  if (blinkTimer) clearTimeout(blinkTimer);
  blinkTimer = 0;
  if (!cursorBlinks && !textBlinks) return;
  var period = cursorBlinks ? cursorBlinkMs : textBlinkMs;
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

// The text of the cells from `from` up to `to` (indices), in Unicode.
function textOfCells(from, to) {
  var text = '';
  for (var i = from; i < to; ++i) text += showsBlank[drawn[2 * i]] ? ' ' : characters[drawn[2 * i]];
  return text;
}

// The text of the screen as rows of Unicode, without their trailing blanks.
function textOfScreen() {
  var rows = [];
  for (var row = 0; row < ROWS; ++row) rows.push(textOfCells(row * COLUMNS, (row + 1) * COLUMNS).replace(/ +$/, ''));
  return rows.join('\n').replace(/\n+$/, '');
}

function setText(element, text) {
  if (element.textContent !== text) element.textContent = text;
}

// The game waits for a key: a screen reader hears the screen, once while it
// stays the same. Whatever was typed on it is over.
function zubaReadScreen() {
  if (lineTimer) clearTimeout(lineTimer);
  lineTimer = 0;
  line = null;
  setText(lineText, '');
  setText(screenText, textOfScreen());
}

// A typed line begins at the cursor: its prompt is read out with the
// screen, and the typing field starts empty with it.
function zubaLineStarts() {
  zubaReadScreen();
  emptyField();
  var rowStart = 2 * (cursor.row - 1) * COLUMNS;
  line = {row: cursor.row, column: cursor.column, prompt: Array.from(drawn.subarray(rowStart, rowStart + 2 * (cursor.column - 1)))};
}

// The typed line changed or its cursor moved: it is read out as it stands
// once the keys stop coming for a moment, never the whole screen again.
function zubaLineChanged() {
  if (lineTimer) clearTimeout(lineTimer);
  lineTimer = setTimeout(readTypedLine, LINE_READING_DELAY_MS);
}

function readTypedLine() {
  lineTimer = 0;
  if (line) setText(lineText, typedLineReading());
}

// The row where the typed line's prompt stands now: the window scrolls up
// under a line that runs past its last row.
function promptRow() {
  if (line.prompt.length === 0) return line.row;
  for (var row = line.row; row >= 1; --row) {
    var start = 2 * (row - 1) * COLUMNS;
    var same = true;
    for (var i = 0; same && i < line.prompt.length; ++i) same = drawn[start + i] === line.prompt[i];
    if (same) return row;
  }
  return line.row;
}

// The prompt and the line as the screen shows them, and where the cursor stands in it.
function typedLineReading() {
  var start = (promptRow() - 1) * COLUMNS + line.column - 1;
  var at = (cursor.row - 1) * COLUMNS + cursor.column - 1;
  var end = Math.max(start, at);
  // The line's text goes on to its last character: on the cursor's row, or
  // on the rows below it that the line fills.
  var last = cursor.row;
  while (last < ROWS && textOfCells(last * COLUMNS, (last + 1) * COLUMNS).trim() !== '') ++last;
  for (var i = start; i < last * COLUMNS; ++i)
    if (!showsBlank[drawn[2 * i]]) end = Math.max(end, i + 1);
  var text = textOfCells(start, end);
  var prompt = textOfCells(start - (line.column - 1), start).trim();
  var position = at - start;
  var place = position >= text.length ? 'Cursor at the end.'
      : 'Cursor on ' + (text[position] === ' ' ? 'a blank' : text[position]) + ', ' + (position + 1) + ' of ' +
        text.length + '.';
  return (prompt && text ? prompt + ' ' + text : prompt + text) + '\n' + place;
}

// The cells the canvas shows and the cursor it draws, blinking aside.
function drawnScreen() {
  return {'cells': Array.from(drawn), 'cursor': [cursor.lines, cursor.row, cursor.column]};
}

function sameScreen(a, b) {
  if (!a) return false;
  for (var i = 0; i < b['cells'].length; ++i)
    if (a['cells'][i] !== b['cells'][i]) return false;
  return a['cursor'].join() === b['cursor'].join();
}

// A test that sets window.zubaScreens collects there each screen the player
// was asked something on, as the page drew it, as the game's record does.
function keepScreenForTests() {
  var screens = window['zubaScreens'];
  if (!screens) return;
  var screen = drawnScreen();
  if (!sameScreen(screens[screens.length - 1], screen)) screens.push(screen);
}

// What the canvas shows, for the tests.
window['zubaDrawn'] = drawnScreen;
window['zubaText'] = textOfScreen;

function zubaShow(cellsAddress, cursorLines, row, column, colour, beeps, asks) {
  cells = HEAPU8.subarray(cellsAddress, cellsAddress + COLUMNS * ROWS * 2);
  cursor.lines = cursorLines;
  cursor.row = row;
  cursor.column = column;
  cursor.colour = colour;
  drawChanges();
  applyBlinkPhase();
  scheduleBlink();
  for (var i = 0; i < beeps; ++i) beep(i);
  if (touchScreen) followTypedLine();
  if (asks) keepScreenForTests();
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

function zubaEnd() {
  ended = true;
  if (blinkTimer) clearTimeout(blinkTimer);
  blinkTimer = 0;
  typing.blur();
  emptyField();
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

// A key pressed on the page (a key event or a tap) that the typing field
// must follow: Esc clears the game's line and Enter ends it.
function fieldFollowsKey(key) {
  if (key === 'Escape' || key === 'Enter') emptyField();
}

// Keys that edit the typing field while it has the focus reach the game
// through the field's input event, so that each counts once.
function editsTheField(event) {
  if (event.target !== typing || event.ctrlKey || event.altKey || event.metaKey) return false;
  return event.key === 'Backspace' || Array.from(event.key).length === 1;
}

function onKeyDown(event) {
  if (event.isComposing || ended || !codeBuffer || editsTheField(event)) return;
  var modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
                  (event.metaKey ? 8 : 0) | (event.getModifierState('AltGraph') ? 16 : 0);
  var pc = pcKey(event.code, event.key, modifiers);
  if (pc < 0) return;
  event.preventDefault();
  press(pc);
  fieldFollowsKey(event.key);
}

// A phone's keyboard types into the hidden field, by composition, word
// replacement, its own backspace, a paste or dictation: whatever the field
// lost since the last input is sent as Backspaces, then what it gained as
// typed characters. The field is never emptied while it composes.
function onFieldInput() {
  if (ended || !codeBuffer) return;
  var before = Array.from(fieldText);
  var after = Array.from(typing.value.normalize('NFC'));
  var kept = 0;
  while (kept < before.length && kept < after.length && before[kept] === after[kept]) ++kept;
  for (var i = kept; i < before.length; ++i) press(pcKey('Backspace', 'Backspace', 0));
  for (var j = kept; j < after.length; ++j) press(pcKey('', after[j], 0));
  fieldText = after.join('');
}

function emptyField() {
  typing.value = '';
  fieldText = '';
}

// A tapped key goes into the field too while it types a line, so that the
// field and the game's line stay the same.
function fieldTakesTap(key) {
  if (document.activeElement !== typing) return;
  if (key === 'Backspace') typing.value = Array.from(typing.value).slice(0, -1).join('');
  else if (Array.from(key).length === 1) typing.value += key;
  fieldText = typing.value.normalize('NFC');
  fieldFollowsKey(key);
}

// While a typed line is read, the field that brings up the system keyboard
// has the focus and stands on the cursor; the line it typed ends with it.
function followTypedLine() {
  if (cursor.lines > 0) {
    var cell = canvas.offsetWidth / COLUMNS;
    typing.style.left = (Math.min(cursor.column, COLUMNS) - 1) * cell + 'px';
    typing.style.top = (cursor.row - 1) * cell * CELL_HEIGHT / CELL_WIDTH + 'px';
    if (document.activeElement !== typing) typing.focus({preventScroll: true});
    keepTypedLineInView();
  } else if (document.activeElement === typing) {
    typing.blur();
    emptyField();
  }
}

// With the system keyboard up, only part of the page is in view (the
// visual viewport): the typed line is brought into it.
function keepTypedLineInView() {
  if (document.activeElement !== typing) return;
  var view = window.visualViewport;
  var top = view ? view.offsetTop : 0;
  var height = view ? view.height : window.innerHeight;
  var place = typing.getBoundingClientRect();
  if (place.top < top || place.bottom > top + height) typing.scrollIntoView({block: 'center'});
}

function onTap(event) {
  var button = event.target.closest('button[data-code]');
  if (!button || ended || !codeBuffer) return;
  event.preventDefault();
  var pc = pcKey(button.dataset.code, button.dataset.key, 0);
  if (pc >= 0) press(pc);
  fieldTakesTap(button.dataset.key);
  if (touchScreen) followTypedLine();
}

// A length in CSS pixels moved to the nearest whole device pixel.
function onDevicePixel(length, ratio) {
  return Math.round(length * ratio) / ratio;
}

// In a desktop window: the largest whole multiple of 720 by 400 device
// pixels that fits the window, so that every pixel of the PC's screen is a
// square of whole device pixels; only a window smaller than that gets a
// screen as large as fits, unsmoothed. The notes below it scroll.
function desktopPlace(width, height, ratio) {
  var room = {width: width - 2 * DESKTOP_MARGIN, height: height - 2 * DESKTOP_MARGIN};
  var scale = Math.floor(Math.min(room.width * ratio / SCREEN_WIDTH, room.height * ratio / SCREEN_HEIGHT));
  var perPixel = scale >= 1 ? scale / ratio : Math.min(room.width / SCREEN_WIDTH, room.height / SCREEN_HEIGHT);
  var screenWidth = SCREEN_WIDTH * perPixel;
  return {width: screenWidth, height: SCREEN_HEIGHT * perPixel,
          left: onDevicePixel((width - screenWidth) / 2, ratio), top: onDevicePixel(DESKTOP_MARGIN, ratio)};
}

// A phone held upright: the screen spans the width, the keys stand below.
function uprightPlace(width) {
  return {width: width, height: width * SCREEN_HEIGHT / SCREEN_WIDTH, left: 0, top: 0};
}

// Held sideways: the screen fits the height beside the keys.
function sidewaysPlace(width, height) {
  var screenHeight = Math.min(height, (width - touchKeys.offsetWidth) * SCREEN_HEIGHT / SCREEN_WIDTH);
  return {width: screenHeight * SCREEN_WIDTH / SCREEN_HEIGHT, height: screenHeight, left: 0, top: 0};
}

// The whole screen in view at every window, after every resize and turn of
// the phone. A system keyboard that comes up for a typed line takes the
// bottom of the window: then the screen keeps its size, and the typed line
// is kept in view.
function fit() {
  var width = document.documentElement.clientWidth;
  var height = window.innerHeight;
  var keyboardUp = document.activeElement === typing && width === laidOutFor.width && height < laidOutFor.height;
  if (keyboardUp) return keepTypedLineInView();
  laidOutFor = {width: width, height: height};
  var upright = touchScreen && height >= width;
  document.body.classList.toggle('upright', upright);
  document.body.classList.toggle('sideways', touchScreen && !upright);
  var place = !touchScreen ? desktopPlace(width, height, window.devicePixelRatio || 1)
              : upright    ? uprightPlace(width)
                           : sidewaysPlace(width, height);
  canvas.style.width = place.width + 'px';
  canvas.style.height = place.height + 'px';
  canvas.style.marginLeft = place.left + 'px';
  canvas.style.marginTop = place.top + 'px';
  var shown = canvas.getBoundingClientRect();
  if (shown.top < 0 || shown.bottom > height) window.scrollTo(0, 0);
  if (touchScreen) followTypedLine();
}

document.body.classList.toggle('touch', touchScreen);
touchKeys.addEventListener('click', onTap);
// A tap on the page's keys leaves the focus where it was, so that the system
// keyboard of a typed line stays up.
touchKeys.addEventListener('mousedown', function(event) { event.preventDefault(); });
canvas.addEventListener('click', function() { if (touchScreen && !ended) followTypedLine(); });
typing.addEventListener('input', onFieldInput);
window.addEventListener('keydown', onKeyDown);
window.addEventListener('resize', fit);
if (window.visualViewport) window.visualViewport.addEventListener('resize', keepTypedLineInView);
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
    textBlinkMs = _zuba_blink_phase_ms();
    cursorBlinkMs = _zuba_cursor_blink_phase_ms();
    buildGlyphs();
  },
};
