// Blinking text and the cursor, blinked as the PC's text mode blinks them.

var textBlinkMs = 0;  // blinking text is shown this long, then hidden as long: the game's
var cursorBlinkMs = 0;
var textShown = true;  // the blink phase that the canvas shows
var cursorShown = true;
var blinkTimer = 0;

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
  stopBlinking();
  if (!cursorBlinks && !textBlinks) return;
  var period = cursorBlinks ? cursorBlinkMs : textBlinkMs;
  var now = performance.now();
  blinkTimer = setTimeout(blinkTurn, period - now % period + 1);
}

function stopBlinking() {
  if (blinkTimer) clearTimeout(blinkTimer);
  blinkTimer = 0;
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
