// What a screen reader hears: each new screen as the game waits for a key,
// the typed line as it stands after each burst of keys that changed it, and
// the end of the game.

// A burst of editing keys is read out once, this long after its last key.
var LINE_READING_DELAY_MS = 400;

var screenText = document.getElementById('screen-text');
var lineText = document.getElementById('line-text');
var statusText = document.getElementById('status');
// The typed line being read: its prompt's row and cells, the column it
// starts in, and how it was last heard (with its prompt, at its start).
var line = null;
var lineTimer = 0; // reads the typed line out once its burst of keys is over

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
  line.heard = typedLineReading();
}

// The typed line changed or its cursor moved: it is read out as it stands
// once the keys stop coming for a moment, never the whole screen again.
function zubaLineChanged() {
  if (lineTimer) clearTimeout(lineTimer);
  lineTimer = setTimeout(readTypedLine, LINE_READING_DELAY_MS);
}

// Only a line that keys have changed since it was last heard is read out.
function readTypedLine() {
  lineTimer = 0;
  if (!line) return;
  var reading = typedLineReading();
  if (reading === line.heard) return;
  line.heard = reading;
  setText(lineText, reading);
}

function announceTheEnd() {
  setText(statusText, 'The game has ended.');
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
