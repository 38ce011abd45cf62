// Blinking text and the cursor, blinked as the PC's text mode blinks them.

// Both blinks keep the PC's one clock, so every blinking cell turns at once.
function blinkPhase({textBlinkMs, cursorBlinkMs}) {
  const now = performance.now();
  return {text: Math.floor(now / textBlinkMs) % 2 === 0, cursor: Math.floor(now / cursorBlinkMs) % 2 === 0};
}

export function createBlink(screen, textMode) {
  let timer = 0;

  function stop() {
    if (timer) clearTimeout(timer);
    timer = 0;
  }

  // A timer runs only while something on the screen blinks, and only for its
  // next turn: a still screen waiting for a key wakes nothing.
  function scheduleTurn() {
    const blinks = screen.blinks();
    stop();
    if (!blinks.cursor && !blinks.text) return;
    const period = blinks.cursor ? textMode.cursorBlinkMs : textMode.textBlinkMs;
    timer = setTimeout(turn, period - performance.now() % period + 1);
  }

  // The screen as it stands now shown in the blinks' phase of now, until
  // their next turn.
  function start() {
    screen.showBlinkPhase(blinkPhase(textMode));
    scheduleTurn();
  }

  function turn() {
    timer = 0;
    start();
  }

  return {start, stop};
}
