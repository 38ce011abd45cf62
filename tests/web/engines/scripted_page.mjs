// The part of Playwright's Page and BrowserContext that the browser tests
// use, for the engines that Playwright does not drive here (Firefox,
// WebKitGTK), on top of a small driver that each engine's WebDriver fills
// in: run a script in the page, press keys, click or tap at a point, take a
// shot of the view, size the view, load a URL, add a script run before the
// page's own. Everything else (waits, locators, the clock,
// the watch on the page) is built here from those, once for both.
import {writeFileSync} from 'node:fs';
import {decodePng} from '../png.mjs';
import {encodePng} from '../../../web/tools/png.mjs';
import {fakeClock} from './fake_clock.mjs';
import {keyChord} from './webdriver_keys.mjs';

// What the engine's driver cannot do, named once where it is found: the
// test that needs it ends there, marked in its output as tested in Chromium
// only, with the reason (the harness's test); its run in Chromium tests the point.
export class NotInThisEngine extends Error {
  constructor(reason) {
    super(`tested in Chromium only: ${reason}`);
  }
}

const patience = 30000;
// How often a wait looks again at the page while its condition is false.
const lookEveryMs = 10;

// A call of `fn` (a function or the source of an expression) with `arg`, as source.
const callOf = (fn, arg) => typeof fn === 'function' ? `(${fn})(${JSON.stringify(arg)})` : `(${fn})`;

export class ScriptedPage {
  #driver;
  #context;
  #listeners = {};

  constructor(driver, context) {
    this.#driver = driver;
    this.#context = context;
    driver.onEvent = (name, value) => { for (const listener of this.#listeners[name] ?? []) listener(value); };
    this.keyboard = {press: key => this.#driver.press(keyChord(key))};
    this.clock = {
      install: () => this.#driver.addInitScript(callOf(fakeClock)),
      pauseAt: time => this.evaluate(t => window.__zubaClock.pauseAt(t), time instanceof Date ? time.getTime() : time),
      runFor: milliseconds => this.evaluate(ms => window.__zubaClock.runFor(ms), milliseconds),
    };
  }

  context() {
    return this.#context;
  }

  on(name, listener) {
    (this.#listeners[name] ??= []).push(listener);
  }

  // A function is called; a string is a script's statements, as Playwright takes it.
  addInitScript(script) {
    return this.#driver.addInitScript(typeof script === 'function' ? callOf(script) : script);
  }

  goto(url) {
    return this.#driver.goto(url);
  }

  reload() {
    return this.#driver.reload();
  }

  async evaluate(fn, arg) {
    return this.#driver.evaluate(callOf(fn, arg));
  }

  // Looks again until `fn` holds in the page, as Playwright's polling does.
  async waitForFunction(fn, arg, {timeout = patience} = {}) {
    const end = Date.now() + timeout;
    for (;;) {
      const value = await this.evaluate(fn, arg).catch(error => {
        if (/navigat|context|discarded|destroyed|unload/i.test(error.message)) return undefined;
        throw error;
      });
      if (value) return value;
      if (Date.now() > end) throw new Error(`waitForFunction timed out after ${timeout} ms: ${callOf(fn, arg)}`);
      await new Promise(done => setTimeout(done, lookEveryMs));
    }
  }

  async waitForURL(url, {timeout = patience} = {}) {
    await this.waitForFunction(pattern => new RegExp(pattern).test(location.href), globPattern(url).source, {timeout});
  }

  async waitForSelector(selector, {timeout = patience} = {}) {
    await this.waitForFunction(selectorVisible, selector, {timeout});
  }

  locator(selector) {
    return new ScriptedLocator(this, selector);
  }

  title() {
    return this.evaluate(() => document.title);
  }

  isVisible(selector) {
    return this.locator(selector).isVisible();
  }

  textContent(selector) {
    return this.locator(selector).textContent();
  }

  getAttribute(selector, name) {
    return this.evaluate(([s, n]) => document.querySelector(s).getAttribute(n), [selector, name]);
  }

  inputValue(selector) {
    return this.evaluate(s => document.querySelector(s).value, selector);
  }

  isChecked(selector) {
    return this.evaluate(s => document.querySelector(s).checked, selector);
  }

  async check(selector) {
    if (!(await this.isChecked(selector))) await this.click(selector);
  }

  async uncheck(selector) {
    if (await this.isChecked(selector)) await this.click(selector);
  }

  async click(selector) {
    await this.#pointerAt(selector, 'mouse');
  }

  async tap(selector) {
    await this.#pointerAt(selector, 'touch');
  }

  async #pointerAt(selector, kind) {
    await this.waitForSelector(selector);
    const box = await this.evaluate(s => {
      const element = document.querySelector(s);
      element.scrollIntoView({block: 'nearest', inline: 'nearest'});
      const r = element.getBoundingClientRect();
      return {x: r.left + r.width / 2, y: r.top + r.height / 2};
    }, selector);
    await this.#driver.pointer(Math.floor(box.x), Math.floor(box.y), kind);
  }

  async setViewportSize(size) {
    await this.#driver.setViewport(size);
  }

  async screenshot({path} = {}) {
    const shot = await this.#driver.screenshot();
    if (path) writeFileSync(path, shot);
    return shot;
  }

  close() {
    return this.#driver.close();
  }
}

// Playwright's URL glob as a pattern: `**` any characters, `*` any but `/`.
function globPattern(glob) {
  const escaped = glob.replace(/[.+?^${}()|[\]\\]/g, '\\$&');
  return new RegExp('^' + escaped.replace(/\*\*|\*/g, star => star === '**' ? '.*' : '[^/]*') + '$');
}

function selectorVisible(selector) {
  const element = document.querySelector(selector);
  if (!element) return false;
  const r = element.getBoundingClientRect();
  return r.width > 0 && r.height > 0 && getComputedStyle(element).visibility !== 'hidden';
}

class ScriptedLocator {
  #page;
  #selector;

  constructor(page, selector) {
    this.#page = page;
    this.#selector = selector;
  }

  isVisible() {
    return this.#page.evaluate(selectorVisible, this.#selector);
  }

  // Waits for the element to be visible, as Playwright's does unless told.
  waitFor({timeout = patience} = {}) {
    return this.#page.waitForSelector(this.#selector, {timeout});
  }

  // The elements under this one that `selector` finds.
  locator(selector) {
    return new ScriptedLocator(this.#page, `${this.#selector} ${selector}`);
  }

  getAttribute(name) {
    return this.#page.getAttribute(this.#selector, name);
  }

  textContent() {
    return this.#page.evaluate(s => document.querySelector(s).textContent, this.#selector);
  }

  evaluate(fn, arg) {
    return this.#page.evaluate(`(${fn})(document.querySelector(${JSON.stringify(this.#selector)}), ${JSON.stringify(arg)})`);
  }

  boundingBox() {
    return this.#page.evaluate(s => {
      const r = document.querySelector(s).getBoundingClientRect();
      return {x: r.left, y: r.top, width: r.width, height: r.height};
    }, this.#selector);
  }

  // The element's part of a shot of the whole view: a shot of a canvas
  // element alone comes back black from WebKitWebDriver.
  async screenshot() {
    const box = await this.#page.evaluate(s => {
      const r = document.querySelector(s).getBoundingClientRect();
      return {x: r.left, y: r.top, width: r.width, height: r.height, ratio: window.devicePixelRatio};
    }, this.#selector);
    const view = decodePng(await this.#page.screenshot());
    const [left, top] = [Math.round(box.x * box.ratio), Math.round(box.y * box.ratio)];
    return encodePng(Math.round(box.width * box.ratio), Math.round(box.height * box.ratio), (x, y) => {
      const rgb = view.rgb(left + x, top + y);
      return [rgb >> 16, (rgb >> 8) & 0xff, rgb & 0xff];
    });
  }

  ariaSnapshot() {
    throw new NotInThisEngine('the accessibility snapshot is computed by Playwright\'s own script in the page');
  }
}

// The watch that Playwright keeps on a page from outside, kept from inside
// where the engine's driver reports no events: errors logged or thrown,
// and each resource the page asked for (the Resource Timing entries, with
// the status of its response).
export function watchFromInside() {
  window.__zubaWatch = [];
  const consoleError = console.error;
  console.error = (...args) => {
    window.__zubaWatch.push({kind: 'console', text: args.map(String).join(' ')});
    consoleError.apply(console, args);
  };
  window.addEventListener('error', event => window.__zubaWatch.push({kind: 'pageerror', text: event.message}));
  window.addEventListener('unhandledrejection',
                          event => window.__zubaWatch.push({kind: 'pageerror', text: String(event.reason?.message ?? event.reason)}));
  new PerformanceObserver(list => {
    for (const entry of list.getEntries())
      window.__zubaWatch.push({kind: 'request', url: entry.name, status: entry.responseStatus ?? 200});
  }).observe({type: 'resource', buffered: true});
}
