// What the screen looks like in screenshots of the page: the PC's exact
// colours with nothing smoothed, blinking in step, and the cursor's shapes.
// The page's clock stands still between screenshots: each half of a blink
// is caught whatever a screenshot costs.
import assert from 'node:assert/strict';
import {test, siteForTests, pressKey, waitForDrawn} from './harness.mjs';
import {decodePng} from './png.mjs';
import {readFileSync} from 'node:fs';

const site = siteForTests();
const cell = {width: 9, height: 16};
// The PC's text mode blinks text 229 ms shown, 229 ms hidden, and the cursor twice as fast.
const textBlinkMs = 229;
const cursorBlinkMs = textBlinkMs / 2;

async function screenshot(page) {
  return decodePng(await page.locator('#screen').screenshot());
}

function coloursOf(shot) {
  const counts = {};
  for (let y = 0; y < shot.height; ++y)
    for (let x = 0; x < shot.width; ++x) counts[shot.at(x, y)] = (counts[shot.at(x, y)] || 0) + 1;
  return counts;
}

// Moves the page's clock on to the middle of the next half of a blink of
// `period` that shows what blinks.
async function toMiddleOfShownHalf(page, period) {
  const now = await page.evaluate(() => performance.now());
  const next = (Math.floor(now / (2 * period)) + 1) * 2 * period + period / 2;
  await page.clock.runFor(next - now);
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
  await toMiddleOfShownHalf(page, textBlinkMs);
  const shown = await redPixels();
  await page.clock.runFor(textBlinkMs);
  const hidden = await redPixels();
  await page.clock.runFor(textBlinkMs);
  const shownAgain = await redPixels();
  assert.ok(shown > 500, `${shown} red pixels while shown`);
  assert.equal(hidden, 0, 'red pixels while hidden');
  assert.equal(shownAgain, shown, 'red pixels shown again');
  await context.close();
});

// The pixel rows lit in the cursor's cell at the name prompt (row 3,
// column 16), and the colour of its bottom row.
async function cursorRows(page) {
  const shot = await screenshot(page);
  const lit = [];
  for (let y = 0; y < cell.height; ++y)
    if (shot.at(15 * cell.width + 4, 2 * cell.height + y) !== '000000') lit.push(y);
  return {lit, colour: shot.at(15 * cell.width + 4, 2 * cell.height + 15)};
}

test('the cursor is an underline of two pixel rows, and after Insert the lower half, blinking', async () => {
  const {context, page} = await site.open();
  await pressKey(page, 'x');
  await waitForDrawn(page, 'your name :');
  await toMiddleOfShownHalf(page, cursorBlinkMs);
  const underline = await cursorRows(page);
  assert.deepEqual(underline.lit, [14, 15]);
  await page.clock.runFor(cursorBlinkMs);
  assert.deepEqual((await cursorRows(page)).lit, [], 'hidden half a blink later');
  await pressKey(page, 'Insert');
  await page.waitForFunction(half => window.zubaDrawn().cursor[0] === half, cell.height / 2);  // the lower half lit
  await toMiddleOfShownHalf(page, cursorBlinkMs);
  const block = await cursorRows(page);
  assert.deepEqual(block.lit, [8, 9, 10, 11, 12, 13, 14, 15]);
  assert.equal(block.colour, underline.colour);
  assert.notEqual(block.colour, '000000');
  await context.close();
});

test('a typed character draws only the cell that changed', async () => {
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
  // The cursor moves on by a bar drawn over the next cell; a screen drawn whole would be 2000.
  assert.equal(await page.evaluate(() => window.glyphsDrawn), 1);
  await context.close();
});

// The page draws by the font's bits, read at build time; Chromium draws the
// font file itself, every pixel lit that is more on than off: the two agree
// for every glyph of the code page.
test('every glyph is drawn as Chromium draws the PC\'s font file', async () => {
  const {context, page} = await site.open();
  const font = readFileSync('/usr/share/fonts/pc/Px_IBM_VGA9.ttf').toString('base64');
  const {characters, rows} = await page.evaluate(() => window.zubaFont());
  const drawn = await page.evaluate(async ({font, characters}) => {
    const face = new FontFace('Font file', Uint8Array.from(atob(font), c => c.charCodeAt(0)).buffer);
    document.fonts.add(await face.load());
    const canvas = document.createElement('canvas');
    canvas.width = 9 * 256;
    canvas.height = 16;
    const context = canvas.getContext('2d');
    context.font = '16px "Font file"';
    context.fillStyle = '#fff';
    const ascent = Math.round(context.measureText('\u2588').fontBoundingBoxAscent);
    characters.forEach((character, code) => context.fillText(character, 9 * code, ascent));
    const alpha = context.getImageData(0, 0, canvas.width, canvas.height).data;
    const bits = [];
    for (let code = 0; code < 256; ++code) {
      for (let y = 0; y < 16; ++y) {
        let row = 0;
        for (let x = 0; x < 9; ++x) row = row << 1 | (alpha[4 * (y * canvas.width + 9 * code + x) + 3] >= 128 ? 1 : 0);
        bits.push(row);
      }
    }
    return bits;
  }, {font, characters});
  for (let code = 0; code < 256; ++code)
    assert.deepEqual(rows.slice(16 * code, 16 * code + 16), drawn.slice(16 * code, 16 * code + 16), `code ${code}`);
  assert.ok(rows.some(row => row !== 0), 'the glyphs light pixels');
  await context.close();
});
