// What every browser test shares: the built site served by a plain static
// server on 127.0.0.1 (no special headers), Debian's Chromium found on PATH
// and driven by playwright-core, and a watch on the page that fails the test
// on any request that leaves the site or fails, and on any error the page logs.
import {createServer} from 'node:http';
import {readFile} from 'node:fs/promises';
import {execFileSync} from 'node:child_process';
import {extname, join, normalize, resolve, dirname} from 'node:path';
import {fileURLToPath} from 'node:url';
import {before, after} from 'node:test';
import {chromium} from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
export const siteDir = resolve(process.env.ZUBA_SITE || join(here, '../../build-web/site'));

const types = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.ttf': 'font/ttf',
};

// Serves the site's files as any static host does, and nothing else.
export async function serveSite(port) {
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = join(siteDir, path.endsWith('/') ? path + 'index.html' : path);
    try {
      const body = await readFile(file);
      response.writeHead(200, {'content-type': types[extname(file)] || 'text/plain; charset=utf-8'});
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((ok, fail) => server.once('error', fail).listen(port, '127.0.0.1', ok));
  return server;
}

// Chromium from PATH; a machine without it fails the test, never skips it.
export function chromiumPath() {
  return execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim();
}

export async function launchBrowser() {
  return chromium.launch({executablePath: chromiumPath(), args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required']});
}

// A port of its own for each test file, which node's runner runs side by
// side, from the range these tests use.
const ports = {golden: 18100, pixels: 18101, keys: 18102, touch: 18103, site: 18104, bench: 18105};
export function portFor(name) {
  if (!ports[name]) throw new Error(`no port for ${name}`);
  return ports[name];
}

// A page of the site with the watch on it; `problems` lists what went wrong.
export async function openGame(browser, origin, options = {}) {
  const context = await browser.newContext({viewport: {width: 1000, height: 800}, ...options});
  const page = await context.newPage();
  const problems = [];
  page.on('console', message => { if (message.type() === 'error') problems.push('console: ' + message.text()); });
  page.on('pageerror', error => problems.push('page error: ' + error.message));
  page.on('request', request => { if (!request.url().startsWith(origin)) problems.push('request left the site: ' + request.url()); });
  page.on('requestfailed', request => problems.push('request failed: ' + request.url()));
  page.on('response', response => { if (response.status() >= 400) problems.push(`HTTP ${response.status()}: ${response.url()}`); });
  if (options.init) await page.addInitScript(options.init);
  await page.goto(origin + '/');
  return {context, page, problems};
}

// Waits until the page's screen shows `text` somewhere.
export async function waitForText(page, text, timeout = 5000) {
  await page.waitForFunction(t => document.getElementById('screen-text').textContent.includes(t), text, {timeout});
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
export async function pressKey(page, key) {
  if (typeof key === 'string') return page.keyboard.press(key);
  const session = await page.context().newCDPSession(page);
  const event = {key: key.key, code: key.code, modifiers: key.shift ? 8 : 0};
  const text = [...key.key].length === 1 ? {text: key.key} : {};
  await session.send('Input.dispatchKeyEvent', {type: 'keyDown', ...text, ...event});
  await session.send('Input.dispatchKeyEvent', {type: 'keyUp', ...event});
  await session.detach();
}

// The game's own record of every screen the page drew where the player was
// asked something, collected by the page's test hook (window.zubaScreens).
export async function recordedScreens(page) {
  return page.evaluate(() => window.zubaScreens.map(screen => window.zubaRecordOf(screen)).join(''));
}

// What the page draws now, in the record's form.
export async function drawnScreen(page) {
  return page.evaluate(() => window.zubaRecordOf(window.zubaDrawn()));
}

export async function waitForEnd(page, timeout = 20000) {
  await page.waitForSelector('#again:not([hidden])', {timeout});
}

// The site and a browser for the tests of one file, on a port of its own:
// started before its first test and closed after its last. `open` opens the
// game in a fresh page whose screens are recorded.
export function siteForTests(name) {
  const port = portFor(name);
  const origin = `http://127.0.0.1:${port}`;
  let server;
  let browser;
  before(async () => {
    server = await serveSite(port);
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    server?.close();
  });
  return {open: (options = {}) => openRecordedGame(browser, origin, options)};
}

// A page whose screens are collected, with the title drawn.
async function openRecordedGame(browser, origin, options = {}) {
  const game = await openGame(browser, origin, {...options, init: () => { window.zubaScreens = []; }});
  await game.page.waitForFunction(() => window.zubaScreens.length > 0);
  return game;
}

// The text the canvas shows now, row by row without trailing blanks.
export async function drawnText(page) {
  return page.evaluate(() => window.zubaText());
}

// Waits until the canvas shows `text` somewhere, whatever the moment.
export async function waitForDrawn(page, text, timeout = 5000) {
  await page.waitForFunction(t => window.zubaText().includes(t), text, {timeout, polling: 20});
}
