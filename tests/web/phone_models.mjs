// Models of what phones do that no machine here runs, each a script run in
// the page before its own (an `init` of the harness's open), behind the
// seams the page uses: `visualViewport`, the window's scroll, the focus,
// `AudioContext` and `WebAssembly`. Each carries every documented behaviour
// that the page meets, misbehaviour and all, with its source.
// - A phone's keyboard (`iosKeyboard`, `androidKeyboard`): the system keyboard of a focused field.
//   Sources: developer.chrome.com/blog/viewport-resize-behavior (since
//   Chrome 108 Android's keyboard resizes only the visual viewport, as iOS's
//   always has: no window resize, innerHeight unchanged, and
//   `interactive-widget=resizes-content` in the viewport restores the old
//   way); the team's browser facts (WEB.md, "Phones as documented":
//   Safari fires no window resize for its keyboard and scrolls the window
//   itself to bring a focused field into view; iOS opens the keyboard only
//   for a focus() inside the tap itself).
//   A programmatic focus brings up no keyboard outside a user gesture on
//   iOS (Apple's answer in WebKit's tracking bug, quoted under Stack
//   Overflow's question 54049029). Android's back key hides the keyboard and
//   leaves the field focused, as for any text view of Android's. A blur or a
//   focus elsewhere hides it on both, after the task that moved the focus,
//   so a field blurred and focused again in one tap keeps it.
// - WebKit's audio (`webkitAudio`): an AudioContext runs only if it was made
//   or resumed inside the player's gesture; outside one it stays
//   `suspended`, and resume() leaves its promise pending
//   (WebAudio/web-audio-api#790, on iOS; Apple's "Playing and Synthesizing
//   Sounds": the Web Audio API on iOS needs an explicit user action such as
//   a tap). An `input` event, as a keyboard's commit or dictation gives, is
//   no gesture. After a screen lock the context is `interrupted`
//   (WebAudio/web-audio-api#2585), and stays so until a resume inside a
//   gesture (gree/unity-webview#796).
// - Lockdown Mode (`lockdownMode`): no Web Audio and no WebAssembly (WEB.md;
//   Apple's "About Lockdown Mode": complex web technologies are blocked).

// What WebKit counts as the player's gesture (a tap's touchend and click, a
// key, a mouse button): a trusted event of these while it is dispatched,
// promise callbacks run within it included. Run in the page.
function gestures() {
  const kinds = ['touchend', 'click', 'mousedown', 'mouseup', 'pointerup', 'keydown', 'keyup'];
  let current = null;
  for (const kind of kinds)
    window.addEventListener(kind, event => { if (event.isTrusted) current = event; }, {capture: true});
  // An event's phase is NONE once its dispatch is over.
  return {inGesture: () => current !== null && current.eventPhase !== Event.NONE};
}

// The keyboard, of `flavour` 'ios' or 'android', `height` CSS pixels tall
// upright and sideways. `window.zubaKeyboard` tells whether it is up (set as
// its visual viewport's resize is told) and hides it as the player does.
function keyboardModel({flavour, height}) {
  const {inGesture} = (window.zubaGestures ??= gestures());
  const editable = element => element instanceof HTMLInputElement || element instanceof HTMLTextAreaElement;
  let up = false;
  const covered = () => (up ? (innerWidth > innerHeight ? height.sideways : height.upright) : 0);

  const view = new EventTarget();
  Object.defineProperties(view, {
    width: {get: () => document.documentElement.clientWidth},
    height: {get: () => innerHeight - covered()},
    offsetLeft: {get: () => 0},
    offsetTop: {get: () => 0},
    pageLeft: {get: () => scrollX},
    pageTop: {get: () => scrollY},
    scale: {get: () => 1},
  });
  Object.defineProperty(window, 'visualViewport', {get: () => view, configurable: true});

  // After the task that asked for it, as a real keyboard comes and goes.
  const later = action => {
    const channel = new MessageChannel();
    channel.port1.onmessage = action;
    channel.port2.postMessage(null);
  };
  const show = () => {
    if (up) return;
    up = true;
    // Safari's own scroll: the field brought above the keyboard.
    if (flavour === 'ios') {
      const field = document.activeElement.getBoundingClientRect();
      const margin = 8;
      if (field.bottom + margin > view.height) window.scrollBy(0, field.bottom + margin - view.height);
    }
    keyboard.shown += 1;
    view.dispatchEvent(new Event('resize'));
  };
  const hide = () => {
    if (!up) return;
    up = false;
    view.dispatchEvent(new Event('resize'));
  };

  document.addEventListener('focusin', event => {
    if (!editable(event.target) || (flavour === 'ios' && !inGesture())) return;
    later(show);
  });
  document.addEventListener('focusout', () => later(() => { if (!editable(document.activeElement)) hide(); }));

  const keyboard = {
    get up() { return up; },
    // How many times it came up.
    shown: 0,
    // The player puts it away: Android's back key keeps the field focused;
    // iOS's key for it blurs the field.
    putAway() {
      if (flavour === 'ios') document.activeElement.blur();
      else hide();
    },
  };
  window.zubaKeyboard = keyboard;
}

// WebKit's AudioContext: the engine's own, held `suspended` or `interrupted`
// as WebKit holds it. `window.zubaScreenLock()` locks the screen and unlocks
// it again.
function webkitAudioModel() {
  const {inGesture} = (window.zubaGestures ??= gestures());
  const Engine = window.AudioContext;
  const contexts = [];
  class WebKitAudioContext extends Engine {
    #held;
    constructor(...options) {
      super(...options);
      this.#held = inGesture() ? null : 'suspended';
      contexts.push(this);
    }
    get state() {
      return this.#held ?? super.state;
    }
    hold(state) {
      this.#held = state;
      this.dispatchEvent(new Event('statechange'));
    }
    resume() {
      if (this.#held && !inGesture()) return new Promise(() => {});
      this.hold(null);
      return super.resume();
    }
  }
  window.AudioContext = WebKitAudioContext;
  window.zubaScreenLock = () => contexts.forEach(context => context.hold('interrupted'));
}

// Lockdown Mode's page: no Web Audio, no WebAssembly.
export function lockdownMode() {
  delete window.AudioContext;
  delete window.WebAssembly;
}

// The page's scripts for each model, with their settings.
const inPage = (model, settings) => `(${model})(${JSON.stringify(settings ?? null)});`;
const withGestures = model => `const gestures = ${gestures};\n${model}`;
// A keyboard near the size of a phone's with its bar of suggested words.
const keyboardHeight = {upright: 300, sideways: 200};
export const iosKeyboard = withGestures(inPage(keyboardModel, {flavour: 'ios', height: keyboardHeight}));
export const androidKeyboard = withGestures(inPage(keyboardModel, {flavour: 'android', height: keyboardHeight}));
export const webkitAudio = withGestures(inPage(webkitAudioModel));

// An iPhone 12 to 14 held sideways and upright, as the harness opens a page.
export const iphoneSideways = {viewport: {width: 844, height: 390}, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
export const iphoneUpright = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true};

// Waits until the model's keyboard is up (true) or down (false).
export async function keyboardIs(page, up) {
  await page.waitForFunction(want => window.zubaKeyboard.up === want, up);
}
