// Firefox by WebDriver BiDi: puppeteer-core started on Debian's
// firefox-esr, found on PATH; its pages behind the tests' page interface
// (scripted_page.mjs). Firefox runs an AudioContext only with a sound
// output: the tests give it PulseAudio's null sink (sound.mjs).
import {execFileSync} from 'node:child_process';
import puppeteer from 'puppeteer-core';
import {ScriptedPage, NotInThisEngine} from './scripted_page.mjs';
import {soundOutput} from './sound.mjs';

export function firefoxPath() {
  return execFileSync('sh', ['-c', 'command -v firefox-esr'], {encoding: 'utf8'}).trim();
}

// Firefox's own settings of a touch screen as its primary pointer: a coarse
// pointer, touch events and touch points, and the scrollbars that overlay
// the page, as on a phone, not a gutter. They hold for a whole browser,
// so a touch screen's contexts open in a second Firefox of their own.
const touchScreenPrefs = {
  'ui.primaryPointerCapabilities': 1,
  'ui.allPointerCapabilities': 1,
  'dom.w3c_touch_events.enabled': 1,
  'dom.maxtouchpoints.testing.value': 5,
  'ui.useOverlayScrollbars': 1,
};

export async function launchFirefox() {
  const sound = await soundOutput();
  const launch = extraPrefsFirefox => puppeteer.launch({browser: 'firefox', executablePath: firefoxPath(), headless: true,
                                                        env: {...process.env, ...sound.env}, extraPrefsFirefox});
  const browser = await launch({});
  let touchBrowser = null;
  return {
    engine: 'firefox',
    async newContext(options = {}) {
      refuseWhatFirefoxLacks(options);
      if (!options.hasTouch) return newFirefoxContext(browser, options);
      touchBrowser ??= launch(touchScreenPrefs);
      return newFirefoxContext(await touchBrowser, options);
    },
    version: () => browser.version(),
    async close() {
      await browser.close();
      await (await touchBrowser)?.close();
      sound.close();
    },
  };
}

// What a context of Playwright's takes that Firefox's driver cannot give.
// A phone's view is a window of its size at its ratio: the page asks for a
// view as wide as the device, which a desktop window gives as it is.
function refuseWhatFirefoxLacks({serviceWorkers, javaScriptEnabled = true}) {
  if (!javaScriptEnabled)
    throw new NotInThisEngine('Firefox\'s driver turns no page\'s JavaScript off, and the tests read the page ' +
                              'by scripts of their own in it');
  if (serviceWorkers === 'block') throw new NotInThisEngine('Firefox\'s driver cannot block service workers for one context');
}

async function newFirefoxContext(browser, options) {
  const context = await browser.createBrowserContext();
  const viewport = {...(options.viewport ?? {width: 1280, height: 720}), deviceScaleFactor: options.deviceScaleFactor ?? 1};
  const pages = [];
  const wrapped = {
    async newPage() {
      const page = await context.newPage();
      const driver = firefoxDriver(page, viewport);
      await driver.setViewport({});
      const scripted = new ScriptedPage(driver, wrapped);
      pages.push(page);
      return scripted;
    },
    async setOffline(offline) {
      for (const page of pages) await page.setOfflineMode(offline);
    },
    newCDPSession() {
      throw new NotInThisEngine('the Chrome DevTools Protocol is Chromium\'s');
    },
    cookies: () => browser.cookies(),
    close: () => context.close(),
  };
  return wrapped;
}

function firefoxDriver(page, viewport) {
  const driver = {
    evaluate: source => page.evaluate(source),
    addInitScript: source => page.evaluateOnNewDocument(source),
    goto: url => page.goto(url, {waitUntil: 'load'}),
    reload: () => page.reload({waitUntil: 'load'}),
    async press(values) {
      const actions = [...values.map(value => ({type: 'keyDown', value})),
                       ...values.toReversed().map(value => ({type: 'keyUp', value}))];
      await page.mainFrame().browsingContext.performActions([{type: 'key', id: 'keyboard', actions}]);
    },
    async pointer(x, y, kind) {
      if (kind === 'touch') await page.touchscreen.tap(x, y);
      else await page.mouse.click(x, y);
    },
    screenshot: () => page.screenshot().then(bytes => Buffer.from(bytes)),
    // The screen as large as the view, as Playwright gives it unless told:
    // the page tells a phone from a tablet by the screen's shorter side.
    async setViewport(size) {
      Object.assign(viewport, size);
      await page.setViewport(viewport);
      const context = page.mainFrame().browsingContext;
      await context.userContext.browser.session.send('emulation.setScreenSettingsOverride', {
        screenArea: {width: viewport.width, height: viewport.height}, contexts: [context.id]});
    },
    close: () => page.close(),
  };
  // The watch's events come with the same methods as Playwright's.
  for (const name of ['console', 'pageerror', 'request', 'requestfailed', 'response'])
    page.on(name, value => driver.onEvent?.(name, value));
  return driver;
}
