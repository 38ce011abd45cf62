// Key events as PC keys, by the game's own key table, queued for the
// game's waits; the PC speaker's beep.

var keys = [];         // PC keys pressed and not yet taken by the game
var keyWaiter = null;  // resolves the game's wait for a key
var codeBuffer = 0;    // the game's memory that a key event's code and key are written into
var keyBuffer = 0;
var audio = null;
var muteSwitch = document.getElementById('mute');
var ended = false;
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

function onKeyDown(event) {
  if (event.isComposing || ended || !codeBuffer || editsTheField(event)) return;
  var held = {shiftKey: event.shiftKey, ctrlKey: event.ctrlKey, altKey: event.altKey, metaKey: event.metaKey,
              altGraph: event.getModifierState('AltGraph')};
  var pc = pcKey(event.code, event.key, held);
  if (pc < 0) return;
  event.preventDefault();
  press(pc);
  fieldFollowsKey(event.key);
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
