// What the screen looks like in screenshots of the page: the PC's exact
// colours with nothing smoothed, blinking in step, and the cursor's shapes.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {siteForTests, pressKey, waitForDrawn} from './harness.mjs';
import {decodePng} from './png.mjs';

const site = siteForTests('pixels');
const cell = {width: 9, height: 16};

async function screenshot(page) {
  return decodePng(await page.locator('#screen').screenshot());
}

function coloursOf(shot) {
  const counts = {};
  for (let y = 0; y < shot.height; ++y)
    for (let x = 0; x < shot.width; ++x) counts[shot.at(x, y)] = (counts[shot.at(x, y)] || 0) + 1;
  return counts;
}

test('the title is drawn at 720 by 400 in exactly 0000AA on 000000', async () => {
  const {context, page} = await site.open();
  const shot = await screenshot(page);
  assert.equal(`${shot.width}x${shot.height}`, '720x400');
  const colours = coloursOf(shot);
  assert.deepEqual(Object.keys(colours).sort(), ['000000', '0000aa']);
  assert.ok(colours['0000aa'] > 500, `${colours['0000aa']} blue pixels`);
  await context.close();
});

test('the screen is scaled by whole pixels, still only the two colours', async () => {
  const {context, page} = await site.open({viewport: {width: 1600, height: 1200}});
  const shot = await screenshot(page);
  assert.equal(`${shot.width}x${shot.height}`, '1440x800');
  assert.deepEqual(Object.keys(coloursOf(shot)).sort(), ['000000', '0000aa']);
  await context.close();
});

// The neighbour burned: a scene all in blinking red (colour 20).
const toBurnNeighbour = ['x', 'Enter', 'Enter', 'Enter', '1', '2', '1', '1'];

test('blinking cells show in one screenshot and not in one taken half a blink later', async () => {
  const {context, page} = await site.open();
  for (const key of toBurnNeighbour) await pressKey(page, key);
  await waitForDrawn(page, 'GAME OVER');
  const redPixels = async () => (await screenshot(page).then(coloursOf))['aa0000'] || 0;
  // Wait for the start of a shown half, then look again in the hidden half.
  // A screenshot of a loaded machine can come late and catch the other
  // half, so the pair is taken again a few times before the test fails.
  let shown = 0;
  let hidden = -1;
  for (let attempt = 0; attempt < 5 && !(shown > 500 && hidden === 0); ++attempt) {
    await page.waitForFunction(() => performance.now() % 458 < 40, null, {polling: 5});
    await page.waitForTimeout(60);
    shown = await redPixels();
    await page.waitForTimeout(229);
    hidden = await redPixels();
  }
  assert.ok(shown > 500, `${shown} red pixels while shown`);
  assert.equal(hidden, 0, 'red pixels while hidden');
  await context.close();
});

// The cursor at the name prompt, in the prompt's green, at row 3, column 16.
async function cursorRows(page) {
  for (let attempt = 0; attempt < 20; ++attempt) {
    const shot = await screenshot(page);
    const lit = [];
    for (let y = 0; y < cell.height; ++y) {
      const at = shot.at(15 * cell.width + 4, 2 * cell.height + y);
      if (at !== '000000') lit.push(y);
    }
    if (lit.length) return {lit, colour: shot.at(15 * cell.width + 4, 2 * cell.height + 15)};
    await page.waitForTimeout(37);
  }
  throw new Error('the cursor never showed');
}

test('the cursor is an underline of two pixel rows, and after Insert the lower half', async () => {
  const {context, page} = await site.open();
  await pressKey(page, 'x');
  await waitForDrawn(page, 'your name :');
  const underline = await cursorRows(page);
  assert.deepEqual(underline.lit, [14, 15]);
  await pressKey(page, 'Insert');
  await page.waitForTimeout(20);
  const block = await cursorRows(page);
  assert.deepEqual(block.lit, [8, 9, 10, 11, 12, 13, 14, 15]);
  assert.equal(block.colour, underline.colour);
  assert.notEqual(block.colour, '000000');
  await context.close();
});

test('a typed character draws only the cells that changed', async () => {
  const {context, page} = await site.open();
  await pressKey(page, 'x');
  await waitForDrawn(page, 'your name :');
  await page.evaluate(() => {
    window.glyphsDrawn = 0;
    const drawImage = CanvasRenderingContext2D.prototype.drawImage;
    CanvasRenderingContext2D.prototype.drawImage = function(...args) {
      ++window.glyphsDrawn;
      return drawImage.apply(this, args);
    };
  });
  await pressKey(page, 'a');
  await waitForDrawn(page, 'your name : a');
  // The new character, and the cursor's cell once or twice as it blinks
  // meanwhile; a screen drawn whole would be 2000.
  const drawnCells = await page.evaluate(() => window.glyphsDrawn);
  assert.ok(drawnCells >= 1 && drawnCells <= 3, `${drawnCells} cells drawn`);
  await context.close();
});
