// What a phone player meets: the window after the system keyboard closes,
// the hidden field kept the same as the game's typed line whatever the game
// refuses, punctuation as a phone's keyboard types it, a tap as a key, the
// end held sideways, the ask to turn a phone held upright, and a screen
// with too few pixels for the PC's.
import assert from 'node:assert/strict';
import {test, siteForTests, waitForDrawn, waitForEnd, pressKey, tap, resizeTo, countBeeps, keyboardOf}
  from './harness.mjs';
import {measureLayout} from './windows.mjs';

const site = siteForTests();
const touch = (width, height, deviceScaleFactor) =>
  ({viewport: {width, height}, deviceScaleFactor, isMobile: true, hasTouch: true});
const phone = touch(390, 844, 3);

// Waits until the name prompt's row shows `name` typed, and the typing field holds the same.
async function lineAndFieldAre(page, name) {
  await page.waitForFunction(row => window.zubaText().split('\n')[2] === row, `   your name : ${name}`.trimEnd());
  assert.equal(await page.inputValue('#typing'), name, 'the field holds the game\'s line');
}

test('the whole screen is back in view once the keyboard closes, upright as sideways', async () => {
  for (const [width, height] of [[375, 667], [844, 390]]) {
    const {context, page} = await site.open(touch(width, height, 3));
    await tap(page, 'Enter');
    for (const prompt of ['your name :', 'callname  :']) {
      await waitForDrawn(page, prompt);
      await tap(page, 'Enter');
    }
    await waitForDrawn(page, 'Press Enter?');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'typing');
    await resizeTo(page, {width, height: Math.round(height / 2)});  // the keyboard comes up
    await page.evaluate(() => window.scrollTo(0, 60));
    await resizeTo(page, {width, height});  // and goes
    const layout = await page.evaluate(measureLayout);
    assert.ok(layout.screen.top >= 0 && layout.screen.bottom <= height, `${width}x${height}: ${JSON.stringify(layout.screen)}`);
    await context.close();
  }
});

test('a near-square touch window lays the screen across its width, the keys below', async () => {
  for (const [width, height] of [[640, 560], [690, 600]]) {
    const {context, page} = await site.open(touch(width, height, 2.5));
    const layout = await page.evaluate(measureLayout);
    assert.equal(layout.screen.width, width, `${width}x${height}`);
    assert.equal(layout.turn, null, 'nothing says to turn a window wider than tall');
    for (const key of layout.keys) assert.ok(key.top >= layout.screen.bottom && key.bottom <= height);
    await context.close();
  }
});

test('the field stays the game\'s line when the game refuses a character', async () => {
  const {context, page} = await site.atNamePrompt(phone);
  const keyboard = await keyboardOf(page);
  for (const text of ['M', 'Ma', 'Ma€', 'Mae']) await keyboard.composing(text);
  await keyboard.insert('Mae');
  await lineAndFieldAre(page, 'Mae');
  assert.equal(await page.evaluate(() => window.beeps), 1, 'the € is refused with the beep');
  await tap(page, 'Escape');
  await lineAndFieldAre(page, '');

  await keyboard.insert('A');
  await keyboard.insert('€');
  await lineAndFieldAre(page, 'A');
  await keyboard.backspace();
  await lineAndFieldAre(page, '');
  await keyboard.insert('B');
  await lineAndFieldAre(page, 'B');
  await context.close();
});

test('the field stays the game\'s line when the line is full', async () => {
  const {context, page} = await site.atNamePrompt(phone);
  const keyboard = await keyboardOf(page);
  const shownAs = () => page.evaluate(() => (window.zubaText().match(/a/g) || []).length);
  const before = await shownAs();  // the a's of the screen's own text
  await keyboard.insert('a'.repeat(260));
  await page.waitForFunction(() => window.beeps === 5);  // a line holds 255: five too many
  assert.equal(await page.inputValue('#typing'), 'a'.repeat(255));
  await keyboard.backspace();
  await keyboard.insert('b');
  await page.waitForFunction(() => window.zubaText().includes('ab'));
  assert.equal(await page.inputValue('#typing'), 'a'.repeat(254) + 'b');
  assert.equal(await shownAs(), before + 254, 'the game\'s line: 254 a\'s and the b');
  assert.equal(await page.evaluate(() => window.beeps), 5, 'the b is the line\'s last character, not refused');
  await context.close();
});

test('typographic punctuation is typed in its ASCII form, and a tab in a paste is refused', async () => {
  const typed = [
    ['O’Brien', "O'Brien"], ['“Masa”', '"Masa"'], ['Jean‑Luc', 'Jean-Luc'], ['a–b—c', 'a-b-c'], ['no…', 'no...'],
    ['‘x’ „y“', '\'x\' "y"'],
  ];
  const {context, page} = await site.atNamePrompt(phone);
  const keyboard = await keyboardOf(page);
  for (const [text, line] of typed) {
    await keyboard.insert(text);
    await lineAndFieldAre(page, line);
    await tap(page, 'Escape');
    await lineAndFieldAre(page, '');
  }
  assert.equal(await page.evaluate(() => window.beeps), 0);
  await keyboard.insert('a\tb');
  await lineAndFieldAre(page, 'ab');
  assert.equal(await page.evaluate(() => window.beeps), 1, 'the tab is refused with the beep');
  await context.close();
});

test('a desktop keyboard\'s typographic apostrophe is typed as the PC\'s', async () => {
  const {context, page} = await site.open({init: countBeeps});
  await pressKey(page, 'x');
  await waitForDrawn(page, 'your name :');
  await pressKey(page, {key: '’', code: 'BracketRight', shift: false});
  await pressKey(page, {key: '…', code: 'Semicolon', shift: false});
  await page.waitForFunction(() => window.zubaText().split('\n')[2] === "   your name : '...");
  assert.equal(await page.evaluate(() => window.beeps), 0);
  await context.close();
});

test('a tap on the screen is a key where any key goes on', async () => {
  const {context, page} = await site.open(phone);
  await page.tap('#upright');
  await page.tap('#screen');
  await waitForDrawn(page, 'your name :');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'typing', 'and brings up the keyboard at a typed line');
  await context.close();
});

test('the end held sideways: the keys go, and the control to play again is in view with the focus', async () => {
  const {context, page} = await site.open(touch(844, 390, 3));
  await tap(page, '3');  // the title's any key
  await waitForDrawn(page, 'your name :');
  await tap(page, 'Enter');
  await waitForDrawn(page, 'callname  :');
  await tap(page, 'Enter');
  await waitForDrawn(page, 'Press Enter?');
  await tap(page, 'Enter');
  await waitForDrawn(page, 'You are at home.');
  for (const key of ['2', '3']) await tap(page, key);
  await waitForDrawn(page, 'Haluatko jatkaa');
  await tap(page, 'e');
  await waitForEnd(page);
  const layout = await page.evaluate(measureLayout);
  assert.deepEqual(layout.keys, [], 'no keys that do nothing');
  const again = await page.locator('#again a').boundingBox();
  assert.ok(again.x >= 0 && again.y >= 0 && again.x + again.width <= 844 && again.y + again.height <= 390,
            `play again in view: ${JSON.stringify(again)}`);
  assert.ok(again.width >= 44 && again.height >= 44, 'big enough for a finger');
  assert.ok(layout.screen.right <= again.x && layout.screen.bottom <= 390, 'beside the screen');
  assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Play again');
  assert.equal(await page.textContent('#status'), 'The game has ended.');
  await context.close();
});

test('a phone opened upright asks plainly to turn it, and goes on upright if the player chooses', async () => {
  const {context, page} = await site.open(phone);
  const ask = page.locator('#ask-turn');
  assert.ok(await ask.isVisible());
  const box = await ask.boundingBox();
  const screen = await page.locator('#screen').boundingBox();
  assert.deepEqual(box, screen, 'it stands over the whole screen, too small to read');
  assert.ok(parseFloat(await ask.evaluate(e => getComputedStyle(e).fontSize)) >= 18, 'in large letters');
  assert.match(await ask.textContent(), /Turn the phone on its side/);
  await page.tap('#upright');
  assert.equal(await ask.isVisible(), false);
  await tap(page, 'Enter');
  await waitForDrawn(page, 'your name :');
  await resizeTo(page, {width: 844, height: 390});
  await resizeTo(page, {width: 390, height: 844});
  assert.equal(await ask.isVisible(), false, 'asked once a visit');
  await context.close();

  const turned = await site.open(phone);
  await resizeTo(turned.page, {width: 844, height: 390});
  await resizeTo(turned.page, {width: 390, height: 844});
  assert.equal(await turned.page.locator('#ask-turn').isVisible(), false, 'not asked again once turned');
  await turned.context.close();
});

test('a tablet held upright is not asked to turn, and its line names a tablet', async () => {
  const {context, page} = await site.open(touch(768, 1024, 2));
  assert.equal(await page.locator('#ask-turn').isVisible(), false);
  assert.equal(await page.textContent('#turn'), 'Turn the tablet on its side for a larger screen.');
  await context.close();
});

test('fewer device pixels than the PC\'s screen has: a notice in its place, not a damaged screen', async () => {
  const {context, page} = await site.open(touch(320, 568, 2));
  assert.equal(await page.locator('#ask-turn').isVisible(), false, 'the notice says it all');
  const notice = page.locator('#too-small');
  assert.ok(await notice.isVisible());
  assert.equal(await notice.textContent(), 'This screen has too few pixels to show the PC\'s 720 by 400: turn the phone on its side.');
  assert.equal(await page.locator('#screen').evaluate(e => getComputedStyle(e).visibility), 'hidden');
  await resizeTo(page, {width: 568, height: 320});
  assert.equal(await notice.isVisible(), false);
  const layout = await page.evaluate(measureLayout);
  assert.ok(layout.screen.width * layout.ratio >= 720, `sideways it has enough: ${layout.screen.width}`);
  assert.equal(await page.locator('#screen').evaluate(e => getComputedStyle(e).visibility), 'visible');
  await context.close();

  const desktop = await site.open({viewport: {width: 700, height: 500}, deviceScaleFactor: 1});
  assert.equal(await desktop.page.textContent('#too-small'),
               'This screen has too few pixels to show the PC\'s 720 by 400: make the window larger.');
  await desktop.context.close();
});
