// The screen fits the windows people open the page in, each with its own
// device pixels: in view whole without scrolling; at a desktop window the
// largest whole multiple of the PC's 720 by 400 pixels in device pixels,
// each pixel of the PC's screen a square of whole device pixels; on a phone
// held upright across the width with the keys below, held sideways the
// height with the keys beside, each key in view and big enough for a finger.
import assert from 'node:assert/strict';
import {mkdirSync} from 'node:fs';
import {join} from 'node:path';
import {test, siteForTests, shotsDir, pressKey, waitForDrawn, resizeTo} from './harness.mjs';
import {windows, measureLayout} from './windows.mjs';
import {decodePng} from './png.mjs';

const site = siteForTests();
mkdirSync(shotsDir, {recursive: true});
const fingerSize = 44;  // CSS pixels: the least a touch target needs each way
// The whole scale each desktop window has room for.
const desktopScales = {
  '1366x657 at 1': 1, '1920x955 at 1': 2, '1536x730 at 1.25': 2, '1280x720 at 1.5': 2, '1440x789 at 2': 3, '1440x900 at 2': 4,
  '2560x1305 at 1': 3,
};
// Where a classic scrollbar's gutter takes its width from the window
// (Firefox and WebKitGTK here), the scales that differ.
const desktopScalesBesideScrollbar = {'1440x900 at 2': 3};

const near = (a, b) => Math.abs(a - b) < 0.01;

function assertInView(box, view, what) {
  assert.ok(box.left >= 0 && box.top >= 0 && box.right <= view.width + 0.01 && box.bottom <= view.height + 0.01,
            `${what} in view: ${JSON.stringify(box)} in ${view.width}x${view.height}`);
}

function assertKeysInViewAndBigEnough(layout) {
  assert.equal(layout.keys.length, 15, 'every key shows');
  for (const key of layout.keys) {
    assertInView(key, layout.window, 'a key');
    assert.ok(key.width >= fingerSize && key.height >= fingerSize, `a key of ${key.width}x${key.height}`);
  }
}

// Every device pixel of the screen in a screenshot of the window has the
// colour of the canvas pixel it stands for: the PC's pixels are whole
// squares of `scale` device pixels, on whole device pixels.
async function assertWholePixels(page, layout, scale) {
  const shot = decodePng(await page.screenshot());
  const canvas = decodePng(Buffer.from(
    (await page.evaluate(() => document.getElementById('screen').toDataURL('image/png'))).split(',')[1], 'base64'));
  const left = layout.screen.left * layout.ratio;
  const top = layout.screen.top * layout.ratio;
  for (let y = 0; y < 400 * scale; ++y) {
    for (let x = 0; x < 720 * scale; ++x) {
      const pixel = canvas.rgb(Math.floor(x / scale), Math.floor(y / scale));
      if (shot.rgb(left + x, top + y) !== pixel)
        assert.fail(`device pixel ${x},${y} of the screen is ${shot.at(left + x, top + y)}, its pixel ${pixel.toString(16)}`);
    }
  }
}

function assertUpright(layout) {
  assert.ok(near(layout.screen.left, 0) && near(layout.screen.width, layout.window.width), 'the screen spans the width');
  assert.equal(layout.smoothing, 'pixelated');
  assert.ok(layout.turn && layout.turn.top >= layout.screen.bottom, 'a line under the screen says to turn the phone');
  for (const key of layout.keys) assert.ok(key.top >= layout.screen.bottom, 'the keys stand below the screen');
  assertKeysInViewAndBigEnough(layout);
}

function assertSideways(layout) {
  assert.ok(layout.screen.height >= 0.95 * layout.window.height, `the screen fits the height: ${layout.screen.height}`);
  assert.equal(layout.turn, null, 'no line to turn the phone');
  for (const key of layout.keys) assert.ok(key.left >= layout.screen.right, 'the keys stand beside the screen');
  assertKeysInViewAndBigEnough(layout);
}

for (const window of windows) {
  const {name, ...options} = window;
  test(`the screen at a window of ${name}`, async t => {
    const {context, page} = await site.open(options);
    const layout = await page.evaluate(measureLayout);
    assertInView(layout.screen, layout.window, 'the screen');
    const scale = layout.screen.width * layout.ratio / 720;
    const shot = join(shotsDir, `layout-${name.replace(/ at /, '@')}.png`);
    await page.screenshot({path: shot});
    t.diagnostic(`screen ${layout.screen.width.toFixed(2)}x${layout.screen.height.toFixed(2)} CSS px at ` +
                 `(${layout.screen.left.toFixed(2)}, ${layout.screen.top.toFixed(2)}) in ${layout.window.width}x` +
                 `${layout.window.height}, ${scale.toFixed(3)} device px per pixel; screenshot ${shot}`);
    if (!options.isMobile) {
      const besideScrollbar = layout.window.width < options.viewport.width;
      assert.equal(scale, (besideScrollbar && desktopScalesBesideScrollbar[name]) || desktopScales[name]);
      // Firefox keeps a box's place in single precision.
      const whole = css => Math.abs(css * layout.ratio - Math.round(css * layout.ratio)) < 1e-4;
      assert.ok(whole(layout.screen.left) && whole(layout.screen.top), `on whole device pixels: ${layout.screen.left}, ${layout.screen.top}`);
      assert.deepEqual(layout.keys, [], 'no touch keys');
      await assertWholePixels(page, layout, scale);
    } else if (layout.window.height > layout.window.width) {
      assertUpright(layout);
    } else {
      assertSideways(layout);
    }
    await context.close();
  });
}

test('turning the phone lays the screen out again each way', async () => {
  const phone = windows.find(w => w.name === '390x844 at 3');
  const {context, page} = await site.open(phone);
  await resizeTo(page, {width: 844, height: 390});
  assertSideways(await page.evaluate(measureLayout));
  await resizeTo(page, {width: 390, height: 844});
  assertUpright(await page.evaluate(measureLayout));
  await context.close();
});

test('with the system keyboard up, the typed line stays in view and the screen keeps its size', async () => {
  const sideways = windows.find(w => w.name === '844x390 at 3');
  const {context, page} = await site.open(sideways);
  const cdp = await context.newCDPSession(page);
  await page.tap('#touch-keys button[data-key="Enter"]');
  // An empty name and callname, then unreadable answers to "Press Enter?"
  // until the prompt has moved down to the screen's last rows.
  for (const prompt of ['your name :', 'callname  :']) {
    await waitForDrawn(page, prompt);
    await page.tap('#touch-keys button[data-key="Enter"]');
  }
  await waitForDrawn(page, 'Press Enter?');
  while ((await page.evaluate(() => window.zubaDrawn().cursor[1])) < 22) {
    const row = await page.evaluate(() => window.zubaDrawn().cursor[1]);
    await cdp.send('Input.insertText', {text: 'a'});
    await page.tap('#touch-keys button[data-key="Enter"]');
    await page.waitForFunction(was => window.zubaDrawn().cursor[1] > was, row);
  }
  assert.equal(await page.evaluate(() => document.activeElement.id), 'typing');
  const before = await page.evaluate(measureLayout);
  await resizeTo(page, {width: 844, height: 180});
  const place = await page.evaluate(() => {
    const screen = document.getElementById('screen').getBoundingClientRect();
    const row = window.zubaDrawn().cursor[1];
    const view = window.visualViewport;
    return {top: screen.top + (row - 1) * screen.height / 25, bottom: screen.top + row * screen.height / 25,
            viewTop: view.offsetTop, viewBottom: view.offsetTop + view.height};
  });
  assert.ok(place.top >= place.viewTop && place.bottom <= place.viewBottom, `the typed line in view: ${JSON.stringify(place)}`);
  const during = await page.evaluate(measureLayout);
  assert.equal(during.screen.height, before.screen.height);
  await resizeTo(page, {width: 844, height: 390});
  assertInView((await page.evaluate(measureLayout)).screen, before.window, 'the screen, the keyboard gone');
  await context.close();
});
