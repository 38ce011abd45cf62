// The screen fitted to the window: whole device pixels on a desktop, the
// whole width of a phone held upright, the height beside the keys sideways.

var DESKTOP_MARGIN = 8;  // CSS pixels around the screen in a desktop window
var laidOutFor = {width: 0, height: 0};  // the window the screen was last fitted to

// A length in CSS pixels moved to the nearest whole device pixel.
function onDevicePixel(length, ratio) {
  return Math.round(length * ratio) / ratio;
}

// In a desktop window: the largest whole multiple of 720 by 400 device
// pixels that fits the window, so that every pixel of the PC's screen is a
// square of whole device pixels; only a window smaller than that gets a
// screen as large as fits, unsmoothed. The notes below it scroll.
function desktopPlace(width, height, ratio) {
  var room = {width: width - 2 * DESKTOP_MARGIN, height: height - 2 * DESKTOP_MARGIN};
  var scale = Math.floor(Math.min(room.width * ratio / SCREEN_WIDTH, room.height * ratio / SCREEN_HEIGHT));
  var perPixel = scale >= 1 ? scale / ratio : Math.min(room.width / SCREEN_WIDTH, room.height / SCREEN_HEIGHT);
  var screenWidth = SCREEN_WIDTH * perPixel;
  return {width: screenWidth, height: SCREEN_HEIGHT * perPixel,
          left: onDevicePixel((width - screenWidth) / 2, ratio), top: onDevicePixel(DESKTOP_MARGIN, ratio)};
}

// A phone held upright: the screen spans the width, the keys stand below.
function uprightPlace(width) {
  return {width: width, height: width * SCREEN_HEIGHT / SCREEN_WIDTH, left: 0, top: 0};
}

// Held sideways: the screen fits the height beside the keys.
function sidewaysPlace(width, height) {
  var screenHeight = Math.min(height, (width - touchKeys.offsetWidth) * SCREEN_HEIGHT / SCREEN_WIDTH);
  return {width: screenHeight * SCREEN_WIDTH / SCREEN_HEIGHT, height: screenHeight, left: 0, top: 0};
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
  laidOutFor = {width: width, height: height};
  var upright = touchScreen && height >= width;
  document.body.classList.toggle('upright', upright);
  document.body.classList.toggle('sideways', touchScreen && !upright);
  var place = !touchScreen ? desktopPlace(width, height, window.devicePixelRatio || 1)
              : upright    ? uprightPlace(width)
                           : sidewaysPlace(width, height);
  canvas.style.width = place.width + 'px';
  canvas.style.height = place.height + 'px';
  canvas.style.marginLeft = place.left + 'px';
  canvas.style.marginTop = place.top + 'px';
  var shown = canvas.getBoundingClientRect();
  if (shown.top < 0 || shown.bottom > height) window.scrollTo(0, 0);
  if (touchScreen) followTypedLine();
}
