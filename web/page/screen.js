// The page's side of the browser edition, in one script that the build
// puts together from these files ahead of the game's runtime, so that the
// game's imports find it there. This one draws the console's cells on a
// canvas in the PC's 9x16 font (read into bits at build time) and sixteen
// colours, and the cursor as the PC's text mode does.
'use strict';

var COLUMNS = 80;
var ROWS = 25;
var CELL_WIDTH = 9;
var CELL_HEIGHT = 16;
var SCREEN_WIDTH = COLUMNS * CELL_WIDTH;  // 720 by 400: the PC's text mode, pixel for pixel
var SCREEN_HEIGHT = ROWS * CELL_HEIGHT;
var BLACK = 0;  // the colour of the background, always

// Taken from the game once its runtime is up: what its colour numbers and
// codes show as.
var VGA = [];          // the sixteen colours as CSS wants them
var textColour = [];   // the text's colour (0 to 15) of each colour number
var blinking = [];     // whether each colour number blinks
var characters = [];   // the Unicode character of each code page 437 code
var showsBlank = [];   // whether each code lights no pixel of its cell

var canvas = document.getElementById('screen');
var context = canvas.getContext('2d', {alpha: false});
context.imageSmoothingEnabled = false;

var glyphs = [];      // one canvas per colour: the 256 glyphs side by side, 1-bit, in that colour
var glyphRows = null; // the PC's font, from the game: 16 rows of 9 bits a glyph, the left pixel the high bit
var drawn = new Uint8Array(COLUMNS * ROWS * 2);  // what the canvas shows: character, colour
var cells = null;     // the console's cells in the game's memory, as the last present left them
var cursor = {lines: 0, row: 1, column: 1, colour: 0};  // lines: the scan lines lit at its cell's foot
var cursorDrawn = null;  // the cell index where the cursor stands drawn
var blinkingCells = [];  // indices of cells whose glyph blinks

// What the game's colour numbers and codes show as, asked of the game once.
function takeTheTextMode() {
  for (var colour = 0; colour < 16; ++colour) VGA[colour] = '#' + _zuba_colour(colour).toString(16).padStart(6, '0');
  for (var number = 0; number < 256; ++number) {
    textColour[number] = _zuba_text_colour(number);
    blinking[number] = _zuba_blinks(number) !== 0;
  }
  for (var code = 0; code < 256; ++code) {
    characters[code] = String.fromCodePoint(_zuba_glyph(code));
    showsBlank[code] = _zuba_shows_blank(code) !== 0;
  }
  cursor.colour = _zuba_start_colour();
}

// Lights each glyph's pixels from the font's bits, once, and colours the
// result for each of the sixteen colours: the canvas then copies whole
// pixels and nothing is smoothed.
function buildGlyphs() {
  var rowsAddress = _zuba_glyph_rows();
  glyphRows = HEAPU16.subarray(rowsAddress / 2, rowsAddress / 2 + 256 * CELL_HEIGHT);
  var mask = document.createElement('canvas');
  mask.width = 256 * CELL_WIDTH;
  mask.height = CELL_HEIGHT;
  var m = mask.getContext('2d');
  var image = m.createImageData(mask.width, mask.height);
  for (var code = 0; code < 256; ++code) {
    for (var y = 0; y < CELL_HEIGHT; ++y) {
      var bits = glyphRows[code * CELL_HEIGHT + y];
      for (var x = 0; x < CELL_WIDTH; ++x) {
        if (!(bits & (1 << (CELL_WIDTH - 1 - x)))) continue;
        image.data.fill(255, 4 * (y * mask.width + code * CELL_WIDTH + x), 4 * (y * mask.width + code * CELL_WIDTH + x + 1));
      }
    }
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
  return blinking[colour] && !showsBlank[character];
}

function drawCell(index, character, colour) {
  var x = (index % COLUMNS) * CELL_WIDTH;
  var y = Math.floor(index / COLUMNS) * CELL_HEIGHT;
  context.fillStyle = VGA[BLACK];
  context.fillRect(x, y, CELL_WIDTH, CELL_HEIGHT);
  if (!blinking[colour] || textShown)
    context.drawImage(glyphs[textColour[colour]], character * CELL_WIDTH, 0, CELL_WIDTH, CELL_HEIGHT, x, y, CELL_WIDTH, CELL_HEIGHT);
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
  context.fillStyle = VGA[textColour[cursor.colour]];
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
