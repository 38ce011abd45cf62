// The screen fitted to the window: whole device pixels on a desktop, the
// whole width of a phone held upright, the height beside the keys sideways;
// no screen at all where it would get fewer device pixels than the PC's.
import {SCREEN_WIDTH, SCREEN_HEIGHT} from './text_mode.js';

// CSS pixels around the screen in a desktop window.
const DESKTOP_MARGIN = 8;
// CSS pixels: a touch screen whose shorter side has this many is a tablet's.
const TABLET_SIDE = 600;

// A length in CSS pixels moved to the nearest whole device pixel whose
// place in CSS pixels a browser keeps exactly (a quarter pixel's multiple),
// where one is within a few: Firefox keeps a box's place in single
// precision, so that 233 device pixels at a ratio of 1.25 (186.4 CSS
// pixels) are drawn from the 232nd.
function onDevicePixel(length, ratio) {
  const nearest = Math.round(length * ratio);
  for (let away = 0; away <= 8; ++away) {
    for (const pixels of [nearest - away, nearest + away]) {
      if (pixels >= 0 && Number.isInteger(pixels / ratio * 4)) return pixels / ratio;
    }
  }
  return nearest / ratio;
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
  const scale = Math.max(wholeScale(width - 2 * DESKTOP_MARGIN, height - 2 * DESKTOP_MARGIN, ratio),
                         wholeScale(width, height, ratio));
  const perPixel = scale >= 1 ? scale / ratio : Math.min(width / SCREEN_WIDTH, height / SCREEN_HEIGHT);
  const screenWidth = SCREEN_WIDTH * perPixel;
  const screenHeight = SCREEN_HEIGHT * perPixel;
  return {width: screenWidth, height: screenHeight, left: onDevicePixel((width - screenWidth) / 2, ratio),
          top: onDevicePixel(Math.max(0, Math.min(DESKTOP_MARGIN, (height - screenHeight) / 2)), ratio)};
}

// A phone held upright: the screen spans the width, the keys stand below.
function uprightPlace(width) {
  return {width: width, height: width * SCREEN_HEIGHT / SCREEN_WIDTH, left: 0, top: 0};
}

function isTablet() {
  return Math.min(window.screen.width, window.screen.height) >= TABLET_SIDE;
}

function deviceName() {
  return isTablet() ? 'tablet' : 'phone';
}

export function createLayout({canvas, touchKeys, again, turn, askTurn, tooSmall}, field, touchScreen) {
  const body = document.body;
  // The window the screen was last fitted to, and whether it was taller than wide.
  let laidOutFor = {width: 0, height: 0, tall: false};
  // The system keyboard of a typed line took part of the window when last looked at.
  let keyboardUp = false;
  // The player was asked to turn the phone and went on upright, or turned it.
  let uprightChosen = false;
  let ended = false;

  // Held sideways: the screen fits the height beside the keys, or beside the
  // control to play again once the game is over.
  function sidewaysPlace(width, height) {
    const beside = (ended ? again : touchKeys).offsetWidth;
    const screenHeight = Math.min(height, (width - beside) * SCREEN_HEIGHT / SCREEN_WIDTH);
    return {width: screenHeight * SCREEN_WIDTH / SCREEN_HEIGHT, height: screenHeight, left: 0, top: 0};
  }

  function showOrientation(upright) {
    body.classList.toggle('upright', upright);
    body.classList.toggle('sideways', touchScreen && !upright);
  }

  // A touch screen is laid out upright where it is taller than wide, and
  // where the screen across the whole width and the keys below it fit the
  // height (a near-square folding phone): a larger screen than beside the
  // keys.
  function uprightFits(width, height) {
    return uprightPlace(width).height + touchKeys.offsetHeight <= height;
  }

  // Held upright, a phone's screen is too small to read: on the first open
  // upright the player is asked plainly to turn it, and may go on upright
  // (unless the screen cannot be shown upright at all: the notice says so).
  function askToTurn(tall) {
    if (touchScreen && !tall) uprightChosen = true;
    askTurn.hidden = uprightChosen || !tall || isTablet() || ended || !tooSmall.hidden;
    turn.textContent = 'Turn the ' + deviceName() + ' on its side for a larger screen.';
  }

  // Fewer device pixels than the PC's screen has would drop whole columns of
  // its pixels: then a notice stands in its place.
  function showTooSmall(place, ratio, tall) {
    const small = place.width * ratio < SCREEN_WIDTH - 0.01 || place.height * ratio < SCREEN_HEIGHT - 0.01;
    body.classList.toggle('too-small', small);
    tooSmall.hidden = !small;
    const remedy = tall ? 'turn the ' + deviceName() + ' on its side.' : 'make the window larger.';
    tooSmall.textContent = small ? 'This screen has too few pixels to show the PC\'s 720 by 400: ' + remedy : '';
  }

  function place(width, height, ratio, upright) {
    if (!touchScreen) return desktopPlace(width, height, ratio);
    return upright ? uprightPlace(width) : sidewaysPlace(width, height);
  }

  // The whole screen laid out for the window and in view.
  function layOut() {
    const width = document.documentElement.clientWidth;
    const height = window.innerHeight;
    // Taller than wide: only then is the player told to turn the phone.
    const tall = touchScreen && height >= width;
    body.classList.toggle('tall', tall);
    // The keys are measured as they stand upright, below the screen.
    if (touchScreen && !tall) showOrientation(true);
    const upright = touchScreen && (tall || uprightFits(width, height));
    showOrientation(upright);
    const ratio = window.devicePixelRatio || 1;
    const shownAt = place(width, height, ratio, upright);
    canvas.style.width = shownAt.width + 'px';
    canvas.style.height = shownAt.height + 'px';
    canvas.style.marginLeft = shownAt.left + 'px';
    canvas.style.marginTop = shownAt.top + 'px';
    showTooSmall(shownAt, ratio, tall);
    askToTurn(tall);
    // The window as the laid out page leaves it: a phone whose page was wider
    // than its window has zoomed out, and a taller window then was no keyboard's.
    laidOutFor = {width: document.documentElement.clientWidth, height: window.innerHeight, tall};
    const shown = canvas.getBoundingClientRect();
    if (shown.top < 0 || shown.bottom > laidOutFor.height) window.scrollTo(0, 0);
    field.standOnCursor();
  }

  // The screen laid out, and the typing field on its cursor.
  function fit() {
    layOut();
    keyboardUp = keyboardTakesRoom();
    field.follow();
  }

  // Whether the system keyboard of a typed line takes part of the window:
  // over the bottom of the visual viewport (iOS's, and Android's since
  // Chrome 108), or by making the window shorter (Firefox's, and Android's
  // before). The page keeps the viewport's default for Android's keyboard,
  // no interactive-widget=resizes-content, so that it floats over the page
  // as iOS's does. A pinch zoom shrinks the visual viewport too, by its scale.
  function keyboardTakesRoom() {
    if (!field.focused()) return false;
    const view = window.visualViewport;
    const coveredBelow = view && view.height * view.scale < window.innerHeight - 1;
    const windowShorter = document.documentElement.clientWidth === laidOutFor.width &&
                          window.innerHeight < laidOutFor.height;
    return Boolean(coveredBelow || windowShorter);
  }

  // The keyboard came up, or went: after a resize of the visual viewport, a
  // change of the field's focus, or a resize of the window that no turn
  // explains. While it is up the screen keeps its size, and the typed line is
  // kept in view; once it has gone the screen is laid out again, in view,
  // whatever scroll the phone gave the page for the field.
  function keyboardChanged() {
    const up = keyboardTakesRoom();
    if (up) field.keepInView();
    else if (keyboardUp) layOut();
    keyboardUp = up;
  }

  // A desktop window is fitted at every resize. On a touch screen only a new
  // width or a turn lays the screen out again: iOS resizes the window as its
  // address bar comes and goes in a scroll, which must leave the player where
  // they scrolled to (the notes), and a keyboard's resize is its own.
  function windowResized() {
    const width = document.documentElement.clientWidth;
    const turned = width !== laidOutFor.width || (window.innerHeight >= width) !== laidOutFor.tall;
    if (!touchScreen || turned) fit();
    else keyboardChanged();
  }

  return {
    fit,
    windowResized,
    keyboardChanged,
    goOnUpright() {
      uprightChosen = true;
      askTurn.hidden = true;
    },
    // The end: the keys go, and the control to play again comes in their
    // place, in view, with the focus.
    showTheEnd() {
      ended = true;
      body.classList.add('ended');
      again.hidden = false;
      fit();
      const link = again.querySelector('a');
      link.focus({preventScroll: true});
      link.scrollIntoView({block: 'nearest'});
    },
  };
}
