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

export async function launchFirefox() {
  const sound = await soundOutput();
  const browser = await puppeteer.launch({browser: 'firefox', executablePath: firefoxPath(), headless: true,
                                          env: {...process.env, ...sound.env}});
  return {
    engine: 'firefox',
    async newContext(options = {}) {
      return newFirefoxContext(browser, options);
    },
    version: () => browser.version(),
    async close() {
      await browser.close();
      sound.close();
    },
  };
}

// What a context of Playwright's takes that Firefox's driver cannot give.
function refuseWhatFirefoxLacks({isMobile, hasTouch, serviceWorkers}) {
  if (isMobile || hasTouch)
    throw new NotInThisEngine('Firefox\'s driver emulates no phone: no mobile viewport, no coarse pointer');
  if (serviceWorkers === 'block') throw new NotInThisEngine('Firefox\'s driver cannot block service workers for one context');
}

async function newFirefoxContext(browser, options) {
  refuseWhatFirefoxLacks(options);
  const context = await browser.createBrowserContext();
  const viewport = {...(options.viewport ?? {width: 1280, height: 720}), deviceScaleFactor: options.deviceScaleFactor ?? 1};
  const pages = [];
  const wrapped = {
    async newPage() {
      const page = await context.newPage();
      await page.setViewport(viewport);
      const scripted = new ScriptedPage(firefoxDriver(page, viewport), wrapped);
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
    async pointer(x, y) {
      await page.mouse.click(x, y);
    },
    screenshot: () => page.screenshot().then(bytes => Buffer.from(bytes)),
    async setViewport(size) {
      Object.assign(viewport, size);
      await page.setViewport(viewport);
    },
    close: () => page.close(),
  };
  // The watch's events come with the same methods as Playwright's.
  for (const name of ['console', 'pageerror', 'request', 'requestfailed', 'response'])
    page.on(name, value => driver.onEvent?.(name, value));
  return driver;
}
