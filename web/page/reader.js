// What a screen reader hears: each new screen as the game waits for a key,
// the typed line as it stands after each burst of keys that changed it, and
// the end of the game.
import {COLUMNS, ROWS} from './text_mode.js';

// A burst of editing keys is read out once, this long after its last key.
const LINE_READING_DELAY_MS = 400;

function setText(element, text) {
  if (element.textContent !== text) element.textContent = text;
}

// The row where the typed line's prompt stands now: the window scrolls up
// under a line that runs past its last row.
function promptRow(cells, line) {
  if (line.prompt.length === 0) return line.row;
  for (let row = line.row; row >= 1; --row) {
    const start = 2 * (row - 1) * COLUMNS;
    if (line.prompt.every((cell, i) => cells[start + i] === cell)) return row;
  }
  return line.row;
}

// The prompt and the line as the screen shows them, and where the cursor stands in it.
function typedLineReading(screen, line) {
  const cells = screen.cells();
  const cursor = screen.cursor();
  const start = (promptRow(cells, line) - 1) * COLUMNS + line.column - 1;
  const at = (cursor.row - 1) * COLUMNS + cursor.column - 1;
  let end = Math.max(start, at);
  // The line's text goes on to its last character: on the cursor's row, or
  // on the rows below it that the line fills.
  let last = cursor.row;
  while (last < ROWS && screen.textOfCells(last * COLUMNS, (last + 1) * COLUMNS).trim() !== '') ++last;
  for (let i = start; i < last * COLUMNS; ++i)
    if (!screen.blankAt(i)) end = Math.max(end, i + 1);
  const text = screen.textOfCells(start, end);
  const prompt = screen.textOfCells(start - (line.column - 1), start).trim();
  const position = at - start;
  const place = position >= text.length ? 'Cursor at the end.'
      : 'Cursor on ' + (text[position] === ' ' ? 'a blank' : text[position]) + ', ' + (position + 1) + ' of ' +
        text.length + '.';
  return (prompt && text ? prompt + ' ' + text : prompt + text) + '\n' + place;
}

export function createReader({screenText, lineText, status}, screen) {
  // The typed line being read: its prompt's row and cells, the column it
  // starts in, and how it was last heard (with its prompt, at its start).
  let line = null;
  // Reads the typed line out once its burst of keys is over.
  let lineTimer = 0;

  // Only a line that keys have changed since it was last heard is read out.
  function readTypedLine() {
    lineTimer = 0;
    if (!line) return;
    const reading = typedLineReading(screen, line);
    if (reading === line.heard) return;
    line.heard = reading;
    setText(lineText, reading);
  }

  // The game waits for a key: a screen reader hears the screen, once while it
  // stays the same. Whatever was typed on it is over.
  function readScreen() {
    if (lineTimer) clearTimeout(lineTimer);
    lineTimer = 0;
    line = null;
    setText(lineText, '');
    setText(screenText, screen.text());
  }

  return {
    readScreen,
    // A typed line begins at the cursor: its prompt is read out with the
    // screen. Gives the prompt's text, which names the typing field.
    lineStarts() {
      readScreen();
      const cursor = screen.cursor();
      const rowStart = (cursor.row - 1) * COLUMNS;
      line = {row: cursor.row, column: cursor.column,
              prompt: Array.from(screen.cells().subarray(2 * rowStart, 2 * (rowStart + cursor.column - 1)))};
      line.heard = typedLineReading(screen, line);
      return screen.textOfCells(rowStart, rowStart + cursor.column - 1).trim();
    },
    // The typed line changed or its cursor moved: it is read out as it stands
    // once the keys stop coming for a moment, never the whole screen again.
    lineChanged() {
      if (lineTimer) clearTimeout(lineTimer);
      lineTimer = setTimeout(readTypedLine, LINE_READING_DELAY_MS);
    },
    announceTheEnd() {
      setText(status, 'The game has ended.');
    },
  };
}
