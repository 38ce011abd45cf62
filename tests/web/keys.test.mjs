// Keys pressed in the browser as the PC takes them: the editing keys of a
// typed line, the refused keys' beep, Alt with a letter, the break, and the
// keypad on a menu. Each key is pressed as a real key event.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {siteForTests, pressKey, drawnScreen, drawnText, waitForDrawn} from './harness.mjs';

const site = siteForTests('keys');

// Counts the beeps the page starts (its oscillators) and the key events
// that the page kept from the browser.
function watchBeepsAndKeys() {
  window.beeps = 0;
  window.kept = [];
  const createOscillator = AudioContext.prototype.createOscillator;
  AudioContext.prototype.createOscillator = function() {
    ++window.beeps;
    return createOscillator.call(this);
  };
  window.addEventListener('keydown', event => setTimeout(() => { if (event.defaultPrevented) window.kept.push(event.code); }));
}

async function atNamePrompt() {
  const game = await site.open();
  await game.page.evaluate(watchBeepsAndKeys);
  await pressKey(game.page, 'x');
  await waitForDrawn(game.page, 'your name :');
  return game;
}

// The typed line as the screen shows it after the name prompt.
async function typedLine(page) {
  await page.waitForTimeout(50);
  const row = (await drawnText(page)).split('\n').find(line => line.startsWith('   your name :'));
  return row.slice('   your name : '.length);
}

async function type(page, keys) {
  for (const key of keys) await pressKey(page, key);
}

const editing = [
  {name: 'Ctrl-Left goes back by words', keys: ['a', 'b', 'Space', 'c', 'd', 'Control+ArrowLeft', 'X'], line: 'ab Xd'},
  {name: 'Ctrl-Left twice, Ctrl-Right once', keys: ['a', 'Space', 'b', 'Space', 'c', 'Control+ArrowLeft', 'Control+ArrowLeft', 'Control+ArrowRight', 'X'], line: 'a b X'},
  {name: 'Home and End', keys: ['a', 'b', 'c', 'Home', 'X', 'End', 'Y'], line: 'XbcY'},
  {name: 'the keypad\'s Home without Num Lock', keys: ['a', 'b', {key: 'Home', code: 'Numpad7'}, 'X'], line: 'Xb'},
  {name: 'Esc clears the line', keys: ['a', 'b', 'c', 'Escape', 'Z'], line: 'Z'},
  {name: 'Left, Backspace and Delete', keys: ['a', 'b', 'c', 'ArrowLeft', 'Backspace', 'Delete', 'Y'], line: 'aY'},
  {name: 'Insert inserts', keys: ['a', 'c', 'ArrowLeft', 'Insert', 'b'], line: 'abc'},
  {name: 'Ctrl-End cuts the rest', keys: ['a', 'b', 'c', 'Home', 'ArrowRight', 'Control+End'], line: 'a'},
];

for (const {name, keys, line} of editing) {
  test(`typed line: ${name}`, async () => {
    const {context, page, problems} = await atNamePrompt();
    await type(page, keys);
    assert.equal(await typedLine(page), line);
    assert.equal(await page.evaluate(() => window.beeps), 0);
    assert.deepEqual(problems, []);
    await context.close();
  });
}

test('F1 at a typed line does nothing; Up and Alt+letter are refused with the bell', async () => {
  const {context, page} = await atNamePrompt();
  await type(page, ['a', 'F1']);
  assert.equal(await typedLine(page), 'a');
  assert.equal(await page.evaluate(() => window.beeps), 0, 'F1 is ignored without a beep');
  await type(page, ['ArrowUp', 'Alt+KeyB']);
  assert.equal(await typedLine(page), 'a');
  assert.equal(await page.evaluate(() => window.beeps), 2);
  assert.deepEqual(await page.evaluate(() => window.kept), ['KeyX', 'KeyA', 'F1', 'ArrowUp', 'KeyB']);
  await context.close();
});

for (const breakKey of ['Control+Pause', 'Control+KeyC']) {
  test(`${breakKey} in a typed line breaks the run`, async () => {
    const {context, page} = await atNamePrompt();
    await type(page, ['a', 'b', 'Home', breakKey]);
    await waitForDrawn(page, '   your name : ab*Break*\nHit any key to return to system');
    await context.close();
  });
}

test('Ctrl+Pause on a menu is dropped, Ctrl+C too; the keypad\'s digits answer it', async () => {
  const {context, page} = await atNamePrompt();
  await type(page, ['Enter', 'Enter', 'Enter']);
  await waitForDrawn(page, '1.');
  const home = await drawnScreen(page);
  await type(page, ['Control+Pause', 'Control+KeyC', 'Alt+KeyA', 'F5']);
  await page.waitForTimeout(100);
  assert.equal(await drawnScreen(page), home);
  await pressKey(page, {key: 'ArrowDown', code: 'Numpad2'});  // without Num Lock: Down, no menu key
  await page.waitForTimeout(100);
  assert.equal(await drawnScreen(page), home);
  await pressKey(page, {key: '2', code: 'Numpad2'});
  await waitForDrawn(page, 'GAME OVER');
  await context.close();
});

test('keys the browser keeps are left to it', async () => {
  const {context, page} = await atNamePrompt();
  await type(page, ['Meta+KeyA', 'Shift', 'Control+Tab']);
  assert.deepEqual(await page.evaluate(() => window.kept), ['KeyX']);
  await context.close();
});

test('the mute switch silences the bell', async () => {
  const {context, page} = await atNamePrompt();
  await page.check('#mute');
  await type(page, ['ArrowUp', 'ArrowDown']);
  await page.waitForTimeout(50);
  assert.equal(await page.evaluate(() => window.beeps), 0);
  await page.uncheck('#mute');
  await type(page, ['ArrowUp']);
  await page.waitForTimeout(50);
  assert.equal(await page.evaluate(() => window.beeps), 1);
  await context.close();
});
