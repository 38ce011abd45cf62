// The screen fitted to the window: whole device pixels on a desktop, the
// whole width of a phone held upright, the height beside the keys sideways;
// no screen at all where it would get fewer device pixels than the PC's.

var DESKTOP_MARGIN = 8;  // CSS pixels around the screen in a desktop window
var TABLET_SIDE = 600;   // CSS pixels: a touch screen whose shorter side has this many is a tablet's
var laidOutFor = {width: 0, height: 0};  // the window the screen was last fitted to
var uprightChosen = false;  // the player was asked to turn the phone and went on upright, or turned it
var turnLine = document.getElementById('turn');
var askTurn = document.getElementById('ask-turn');
var tooSmall = document.getElementById('too-small');
var again = document.getElementById('again');

// A length in CSS pixels moved to the nearest whole device pixel.
function onDevicePixel(length, ratio) {
  return Math.round(length * ratio) / ratio;
}

// The largest whole multiple of 720 by 400 device pixels in a room.
function wholeScale(width, height, ratio) {
  return Math.floor(Math.min(width * ratio / SCREEN_WIDTH, height * ratio / SCREEN_HEIGHT));
}

// In a desktop window: the largest whole multiple of 720 by 400 device
// pixels that fits the window, so that every pixel of the PC's screen is a
// square of whole device pixels. The margin around it gives way where a
// larger multiple fits without it. The notes below it scroll.
function desktopPlace(width, height, ratio) {
  var scale = Math.max(wholeScale(width - 2 * DESKTOP_MARGIN, height - 2 * DESKTOP_MARGIN, ratio),
                       wholeScale(width, height, ratio));
  var perPixel = scale >= 1 ? scale / ratio : Math.min(width / SCREEN_WIDTH, height / SCREEN_HEIGHT);
  var screenWidth = SCREEN_WIDTH * perPixel;
  var screenHeight = SCREEN_HEIGHT * perPixel;
  return {width: screenWidth, height: screenHeight, left: onDevicePixel((width - screenWidth) / 2, ratio),
          top: onDevicePixel(Math.max(0, Math.min(DESKTOP_MARGIN, (height - screenHeight) / 2)), ratio)};
}

// A phone held upright: the screen spans the width, the keys stand below.
function uprightPlace(width) {
  return {width: width, height: width * SCREEN_HEIGHT / SCREEN_WIDTH, left: 0, top: 0};
}

// Held sideways: the screen fits the height beside the keys, or beside the
// control to play again once the game is over.
function sidewaysPlace(width, height) {
  var beside = (ended ? again : touchKeys).offsetWidth;
  var screenHeight = Math.min(height, (width - beside) * SCREEN_HEIGHT / SCREEN_WIDTH);
  return {width: screenHeight * SCREEN_WIDTH / SCREEN_HEIGHT, height: screenHeight, left: 0, top: 0};
}

// A touch screen is laid out upright where it is taller than wide, and
// where the screen across the whole width and the keys below it fit the
// height (a near-square folding phone): a larger screen than beside the keys.
function laidOutUpright(width, height, tall) {
  if (tall) return true;
  document.body.classList.add('upright');
  document.body.classList.remove('sideways');
  return uprightPlace(width).height + touchKeys.offsetHeight <= height;
}

function isTablet() {
  return Math.min(window.screen.width, window.screen.height) >= TABLET_SIDE;
}

function deviceName() {
  return isTablet() ? 'tablet' : 'phone';
}

// Held upright, a phone's screen is too small to read: on the first open
// upright the player is asked plainly to turn it, and may go on upright
// (unless the screen cannot be shown upright at all: the notice says so).
function askToTurn(tall) {
  if (touchScreen && !tall) uprightChosen = true;
  askTurn.hidden = uprightChosen || !tall || isTablet() || ended || !tooSmall.hidden;
  turnLine.textContent = 'Turn the ' + deviceName() + ' on its side for a larger screen.';
}

// Fewer device pixels than the PC's screen has would drop whole columns of
// its pixels: then a notice stands in its place.
function showTooSmall(place, ratio, tall) {
  var small = place.width * ratio < SCREEN_WIDTH - 0.01 || place.height * ratio < SCREEN_HEIGHT - 0.01;
  document.body.classList.toggle('too-small', small);
  tooSmall.hidden = !small;
  var remedy = tall ? 'turn the ' + deviceName() + ' on its side.' : 'make the window larger.';
  tooSmall.textContent = small ? 'This screen has too few pixels to show the PC\'s 720 by 400: ' + remedy : '';
}

// The whole screen in view at every window, after every resize and turn of
// the phone. A system keyboard that comes up for a typed line takes the
// bottom of the window: then the screen keeps its size, and the typed line
// is kept in view.
function fit() {
  var width = document.documentElement.clientWidth;
  var height = window.innerHeight;
  var keyboardUp = document.activeElement === typing && width === laidOutFor.width && height < laidOutFor.height;
  if (keyboardUp) return keepTypedLineInView();
  // Taller than wide: only then is the player told to turn the phone.
  var tall = touchScreen && height >= width;
  document.body.classList.toggle('tall', tall);
  var upright = touchScreen && laidOutUpright(width, height, tall);
  document.body.classList.toggle('upright', upright);
  document.body.classList.toggle('sideways', touchScreen && !upright);
  var ratio = window.devicePixelRatio || 1;
  var place = !touchScreen ? desktopPlace(width, height, ratio)
              : upright    ? uprightPlace(width)
                           : sidewaysPlace(width, height);
  canvas.style.width = place.width + 'px';
  canvas.style.height = place.height + 'px';
  canvas.style.marginLeft = place.left + 'px';
  canvas.style.marginTop = place.top + 'px';
  showTooSmall(place, ratio, tall);
  askToTurn(tall);
  // The window as the laid out page leaves it: a phone whose page was wider
  // than its window has zoomed out, and a taller window then was no keyboard's.
  laidOutFor = {width: document.documentElement.clientWidth, height: window.innerHeight};
  var shown = canvas.getBoundingClientRect();
  if (shown.top < 0 || shown.bottom > laidOutFor.height) window.scrollTo(0, 0);
  if (touchScreen) followTypedLine();
}

function goOnUpright() {
  uprightChosen = true;
  askTurn.hidden = true;
}
