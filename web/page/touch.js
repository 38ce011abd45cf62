// A touch screen: the page's own keys, and the hidden field that brings up
// the phone's keyboard for a typed line and follows what it types.

var typing = document.getElementById('typing');
var touchKeys = document.getElementById('touch-keys');
var touchScreen = window.matchMedia('(pointer: coarse)').matches;
// The game's typed line as the field gave it: what the field typed, less
// what the game refused (a character its code page lacks, or one more than
// a line holds). The field holds the same after each input.
var fieldText = '';
var lineCapacity = 0;  // the most characters a typed line holds, from the game

// A phone's keyboard types typographic punctuation where a PC keyboard had
// only ASCII (smart quotes, dashes, the ellipsis): each is typed as the PC
// would have typed it.
var ASCII_FORMS = {
  '\u2018': "'", '\u2019': "'", '\u201a': "'", '\u201b': "'", '\u2032': "'",
  '\u201c': '"', '\u201d': '"', '\u201e': '"', '\u201f': '"', '\u2033': '"',
  '\u2010': '-', '\u2011': '-', '\u2012': '-', '\u2013': '-', '\u2014': '-', '\u2015': '-', '\u2212': '-',
  '\u2026': '...',
};
var TYPOGRAPHIC = new RegExp('[' + Object.keys(ASCII_FORMS).join('') + ']', 'g');

function asTypedOnPc(text) {
  return text.normalize('NFC').replace(TYPOGRAPHIC, function(c) { return ASCII_FORMS[c]; });
}

// Types a character given as text, not by a key: whether the game takes it.
function typeCharacter(character) {
  stringToUTF8(character, keyBuffer, 64);
  var pc = _zuba_typed_key(keyBuffer);
  press(pc);
  return pc !== refusedKey;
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

// A phone's keyboard types into the hidden field, by composition, word
// replacement, its own backspace, a paste or dictation: whatever the field
// lost since the game's line was last the same is sent as Backspaces, then
// what it gained as typed characters. While the keyboard composes, the
// field is left alone; after, it is made the game's line again.
function onFieldInput(event) {
  if (ended || !codeBuffer) return;
  var before = Array.from(fieldText);
  var after = Array.from(asTypedOnPc(typing.value));
  var kept = 0;
  while (kept < before.length && kept < after.length && before[kept] === after[kept]) ++kept;
  for (var i = kept; i < before.length; ++i) press(pcKey('Backspace', 'Backspace', NOTHING_HELD));
  var taken = before.slice(0, kept);
  for (var j = kept; j < after.length; ++j)
    if (typeCharacter(after[j]) && taken.length < lineCapacity) taken.push(after[j]);
  fieldText = taken.join('');
  if (!event.isComposing) fieldIsTheLine();
}

function fieldIsTheLine() {
  if (typing.value !== fieldText) typing.value = fieldText;
}

function emptyField() {
  typing.value = '';
  fieldText = '';
}

// A tapped key goes into the field too while it types a line, so that the
// field and the game's line stay the same.
function fieldTakesTap(key) {
  if (document.activeElement !== typing) return;
  var line = Array.from(fieldText);
  if (key === 'Backspace') fieldText = line.slice(0, -1).join('');
  else if (Array.from(key).length === 1 && line.length < lineCapacity) fieldText += key;
  typing.value = fieldText;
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

// A tap on the screen brings up the keyboard while a line is typed; where
// the game waits for a key, it is a key (Enter: where any key goes on it
// goes on, and a menu drops it without a sound).
function onScreenTap() {
  if (!touchScreen || ended || !codeBuffer) return;
  if (cursor.lines > 0) followTypedLine();
  else press(pcKey('Enter', 'Enter', NOTHING_HELD));
}
