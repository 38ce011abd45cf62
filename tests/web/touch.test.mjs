// A finger on a phone: the page's own keys for the menus, and the phone's
// keyboard for typed lines, which types into the hidden field that has the
// focus while a line is read, as phone keyboards do: by composition, a word
// at a time, with its own backspace and its corrections.
import assert from 'node:assert/strict';
import {test, siteForTests, waitForDrawn, waitForEnd, recordedScreens, drawnText, closingMs, tap, keyboardOf} from './harness.mjs';
import {readFileSync} from 'node:fs';
import {join, dirname} from 'node:path';
import {fileURLToPath} from 'node:url';

const site = siteForTests();
const golden = join(dirname(fileURLToPath(import.meta.url)), '../golden');
const phone = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true};

// At the name prompt, the title's any key tapped: the system keyboard is up.
async function keyboardUpAtNamePrompt() {
  const game = await site.atNamePrompt(phone);
  assert.equal(await game.page.evaluate(() => document.activeElement.id), 'typing', 'the system keyboard is up');
  return game;
}

// Waits until the name prompt's row shows `name` typed.
async function nameShows(page, name) {
  await page.waitForFunction(row => window.zubaText().split('\n')[2] === row, `   your name : ${name}`.trimEnd());
}

// The name as the screen shows it once Enter has ended it and the next prompt has come.
async function nameEnteredByEnter(page) {
  await tap(page, 'Enter');
  await waitForDrawn(page, 'callname  :');
  return (await drawnText(page)).split('\n')[2].slice('   your name : '.length);
}

const typings = [
  {name: 'letter by letter by composition', type: k => k.compose('Mat'), line: 'Mat'},
  {name: 'two composed words with a blank between', type: async k => {
    await k.compose('Matti');
    await k.insert(' ');
    await k.compose('Zuba');
  }, line: 'Matti Zuba'},
  {name: 'a composed word replaced by the keyboard\'s correction', type: k => k.compose('teh', 'the'), line: 'the'},
  {name: 'a backspace inside a composition', type: async k => {
    for (const text of ['M', 'Ma', 'Mat', 'Ma', 'Mak']) await k.composing(text);
    await k.insert('Mak');
  }, line: 'Mak'},
  {name: 'the keyboard\'s own backspace after a word', type: async k => {
    await k.compose('Matti');
    await k.backspace();
  }, line: 'Matt'},
  {name: 'the keyboard\'s own backspace, and then the word chosen in its place', type: async (k, page) => {
    await k.compose('Matti');
    await k.backspace();
    await page.evaluate(() => document.getElementById('typing').setSelectionRange(0, 4));
    await k.insert('Zorro');
  }, line: 'Zorro'},
  {name: 'a paste or dictation: many characters in one input', type: k => k.insert('Zuba Zorro'), line: 'Zuba Zorro'},
  {name: 'a word chosen whole in place of the one typed', type: async (k, page) => {
    await k.compose('Zuba');
    await page.evaluate(() => document.getElementById('typing').setSelectionRange(0, 4));
    await k.insert('Zorro');
  }, line: 'Zorro'},
  {name: 'the page\'s own keys among the keyboard\'s', type: async (k, page) => {
    await k.compose('ab');
    await tap(page, '1');
    await nameShows(page, 'ab1');
    await tap(page, 'Backspace');
    await nameShows(page, 'ab');
    await tap(page, 'Backspace');
    await nameShows(page, 'a');
    await k.compose('cd', 'cde');
  }, line: 'acde'},
];

for (const {name, type, line} of typings) {
  test(`a phone's keyboard: ${name}`, async () => {
    const {context, page, problems} = await keyboardUpAtNamePrompt();
    await type(await keyboardOf(page), page);
    assert.equal(await nameEnteredByEnter(page), line);
    assert.equal(await page.evaluate(() => window.beeps), 0);
    assert.equal(await page.inputValue('#typing'), '', 'the field starts the next line empty');
    assert.deepEqual(problems, []);
    await context.close();
  });
}

test('a phone\'s keyboard: Esc empties the field with the game\'s line', async () => {
  const {context, page} = await keyboardUpAtNamePrompt();
  const keyboard = await keyboardOf(page);
  await keyboard.compose('abc');
  await tap(page, 'Escape');
  await nameShows(page, '');
  assert.equal(await page.inputValue('#typing'), '');
  await keyboard.compose('d');
  assert.equal(await nameEnteredByEnter(page), 'd');
  await context.close();
});

test('a phone\'s keyboard: a character the PC lacks is refused with the beep', async () => {
  const {context, page} = await keyboardUpAtNamePrompt();
  const keyboard = await keyboardOf(page);
  await keyboard.insert('a€b');
  assert.equal(await nameEnteredByEnter(page), 'ab');
  assert.equal(await page.evaluate(() => window.beeps), 1);
  await context.close();
});

test('the winning path played by taps on a phone, the names typed by composition', async () => {
  const {context, page, problems} = await keyboardUpAtNamePrompt();
  const keyboard = await keyboardOf(page);
  await keyboard.compose('Zuba');
  await tap(page, 'Enter');
  await waitForDrawn(page, 'callname  :');
  await keyboard.compose('Z');
  await tap(page, 'Enter');
  await waitForDrawn(page, 'Press Enter?');
  await tap(page, 'Enter');
  await waitForDrawn(page, 'You are at home.');
  assert.notEqual(await page.evaluate(() => document.activeElement.id), 'typing', 'no keyboard on a menu');
  for (const key of ['1', '2', '2', '5', '1', '2', '1', '1', '1', '1', '1', '2', '1']) await tap(page, key);
  await page.clock.runFor(closingMs);  // the closing sequence's own pauses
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
