// The whole winning path played with a finger on a phone-sized touch
// screen: the page's own keys for the menus, the system keyboard (the hidden
// field that has the focus while a line is typed) for the names.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {siteForTests, waitForDrawn, waitForEnd, recordedScreens} from './harness.mjs';
import {readFileSync} from 'node:fs';
import {join, dirname} from 'node:path';
import {fileURLToPath} from 'node:url';

const site = siteForTests('touch');
const golden = join(dirname(fileURLToPath(import.meta.url)), '../golden');
const phone = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true};

async function tap(page, key) {
  await page.tap(`#touch-keys button[data-key="${key}"]`);
}

async function typeOnPhone(page, text) {
  assert.equal(await page.evaluate(() => document.activeElement.id), 'typing', 'the system keyboard is up');
  await page.keyboard.insertText(text);
  await tap(page, 'Enter');
}

test('the winning path played by taps on a phone', async () => {
  const {context, page, problems} = await site.open(phone);
  for (const key of ['1', '2', '3', '4', '5', '6', '7', '8', '9', '0', 'k', 'e', 'Escape', 'Backspace', 'Enter'])
    assert.ok(await page.locator(`#touch-keys button[data-key="${key}"]`).isVisible(), `a key for ${key}`);
  const box = await page.locator('#screen').boundingBox();
  assert.ok(box.x >= 0 && box.x + box.width <= 390, `the screen fits the phone's width: ${JSON.stringify(box)}`);

  await tap(page, 'Enter');  // the title: any key
  await waitForDrawn(page, 'your name :');
  await typeOnPhone(page, 'Zuba');
  await waitForDrawn(page, 'callname  :');
  await typeOnPhone(page, 'Z');
  await waitForDrawn(page, 'Press Enter?');
  await tap(page, 'Enter');
  await waitForDrawn(page, 'You are at home.');
  assert.notEqual(await page.evaluate(() => document.activeElement.id), 'typing', 'no keyboard on a menu');
  for (const key of ['1', '2', '2', '5', '1', '2', '1', '1', '1', '1', '1', '2', '1']) await tap(page, key);
  await waitForEnd(page);
  assert.equal(await recordedScreens(page), readFileSync(join(golden, 'winning_path.screens'), 'utf8'));
  assert.deepEqual(problems, []);
  await context.close();
});

test('a desktop page shows no touch keys', async () => {
  const {context, page} = await site.open();
  assert.equal(await page.locator('#touch-keys').isVisible(), false);
  await context.close();
});
