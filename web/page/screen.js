// The console's cells drawn on a canvas in the PC's 9x16 font (read into
// bits at build time) and sixteen colours, the cursor as the PC's text mode
// draws it, each in the half of its blink that the page shows; and the
// screen's text as Unicode.
import {COLUMNS, ROWS, CELL_WIDTH, CELL_HEIGHT} from './text_mode.js';

// The colour of the background, always.
const BLACK = 0;

// Lights each glyph's pixels from the font's bits, once: the 256 glyphs side
// by side, white on nothing.
function glyphMask(glyphRows) {
  const mask = document.createElement('canvas');
  mask.width = 256 * CELL_WIDTH;
  mask.height = CELL_HEIGHT;
  const m = mask.getContext('2d');
  const image = m.createImageData(mask.width, mask.height);
  for (let code = 0; code < 256; ++code) {
    for (let y = 0; y < CELL_HEIGHT; ++y) {
      const bits = glyphRows[code * CELL_HEIGHT + y];
      for (let x = 0; x < CELL_WIDTH; ++x) {
        if (!(bits & (1 << (CELL_WIDTH - 1 - x)))) continue;
        const pixel = 4 * (y * mask.width + code * CELL_WIDTH + x);
        image.data.fill(255, pixel, pixel + 4);
      }
    }
  }
  m.putImageData(image, 0, 0);
  return mask;
}

// One canvas per colour: the glyphs in that colour, 1-bit, so that the
// canvas then copies whole pixels and nothing is smoothed.
function tintedGlyphs(textMode) {
  const mask = glyphMask(textMode.glyphRows);
  return textMode.colours.map(colour => {
    const tinted = document.createElement('canvas');
    tinted.width = mask.width;
    tinted.height = mask.height;
    const t = tinted.getContext('2d');
    t.drawImage(mask, 0, 0);
    t.globalCompositeOperation = 'source-in';
    t.fillStyle = colour;
    t.fillRect(0, 0, mask.width, mask.height);
    return tinted;
  });
}

export function createScreen(canvas, textMode) {
  const {colours, textColour, blinking, characters, showsBlank} = textMode;
  const context = canvas.getContext('2d', {alpha: false});
  context.imageSmoothingEnabled = false;
  const glyphs = tintedGlyphs(textMode);
  // What the canvas shows: character, colour.
  const drawn = new Uint8Array(COLUMNS * ROWS * 2);
  // lines: the scan lines lit at the foot of its cell.
  const cursor = {lines: 0, row: 1, column: 1, colour: textMode.startColour};
  // The blink phase that the canvas shows.
  const shown = {text: true, cursor: true};
  // The cell index where the cursor stands drawn.
  let cursorDrawn = null;
  // Indices of cells whose glyph blinks.
  const blinkingCells = [];

  function drawCell(index, character, colour) {
    const x = (index % COLUMNS) * CELL_WIDTH;
    const y = Math.floor(index / COLUMNS) * CELL_HEIGHT;
    context.fillStyle = colours[BLACK];
    context.fillRect(x, y, CELL_WIDTH, CELL_HEIGHT);
    if (!blinking[colour] || shown.text)
      context.drawImage(glyphs[textColour[colour]], character * CELL_WIDTH, 0, CELL_WIDTH, CELL_HEIGHT, x, y, CELL_WIDTH, CELL_HEIGHT);
  }

  function redrawCell(index) {
    drawCell(index, drawn[2 * index], drawn[2 * index + 1]);
  }

  // The cursor lights the bottom scan lines of its cell that the game asks
  // for, in the colour of the text being typed.
  function drawCursor() {
    if (cursorDrawn !== null) {
      const was = cursorDrawn;
      cursorDrawn = null;
      redrawCell(was);
    }
    if (cursor.lines === 0 || !shown.cursor) return;
    const index = (cursor.row - 1) * COLUMNS + Math.min(cursor.column, COLUMNS) - 1;
    context.fillStyle = colours[textColour[cursor.colour]];
    context.fillRect((index % COLUMNS) * CELL_WIDTH, Math.floor(index / COLUMNS) * CELL_HEIGHT + CELL_HEIGHT - cursor.lines,
                     CELL_WIDTH, cursor.lines);
    cursorDrawn = index;
  }

  // Only the cells that changed since the canvas last showed them are drawn.
  function drawChanges(cells) {
    blinkingCells.length = 0;
    for (let i = 0; i < COLUMNS * ROWS; ++i) {
      const character = cells[2 * i];
      const colour = cells[2 * i + 1];
      if (blinking[colour] && !showsBlank[character]) blinkingCells.push(i);
      if (drawn[2 * i] === character && drawn[2 * i + 1] === colour) continue;
      drawn[2 * i] = character;
      drawn[2 * i + 1] = colour;
      if (i === cursorDrawn) cursorDrawn = null;
      drawCell(i, character, colour);
    }
  }

  // The text of the cells from `from` up to `to` (indices), in Unicode.
  function textOfCells(from, to) {
    let text = '';
    for (let i = from; i < to; ++i) text += showsBlank[drawn[2 * i]] ? ' ' : characters[drawn[2 * i]];
    return text;
  }

  return {
    // The console's cells (two bytes each, character then colour, row after
    // row) and the cursor as the game shows them now.
    draw(cells, shownCursor) {
      Object.assign(cursor, shownCursor);
      drawChanges(cells);
    },
    // The half of each blink to show: text and the cursor shown or hidden.
    showBlinkPhase(phase) {
      if (phase.text !== shown.text) {
        shown.text = phase.text;
        for (const index of blinkingCells)
          if (index !== cursorDrawn) redrawCell(index);
      }
      shown.cursor = phase.cursor;
      drawCursor();
    },
    blinks: () => ({text: blinkingCells.length > 0, cursor: cursor.lines > 0}),
    cells: () => drawn,
    cursor: () => ({...cursor}),
    // Whether the cell at an index lights no pixel.
    blankAt: index => showsBlank[drawn[2 * index]],
    textOfCells,
    // The text of the screen as rows of Unicode, without their trailing blanks.
    text() {
      const rows = [];
      for (let row = 0; row < ROWS; ++row) rows.push(textOfCells(row * COLUMNS, (row + 1) * COLUMNS).replace(/ +$/, ''));
      return rows.join('\n').replace(/\n+$/, '');
    },
  };
}
