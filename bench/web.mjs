// Measures the browser edition against its goals and prints a table: the
// site's size as sent, the time to the title (from this machine, and over
// slow and fast 3G from a server that compresses), key press to paint, the
// wake-ups of a waiting game, the closing sequence's frame times, and the
// screen's scale at the windows people use. Run by `make bench-web`; nothing
// here is asserted by a test. It measures the page's real time: the clock is
// left to run. It measures the engine that ZUBA_BROWSER names (chromium
// unless told, firefox, webkit); what an engine's driver cannot do (the
// network's throttling is Chromium's protocol alone) is said in its row.
import {readdirSync, readFileSync} from 'node:fs';
import {join} from 'node:path';
import {gzipSync} from 'node:zlib';
import {serveSite, launchBrowser, pressKey, waitForText, waitForEnd, siteDir, engine} from '../tests/web/harness.mjs';
import {NotInThisEngine} from '../tests/web/engines/scripted_page.mjs';
import {pageHooks} from '../tests/web/page_hooks.mjs';
import {windows, measureLayout} from '../tests/web/windows.mjs';

let origin;
// What a first visit needs for the title; its offline worker fetches the rest after.
const loadedFiles = ['index.html', 'style.css', 'zuba.js', 'zuba.wasm'];
// The networks of the goals, as the browser's own throttling has them.
const networks = [
  {name: 'slow 3G', latency: 400, bytesPerSecond: 50 * 1024, titleGoal: '<= 600 ms', goal: '<= 1700 ms'},
  {name: 'fast 3G', latency: 150, bytesPerSecond: 1.6e6 / 8, titleGoal: '', goal: '<= 800 ms'},
];
const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const rows = [];
const row = (what, measured, goal) => rows.push([what, measured, goal]);

// Counts the timer and animation-frame callbacks the page runs, and keeps
// when each 70 ms timer (a pause of the game) fired.
function watchWakeUps() {
  window.wakeUps = 0;
  window.pauses = [];
  const setTimer = window.setTimeout;
  window.setTimeout = function(callback, delay, ...rest) {
    return setTimer(function() {
      ++window.wakeUps;
      if (delay === 70) window.pauses.push(performance.now());
      callback.apply(this, rest);
    }, delay);
  };
  const setRepeating = window.setInterval;
  window.setInterval = function(callback, delay, ...rest) {
    return setRepeating(function() { ++window.wakeUps; callback.apply(this, rest); }, delay);
  };
  const frame = window.requestAnimationFrame;
  window.requestAnimationFrame = function(callback) {
    return frame(function(time) { ++window.wakeUps; callback(time); });
  };
}

function measureSizes() {
  let loaded = 0;
  let all = 0;
  for (const file of readdirSync(siteDir).sort()) {
    const bytes = readFileSync(join(siteDir, file));
    const gzipped = gzipSync(bytes, {level: 9}).length;
    all += gzipped;
    if (loadedFiles.includes(file)) loaded += gzipped;
    row(`  ${file}`, `${(bytes.length / 1024).toFixed(1)} KB, ${(gzipped / 1024).toFixed(1)} KB gzip`, '');
  }
  row('site as a visit loads it (gzip)', `${(loaded / 1024).toFixed(1)} KB`, '<= 100 KB');
  row('every file of the site (gzip)', `${(all / 1024).toFixed(1)} KB`, '');
}

// Keeps, at each animation frame from the page's start, the frame's time,
// a snapshot of the screen's canvas and its place: a snapshot reads the
// canvas as this frame paints it, without a context of its own, which would
// change the page's.
function watchFrames() {
  window.canvasFrames = [];
  const shoot = time => {
    const canvas = document.getElementById('screen');
    if (canvas) {
      const place = canvas.getBoundingClientRect();
      window.canvasFrames.push({time, place: [place.left, place.top, place.width, place.height].join(), shot: createImageBitmap(canvas)});
    }
    requestAnimationFrame(shoot);
  };
  requestAnimationFrame(shoot);
}

// The earliest frame that showed the title as the game draws it: the
// canvas's pixels and place the same as at the frame after the game drew
// it. Run in the page.
async function titleShownAt(playableAt) {
  const pixelsOf = async shot => {
    const bitmap = await shot;
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    return context.getImageData(0, 0, bitmap.width, bitmap.height).data;
  };
  const frames = window.canvasFrames;
  const last = frames.findIndex(frame => frame.time > playableAt);
  const title = frames[last];
  const titlePixels = await pixelsOf(title.shot);
  for (const frame of frames.slice(0, last + 1)) {
    if (frame.place !== title.place) continue;
    const pixels = await pixelsOf(frame.shot);
    if (pixels.every((value, i) => value === titlePixels[i])) return frame.time;
  }
  return null;
}

// From the navigation's start to the title's pixels on the screen, and to
// the game playable (its title drawn by the game itself, its keys taken),
// on a first visit (a new context: nothing cached), over `network` if one
// is given.
async function timesToTitle(browser, at, network) {
  const context = await browser.newContext();
  const page = await context.newPage();
  if (network) {
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', {offline: false, latency: network.latency,
      downloadThroughput: network.bytesPerSecond, uploadThroughput: network.bytesPerSecond});
  }
  await page.addInitScript(pageHooks);
  await page.addInitScript(() => {
    window.zubaScreens = [];
    const push = window.zubaScreens.push;
    window.zubaScreens.push = function(...screens) {
      if (this.length === 0) window.playableAt = performance.now();
      return push.apply(this, screens);
    };
  });
  if (network) await page.addInitScript(watchFrames);
  await page.goto(at + '/');
  await page.waitForFunction(() => window.playableAt !== undefined, null, {timeout: 60000});
  const playable = await page.evaluate(() => window.playableAt);
  if (network) await page.waitForFunction(at => window.canvasFrames.some(frame => frame.time > at), playable, {timeout: 60000});
  const title = network ? await page.evaluate(titleShownAt, playable) : null;
  await context.close();
  return {title, playable};
}

async function measureStart(browser) {
  const times = [];
  for (let run = 0; run < 10; ++run) times.push((await timesToTitle(browser, origin)).playable);
  row('navigation to the game playable (median of 10)', `${median(times).toFixed(0)} ms`, '<= 300 ms');
  if (engine !== 'chromium') {
    row('  over slow and fast 3G', `not measured: ${engine}'s driver cannot throttle the network`, '');
    return;
  }
  const overNetworks = async (at, network, what) => {
    const runs = [];
    for (let run = 0; run < 3; ++run) runs.push(await timesToTitle(browser, at, network));
    row(`over ${network.name} (${network.latency} ms, ${(network.bytesPerSecond / 1024).toFixed(0)} KB/s)${what}, median of 3:`, '', '');
    row('  the title\'s pixels on the screen', `${median(runs.map(r => r.title)).toFixed(0)} ms`, network.titleGoal);
    row('  the game playable', `${median(runs.map(r => r.playable)).toFixed(0)} ms`, network.goal);
  };
  const compressing = await serveSite({gzip: true});
  try {
    for (const network of networks) await overNetworks(compressing.origin, network, ', gzip');
  } finally {
    compressing.server.close();
  }
  await overNetworks(origin, networks[0], ' from a server that sends nothing compressed');
}

async function measureKeyToPaint(browser) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.addInitScript(() => {
    window.latencies = [];
    window.addEventListener('keydown', event => {
      const pressed = event.timeStamp;
      requestAnimationFrame(() => window.latencies.push(performance.now() - pressed));
    }, true);
  });
  await page.goto(origin + '/');
  await waitForText(page, 'Press any key');
  await pressKey(page, 'x');
  await waitForText(page, 'your name :');
  for (let i = 0; i < 40; ++i) {
    await pressKey(page, i % 2 ? 'a' : 'Backspace');
    await page.waitForFunction(count => window.latencies.length > count, i);
    await pause(30);  // a quick typist's pace: each key comes to a page at rest
  }
  const latencies = await page.evaluate(() => window.latencies.slice(1));
  row('key press to the changed cells painted (median)', `${median(latencies).toFixed(1)} ms`, '<= 16.7 ms');
  row('  the slowest of 40', `${Math.max(...latencies).toFixed(1)} ms`, '');
  await context.close();
}

// The page's real time left to run, in every engine alike.
const pause = milliseconds => new Promise(done => setTimeout(done, milliseconds));

// The wake-ups of a span of the page's real time: the measure is of time passing.
async function wakeUpsOver(page, milliseconds) {
  const before = await page.evaluate(() => window.wakeUps);
  await pause(milliseconds);
  return (await page.evaluate(() => window.wakeUps)) - before;
}

async function measureWaiting(browser) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.addInitScript(watchWakeUps);
  await page.goto(origin + '/');
  await waitForText(page, 'Press any key');
  row('wake-ups in 3 s on the title (nothing blinks)', `${await wakeUpsOver(page, 3000)}`, '0');
  await pressKey(page, 'x');
  await waitForText(page, 'your name :');
  row('wake-ups in 3 s at a typed line (the cursor)', `${await wakeUpsOver(page, 3000)}`, `${Math.round(3000 / 114.5)} (its blink)`);
  for (const key of ['Enter', 'Enter', 'Enter', '1', '2', '1', '1']) await pressKey(page, key);
  await waitForText(page, 'GAME OVER');
  row('wake-ups in 3 s on a blinking scene', `${await wakeUpsOver(page, 3000)}`, `${Math.round(3000 / 229)} (its blink)`);
  await context.close();
}

async function measureClosing(browser) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.addInitScript(watchWakeUps);
  await page.goto(origin + '/');
  await waitForText(page, 'Press any key');
  for (const key of ['x', 'Enter', 'Enter', 'Enter', '1', '2', '2', '5', '1', '2', '1', '1', 'x', '1', '1', '2'])
    await pressKey(page, key);
  await page.evaluate(() => { window.pauses = []; });
  await pressKey(page, '1');
  await waitForEnd(page);
  const pauses = await page.evaluate(() => window.pauses);
  const intervals = pauses.slice(1).map((at, i) => at - pauses[i]);
  const frames = intervals.slice(0, 24);
  row('closing sequence: pauses of 70 ms', `${pauses.length}`, '25 frames');
  row('  frame to frame (median, slowest of the first 25)', `${median(frames).toFixed(1)} ms, ${Math.max(...frames).toFixed(1)} ms`, '70 ms');
  await context.close();
}

// The screen's size in device pixels per pixel of the PC's screen, and its
// place, at each window.
async function measureLayouts(browser) {
  for (const {name, ...options} of windows) {
    const context = await browser.newContext(options).catch(error => {
      if (error instanceof NotInThisEngine) row(`screen at ${name}`, error.message.replace('tested', 'measured'), '');
      else throw error;
    });
    if (!context) continue;
    const page = await context.newPage();
    await page.goto(origin + '/');
    await waitForText(page, 'Press any key');
    const {screen, ratio, window} = await page.evaluate(measureLayout);
    const inView = screen.left >= 0 && screen.top >= 0 && screen.right <= window.width && screen.bottom <= window.height;
    row(`screen at ${name}${options.isMobile ? ' (phone)' : ''}`,
        `${(screen.width * ratio / 720).toFixed(3)} per pixel, ${screen.width.toFixed(0)}x${screen.height.toFixed(0)} at ` +
        `${screen.left.toFixed(0)},${screen.top.toFixed(0)}${inView ? '' : ', NOT IN VIEW'}`,
        options.isMobile ? 'in view' : 'largest whole that fits');
    await context.close();
  }
}

const site = await serveSite();
origin = site.origin;
const browser = await launchBrowser();
try {
  measureSizes();
  await measureStart(browser);
  await measureKeyToPaint(browser);
  await measureWaiting(browser);
  await measureClosing(browser);
  await measureLayouts(browser);
} finally {
  await browser.close();
  site.server.close();
}
console.log(`In ${engine}:\n`);
const width = Math.max(...rows.map(r => r[0].length));
const widthMeasured = Math.max(...rows.map(r => r[1].length));
console.log(`| ${'Measure'.padEnd(width)} | ${'Measured'.padEnd(widthMeasured)} | Goal |`);
console.log(`|${'-'.repeat(width + 2)}|${'-'.repeat(widthMeasured + 2)}|------|`);
for (const [what, measured, goal] of rows) console.log(`| ${what.padEnd(width)} | ${measured.padEnd(widthMeasured)} | ${goal} |`);
