// The game's side of the page: what the game's presenter calls while the
// run waits, the tests' view of what the canvas draws, and the start.

// The cells the canvas shows and the cursor it draws, blinking aside.
function drawnScreen() {
  return {'cells': Array.from(drawn), 'cursor': [cursor.lines, cursor.row, cursor.column]};
}

function sameScreen(a, b) {
  if (!a) return false;
  for (var i = 0; i < b['cells'].length; ++i)
    if (a['cells'][i] !== b['cells'][i]) return false;
  return a['cursor'].join() === b['cursor'].join();
}

// A test that sets window.zubaScreens collects there each screen the player
// was asked something on, as the page drew it, as the game's record does.
function keepScreenForTests() {
  var screens = window['zubaScreens'];
  if (!screens) return;
  var screen = drawnScreen();
  if (!sameScreen(screens[screens.length - 1], screen)) screens.push(screen);
}

// What the canvas shows, for the tests.
window['zubaDrawn'] = drawnScreen;
window['zubaText'] = textOfScreen;

function zubaShow(cellsAddress, cursorLines, row, column, colour, beeps, asks) {
  cells = HEAPU8.subarray(cellsAddress, cellsAddress + COLUMNS * ROWS * 2);
  cursor.lines = cursorLines;
  cursor.row = row;
  cursor.column = column;
  cursor.colour = colour;
  drawChanges();
  applyBlinkPhase();
  scheduleBlink();
  for (var i = 0; i < beeps; ++i) beep(i);
  if (touchScreen) followTypedLine();
  if (asks) keepScreenForTests();
}

function zubaEnd() {
  ended = true;
  stopBlinking();
  typing.blur();
  emptyField();
  document.getElementById('again').hidden = false;
}

function zubaSleep(milliseconds) {
  return new Promise(function(resolve) { setTimeout(resolve, milliseconds); });
}

document.body.classList.toggle('touch', touchScreen);
touchKeys.addEventListener('click', onTap);
// A tap on the page's keys leaves the focus where it was, so that the system
// keyboard of a typed line stays up.
touchKeys.addEventListener('mousedown', function(event) { event.preventDefault(); });
canvas.addEventListener('click', function() { if (touchScreen && !ended) followTypedLine(); });
typing.addEventListener('input', onFieldInput);
window.addEventListener('keydown', onKeyDown);
window.addEventListener('resize', fit);
if (window.visualViewport) window.visualViewport.addEventListener('resize', keepTypedLineInView);
fit();

// The run waits for the font; the glyphs are drawn once the game's runtime
// can answer for its code page and colours, just before the game starts.
var Module = {
  preRun: [function() {
    addRunDependency('font');
    fontLoaded.then(function(loaded) {
      document.fonts.add(loaded);
      removeRunDependency('font');
    });
  }],
  onRuntimeInitialized: function() {
    codeBuffer = _malloc(64);
    keyBuffer = _malloc(64);
    textBlinkMs = _zuba_blink_phase_ms();
    cursorBlinkMs = _zuba_cursor_blink_phase_ms();
    takeTheTextMode();
    buildGlyphs();
  },
};
