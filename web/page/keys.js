// Key events as PC keys, by the game's own key table, queued for the
// game's waits; the PC speaker's beep.

var keys = [];         // PC keys pressed and not yet taken by the game
var keyWaiter = null;  // resolves the game's wait for a key
var codeBuffer = 0;    // the game's memory that a key event's code and key are written into
var keyBuffer = 0;
var audio = null;
var muteSwitch = document.getElementById('mute');
var ended = false;
var refusedKey = -1;   // the key a typed line refuses with a beep, from the game
var room = document.getElementById('room');  // the game's place on the page: its screen, and its focus
var NOTHING_HELD = {shiftKey: false, ctrlKey: false, altKey: false, metaKey: false, altGraph: false};

// The game's key table decides: a key that gives a PC key is the game's, and
// the browser does not act on it; any other is left to the browser (-1).
// `held` tells the modifiers held, as a key event does.
function pcKey(code, key, held) {
  stringToUTF8(code, codeBuffer, 64);
  stringToUTF8(key, keyBuffer, 64);
  return _zuba_key(codeBuffer, keyBuffer, held.shiftKey, held.ctrlKey, held.altKey, held.metaKey, held.altGraph);
}

function press(pc) {
  keys.push(pc);
  if (keyWaiter) {
    var resolve = keyWaiter;
    keyWaiter = null;
    resolve();
  }
}

function zubaNextKey() {
  return keys.length ? keys.shift() : -1;
}

function zubaAwaitKey() {
  if (keys.length) return Promise.resolve();
  return new Promise(function(resolve) { keyWaiter = resolve; });
}

// Every key belongs to the game while the focus is on the game (the page,
// its screen or the typing field) but F6, which leaves it for the page's
// controls; there Tab and the controls' keys are the browser's.
function gameHasTheKeys() {
  var focus = document.activeElement;
  return !focus || focus === document.body || focus === room || focus === typing;
}

function leavesTheGame(event) {
  return event.key === 'F6' && !event.shiftKey && !event.ctrlKey && !event.altKey && !event.metaKey;
}

function onKeyDown(event) {
  if (event.isComposing || ended || !codeBuffer || !gameHasTheKeys()) return;
  if (leavesTheGame(event)) {
    event.preventDefault();
    muteSwitch.focus();
    return;
  }
  if (editsTheField(event)) return;
  if (typesTypographic(event)) {
    event.preventDefault();
    Array.from(ASCII_FORMS[event.key]).forEach(typeCharacter);
    return;
  }
  var held = {shiftKey: event.shiftKey, ctrlKey: event.ctrlKey, altKey: event.altKey, metaKey: event.metaKey,
              altGraph: event.getModifierState('AltGraph')};
  var pc = pcKey(event.code, event.key, held);
  if (pc < 0) return;
  event.preventDefault();
  press(pc);
  fieldFollowsKey(event.key);
}

// A keyboard layout that types typographic punctuation (a Mac's Option
// keys): it is typed as the PC would have typed it.
function typesTypographic(event) {
  return !event.ctrlKey && !event.metaKey && Object.prototype.hasOwnProperty.call(ASCII_FORMS, event.key);
}

// The mute switch clicked or tapped gives the keys back to the game at once;
// reached by Tab, it keeps them, as the keyboard left the game for it.
var muteByPointer = false;

function onMuteChange() {
  if (muteByPointer) room.focus({preventScroll: true});
  muteByPointer = false;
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
