// What every browser test shares: the built site served by a plain static
// server on 127.0.0.1 (no special headers) on a port the system picks, the
// browser engine that ZUBA_BROWSER names (chromium unless told, firefox or
// webkit), the page's clock in the test's hands, and a watch on the page
// that fails the test on any request that leaves the site or fails, and on
// any error the page logs. The tests drive every engine by Playwright's
// Page and BrowserContext: Chromium by playwright-core itself, on Debian's
// Chromium found on PATH; Firefox and WebKitGTK by the same calls, filled
// in by their WebDriver (engines/). What an engine's driver cannot do ends
// the test there, said in its output as tested in Chromium only.
import {readFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {execFileSync} from 'node:child_process';
import {join, resolve, dirname} from 'node:path';
import {fileURLToPath} from 'node:url';
import {test as nodeTest, before, after} from 'node:test';
import {chromium} from 'playwright-core';
import {serveFolder} from '../../web/tools/serve.mjs';
import {pageHooks} from './page_hooks.mjs';
import {launchFirefox} from './engines/firefox.mjs';
import {launchWebKit} from './engines/webkit.mjs';
import {NotInThisEngine} from './engines/scripted_page.mjs';

const launchers = {chromium: launchChromium, firefox: launchFirefox, webkit: launchWebKit};
export const engine = process.env.ZUBA_BROWSER || 'chromium';
if (!launchers[engine]) throw new Error(`ZUBA_BROWSER=${engine}: the engines are ${Object.keys(launchers).join(', ')}`);

// node:test's test, except that a test ended where this engine's driver
// cannot go on is reported as skipped with the reason, not as failed: a
// thrown error fails a test even after it has called skip().
export function test(name, ...rest) {
  const run = rest.pop();
  return nodeTest(name, ...rest, async t => {
    try {
      await run(t);
    } catch (error) {
      if (!(error instanceof NotInThisEngine)) throw error;
      t.skip(error.message);
    }
  });
}

const here = dirname(fileURLToPath(import.meta.url));
const webBuild = resolve(process.env.ZUBA_WEB_BUILD || join(here, '../../build-web'));
export const siteDir = join(webBuild, 'site');
// Where the tests leave what a person should look at: the screenshots.
export const shotsDir = join(webBuild, 'screenshots');

// The built site served as any static host serves it (web/tools/serve.mjs).
export function serveSite(options = {}) {
  return serveFolder({dir: siteDir, ...options});
}

// Chromium from PATH; a machine without it fails the test, never skips it.
export function chromiumPath() {
  return execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim();
}

async function launchChromium() {
  return chromium.launch({executablePath: chromiumPath(), args: ['--no-sandbox']});
}

export function launchBrowser() {
  return launchers[engine]();
}

// Where a test needs what only Chromium's protocol gives (CDP), it says so
// and ends in the other engines.
function chromiumOnly(reason) {
  if (engine !== 'chromium') throw new NotInThisEngine(reason);
}

// A page of the site with the watch on it; `problems` lists what went wrong.
// `init` is a script, or a list of them, run in the page before its own;
// `path` is where the site stands on the server ('/' unless told).
// The page's clock is the test's: installed before the page loads, it runs
// at real speed until the test pauses it (pauseClock).
export async function openGame(browser, origin, options = {}) {
  const {init, path = '/', ...contextOptions} = options;
  const context = await browser.newContext({viewport: {width: 1000, height: 800}, ...contextOptions});
  const page = await context.newPage();
  await page.clock.install();
  const problems = [];
  page.on('console', message => { if (message.type() === 'error') problems.push('console: ' + message.text()); });
  page.on('pageerror', error => problems.push('page error: ' + error.message));
  page.on('request', request => { if (!request.url().startsWith(origin)) problems.push('request left the site: ' + request.url()); });
  page.on('requestfailed', request => problems.push('request failed: ' + request.url()));
  page.on('response', response => { if (response.status() >= 400) problems.push(`HTTP ${response.status()}: ${response.url()}`); });
  for (const script of [init ?? []].flat()) await page.addInitScript(script);
  await page.goto(origin + path);
  return {context, page, problems};
}

// From here on the page's time passes only by page.clock.runFor().
export async function pauseClock(page) {
  const now = await page.evaluate(() => Date.now());
  await page.clock.pauseAt(now + 1000);
}

// The game's own record of a screen, by the record's own code, and the
// game's own timed rules, built for the tests beside the site
// (record_of_cells.cpp).
const recordTool = join(webBuild, 'tests/record_of_cells');
const recordModule =
    await createRequire(import.meta.url)(recordTool + '.js')({wasmBinary: readFileSync(recordTool + '.wasm')});

// The failure report takes no key pressed before it has shown for this long:
export const reportDelayMs = recordModule._zuba_report_delay_us() / 1000;
// The closing sequence types its postscript a character a frame, each frame
// a pause of the same length:
export const closingFrameMs = recordModule._zuba_closing_frame_us() / 1000;
export const closingFrames = recordModule._zuba_closing_frames();
export const closingMs = closingFrames * closingFrameMs;

// How long a test waits for an event before it fails: long enough for a
// machine under full load, never a pause before an assertion.
const patience = 30000;

// Waits until the screen that a screen reader is given shows `text`: the
// game waits for a key there. A page still being parsed (just navigated
// to) may not have that element yet.
export async function waitForText(page, text) {
  await page.waitForFunction(t => document.getElementById('screen-text')?.textContent.includes(t), text,
                             {timeout: patience});
}

// The bytes of a golden key script, as tests/golden/README.md tells: each
// line without its comment and trailing blanks, the escapes turned into bytes.
export function keyScriptBytes(text) {
  const bytes = [];
  for (const raw of text.split('\n')) {
    const line = raw.replace(/#.*/, '').replace(/\s+$/, '');
    for (let i = 0; i < line.length; ++i) {
      if (line[i] !== '\\') {
        bytes.push(line.charCodeAt(i));
        continue;
      }
      const escape = line[++i];
      if (escape === 'r') bytes.push(13);
      else if (escape === 'e') bytes.push(27);
      else if (escape === '\\') bytes.push(92);
      else if (escape === 'x' && /^[0-9A-Fa-f]{2}$/.test(line.slice(i + 1, i + 3))) bytes.push(parseInt(line.slice(i + 1, (i += 2) + 1), 16));
      else throw new Error(`unknown escape \\${escape} in: ${raw}`);
    }
  }
  return bytes;
}

// The key to press for each byte that a pipe gives the game as a key: the
// key whose PC key is that byte.
const controlKeys = {8: 'Backspace', 9: 'Tab', 10: 'Control+Enter', 13: 'Enter', 27: 'Escape',
                     28: 'Control+Backslash', 29: 'Control+BracketRight'};
// The Finnish letters, pressed where a Finnish keyboard has them.
const finnishLetters = {
  0x84: {key: 'ä', code: 'Quote', shift: false},
  0x94: {key: 'ö', code: 'Semicolon', shift: false},
  0x8e: {key: 'Ä', code: 'Quote', shift: true},
  0x99: {key: 'Ö', code: 'Semicolon', shift: true},
};

export function keyForByte(byte) {
  if (controlKeys[byte]) return controlKeys[byte];
  if (byte >= 1 && byte <= 26) return 'Control+Key' + String.fromCharCode(64 + byte);
  if (byte === 32) return 'Space';
  if (byte > 32 && byte < 127) return String.fromCharCode(byte);
  if (finnishLetters[byte]) return finnishLetters[byte];
  throw new Error(`no key known for byte ${byte}`);
}

// Presses a key as the browser gets it from the keyboard: Playwright's own
// keyboard for the keys of its US layout, and the browser's input protocol
// for the keys that layout lacks (a Finnish layout's letters, the keypad
// without Num Lock): an object of KeyboardEvent's key and code.
// WebDriver's key actions choose the code from the key (engines/webdriver_keys.mjs).
export async function pressKey(page, key) {
  if (typeof key === 'string' || engine !== 'chromium') return page.keyboard.press(key);
  const session = await page.context().newCDPSession(page);
  const event = {key: key.key, code: key.code, modifiers: key.shift ? 8 : 0};
  const text = [...key.key].length === 1 ? {text: key.key} : {};
  await session.send('Input.dispatchKeyEvent', {type: 'keyDown', ...text, ...event});
  await session.send('Input.dispatchKeyEvent', {type: 'keyUp', ...event});
  await session.detach();
}

// The game's own record of the screens the page drew.
function recordOf(screens) {
  const size = 16384;
  const cells = recordModule._malloc(80 * 25 * 2);
  const out = recordModule._malloc(size);
  try {
    return screens.map(screen => {
      recordModule.HEAPU8.set(screen.cells, cells);
      const [lines, row, column] = screen.cursor;
      const length = recordModule._zuba_record_of(cells, lines, row, column, out, size);
      if (length < 0) throw new Error('a record longer than ' + size);
      return recordModule.UTF8ToString(out, length);
    }).join('');
  } finally {
    recordModule._free(cells);
    recordModule._free(out);
  }
}

// The game's own record of every screen the page drew where the player was
// asked something, collected by the tests' hooks (window.zubaScreens).
export async function recordedScreens(page) {
  return recordOf(await page.evaluate(() => window.zubaScreens));
}

// What the page draws now, in the record's form.
export async function drawnScreen(page) {
  return recordOf([await page.evaluate(() => window.zubaDrawn())]);
}

export async function waitForEnd(page) {
  await page.waitForSelector('#again:not([hidden])', {timeout: patience});
}

// The site and a browser for the tests of one file: started before its
// first test and closed after its last. `open` opens the game in a fresh
// page with the tests' hooks (page_hooks.mjs), its screens recorded, its
// clock paused once the title is drawn; `atNamePrompt` opens it so and goes
// on to the name prompt; `openAsShipped` opens the page without the hooks;
// `browser` and `origin` give the two for a test that opens its pages itself.
export function siteForTests() {
  let site;
  let browser;
  before(async () => {
    site = await serveSite();
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    site?.server.close();
  });
  const open = (options = {}) => openRecordedGame(browser, site.origin, options);
  return {open, atNamePrompt: options => atNamePrompt(open, options),
          openAsShipped: (options = {}) => openGame(browser, site.origin, options),
          browser: () => browser, origin: () => site.origin};
}

async function openRecordedGame(browser, origin, options = {}) {
  const game = await openGame(browser, origin, {...options, init: [pageHooks, options.init ?? []].flat()});
  await game.page.waitForFunction(() => window.zubaScreens.length > 0, null, {timeout: patience});
  await pauseClock(game.page);
  return game;
}

// The game opened by `open` with the beeps counted (countBeeps) and taken
// from its title to the name prompt: by a tap on the page's Enter on a touch
// screen, by the key x on a keyboard. `ready` runs in the page before that.
async function atNamePrompt(open, {ready, ...options} = {}) {
  const game = await open({...options, init: [countBeeps, options.init ?? []].flat()});
  if (ready) await game.page.evaluate(ready);
  if (options.hasTouch) await tap(game.page, 'Enter');
  else await pressKey(game.page, 'x');
  await waitForDrawn(game.page, 'your name :');
  return game;
}

// The text the canvas shows now, row by row without trailing blanks.
export async function drawnText(page) {
  return page.evaluate(() => window.zubaText());
}

// Waits until the canvas shows `text` somewhere, whatever the moment.
export async function waitForDrawn(page, text) {
  await page.waitForFunction(t => window.zubaText().includes(t), text, {timeout: patience});
}

// A tap on one of the page's touch keys, by the key it types.
export async function tap(page, key) {
  await page.tap(`#touch-keys button[data-key="${key}"]`);
}

// Waits until the page has handled the window's next resize: this listener
// comes after the page's own.
export async function resizeTo(page, size) {
  const resized = page.evaluate(() => new Promise(done => window.addEventListener('resize', done, {once: true})));
  await page.setViewportSize(size);
  await resized;
}

// Counts the beeps that sound in window.beeps: the page's oscillators
// started on audio that runs, as the browser's autoplay policy lets it;
// keeps the page's audio in window.zubaAudios. Run in the page.
export function countBeeps() {
  window.beeps = 0;
  window.zubaAudios = [];
  const Engine = window.AudioContext;
  window.AudioContext = class extends Engine {
    constructor(...options) {
      super(...options);
      window.zubaAudios.push(this);
    }
  };
  const createOscillator = AudioContext.prototype.createOscillator;
  AudioContext.prototype.createOscillator = function() {
    const oscillator = createOscillator.call(this);
    const start = oscillator.start;
    oscillator.start = (...when) => {
      if (this.state === 'running') ++window.beeps;
      start.apply(oscillator, when);
    };
    return oscillator;
  };
}

// Waits until the audio the page made runs: Firefox runs it only once its
// sound output is open, here 1.5 s after the audio is made, and a beep
// before then sounds late.
export async function waitForAudio(page) {
  await page.waitForFunction(() => window.zubaAudios.length > 0 && window.zubaAudios.every(audio => audio.state === 'running'));
}

// The browser's input protocol, as a phone's system keyboard reaches the page.
export async function keyboardOf(page) {
  chromiumOnly('a phone keyboard\'s composition and commits come by the Chrome DevTools Protocol');
  const cdp = await page.context().newCDPSession(page);
  return {
    // The word so far at each of its letters (the composition), then the word it commits.
    async compose(word, committed = word) {
      for (let i = 1; i <= word.length; ++i)
        await cdp.send('Input.imeSetComposition', {text: word.slice(0, i), selectionStart: i, selectionEnd: i});
      await cdp.send('Input.insertText', {text: committed});
    },
    async composing(text) {
      await cdp.send('Input.imeSetComposition', {text, selectionStart: text.length, selectionEnd: text.length});
    },
    async insert(text) {
      await cdp.send('Input.insertText', {text});
    },
    async backspace() {
      const key = {key: 'Backspace', code: 'Backspace', windowsVirtualKeyCode: 8};
      await cdp.send('Input.dispatchKeyEvent', {type: 'keyDown', ...key});
      await cdp.send('Input.dispatchKeyEvent', {type: 'keyUp', ...key});
    },
  };
}
