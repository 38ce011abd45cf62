// A touch screen: the page's own keys, and the hidden field that brings up
// the phone's keyboard for a typed line and follows what it types.

var typing = document.getElementById('typing');
var touchKeys = document.getElementById('touch-keys');
var touchScreen = window.matchMedia('(pointer: coarse)').matches;
var fieldText = '';  // what the typing field held after its last input, all of it sent to the game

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
  for (var i = kept; i < before.length; ++i) press(pcKey('Backspace', 'Backspace', NOTHING_HELD));
  for (var j = kept; j < after.length; ++j) press(pcKey('', after[j], NOTHING_HELD));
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
  var pc = pcKey(button.dataset.code, button.dataset.key, NOTHING_HELD);
  if (pc >= 0) press(pc);
  fieldTakesTap(button.dataset.key);
  if (touchScreen) followTypedLine();
}
