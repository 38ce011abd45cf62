// The windows people open the page in, as measured on their machines: the
// commonest laptop window, desktop windows at the display scales in use,
// and phones held upright and sideways, each with the device's own pixels
// per CSS pixel.
const desktop = (width, height, deviceScaleFactor) =>
  ({name: `${width}x${height} at ${deviceScaleFactor}`, viewport: {width, height}, deviceScaleFactor});
const phone = (width, height, deviceScaleFactor) =>
  ({...desktop(width, height, deviceScaleFactor), isMobile: true, hasTouch: true});

export const windows = [
  desktop(1366, 657, 1),
  desktop(1920, 955, 1),
  desktop(1536, 730, 1.25),
  desktop(1280, 720, 1.5),
  desktop(1440, 789, 2),
  desktop(1440, 900, 2),  // a 13-inch laptop's browser full screen
  desktop(2560, 1305, 1),
  phone(390, 844, 3),
  phone(412, 915, 2.625),
  phone(844, 390, 3),
];

// Where the page put the screen and its keys, in CSS pixels, and what it
// takes of the window.
export function measureLayout() {
  const box = element => {
    const r = element.getBoundingClientRect();
    return {left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height};
  };
  const visible = element => element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden';
  return {
    window: {width: document.documentElement.clientWidth, height: window.innerHeight},
    ratio: window.devicePixelRatio,
    screen: box(document.getElementById('screen')),
    smoothing: getComputedStyle(document.getElementById('screen')).imageRendering,
    keys: [...document.querySelectorAll('#touch-keys button')].filter(visible).map(box),
    turn: visible(document.getElementById('turn')) ? box(document.getElementById('turn')) : null,
  };
}
