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

// What the canvas shows, and the font's bits it draws by, for the tests.
window['zubaDrawn'] = drawnScreen;
window['zubaText'] = textOfScreen;
window['zubaFont'] = function() { return {characters: characters.slice(), rows: Array.from(glyphRows)}; };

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
  keepForOffline();
}

// The end: the keys go, the control to play again comes in their place and
// takes the focus, and a screen reader hears that the game has ended.
function zubaEnd() {
  ended = true;
  stopBlinking();
  typing.blur();
  emptyField();
  document.body.classList.add('ended');
  again.hidden = false;
  fit();
  var link = again.querySelector('a');
  link.focus({preventScroll: true});
  link.scrollIntoView({block: 'nearest'});
  announceTheEnd();
}

// The site's files kept for play offline, once the game has drawn its first
// screen: where the browser has no service workers (a file, a private
// window), the page plays as it is.
var keptForOffline = false;

function keepForOffline() {
  if (keptForOffline) return;
  keptForOffline = true;
  if (navigator.serviceWorker) navigator.serviceWorker.register('sw.js').catch(function() {});
}

function zubaSleep(milliseconds) {
  return new Promise(function(resolve) { setTimeout(resolve, milliseconds); });
}

document.body.classList.toggle('touch', touchScreen);
touchKeys.addEventListener('click', onTap);
// A tap on the page's keys leaves the focus where it was, so that the system
// keyboard of a typed line stays up.
touchKeys.addEventListener('mousedown', function(event) { event.preventDefault(); });
canvas.addEventListener('click', onScreenTap);
typing.addEventListener('input', onFieldInput);
typing.addEventListener('compositionend', fieldIsTheLine);
window.addEventListener('keydown', onKeyDown);
muteSwitch.addEventListener('change', onMuteChange);
muteSwitch.closest('label').addEventListener('pointerdown', function() { muteByPointer = true; });
document.getElementById('upright').addEventListener('click', goOnUpright);
window.addEventListener('resize', fit);
if (window.visualViewport) window.visualViewport.addEventListener('resize', keepTypedLineInView);
fit();

// The page asks for the wasm by its build's version, as for this script:
// never an old build's wasm with a new build's script.
var BUILD_QUERY = document.currentScript ? new URL(document.currentScript.src).search : '';

// The glyphs are drawn once the game's runtime can answer for its code page,
// font and colours, just before the game starts.
var Module = {
  locateFile: function(path, folder) { return folder + path + BUILD_QUERY; },
  onRuntimeInitialized: function() {
    codeBuffer = _malloc(64);
    keyBuffer = _malloc(64);
    refusedKey = _zuba_refused_key();
    lineCapacity = _zuba_line_capacity();
    textBlinkMs = _zuba_blink_phase_ms();
    cursorBlinkMs = _zuba_cursor_blink_phase_ms();
    takeTheTextMode();
    buildGlyphs();
  },
};
