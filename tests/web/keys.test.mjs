// Keys pressed in the browser as the PC takes them: the editing keys of a
// typed line, the refused keys' beep, Alt with a letter, the break, and the
// keypad on a menu. Each key is pressed as a real key event. Keys are
// handled in order, so a last key whose effect is seen shows that every key
// before it has been read.
import assert from 'node:assert/strict';
import {test, siteForTests, waitForAudio, pressKey, drawnText, waitForDrawn, waitForText, waitForEnd, reportDelayMs} from './harness.mjs';

const site = siteForTests();

// Keeps the key events that the page kept from the browser: this listener
// comes after the page's own, so it sees what the page did with each.
function watchKeys() {
  window.kept = [];
  window.addEventListener('keydown', event => { if (event.defaultPrevented) window.kept.push(event.code); });
}

async function type(page, keys) {
  for (const key of keys) await pressKey(page, key);
}

// The typed line of `prompt` as the screen shows it once Enter has ended
// it, and the prompt after it has come.
async function lineEndedByEnter(page, prompt, next) {
  await pressKey(page, 'Enter');
  await waitForDrawn(page, next);
  const row = (await drawnText(page)).split('\n').find(line => line.startsWith(prompt.trimEnd()));
  return row.slice(prompt.length);
}

const yourName = '   your name : ';
const callname = 'callname  :';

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
    const {context, page, problems} = await site.atNamePrompt({ready: watchKeys});
    await type(page, keys);
    assert.equal(await lineEndedByEnter(page, yourName, callname), line);
    assert.equal(await page.evaluate(() => window.beeps), 0);
    assert.deepEqual(problems, []);
    await context.close();
  });
}

test('F1 at a typed line does nothing; Up and Alt+letter are refused with the bell', async () => {
  const {context, page} = await site.atNamePrompt({ready: watchKeys});
  await waitForAudio(page);
  await type(page, ['a', 'F1']);
  assert.equal(await lineEndedByEnter(page, yourName, callname), 'a');
  assert.equal(await page.evaluate(() => window.beeps), 0, 'F1 is ignored without a beep');
  await type(page, ['ArrowUp', 'Alt+KeyB']);
  assert.equal(await lineEndedByEnter(page, '   callname  : ', 'Press Enter?'), '');
  assert.equal(await page.evaluate(() => window.beeps), 2);
  assert.deepEqual(await page.evaluate(() => window.kept), ['KeyX', 'KeyA', 'F1', 'Enter', 'ArrowUp', 'KeyB', 'Enter']);
  await context.close();
});

for (const breakKey of ['Control+Pause', 'Control+KeyC']) {
  test(`${breakKey} in a typed line breaks the run; its report takes no key pressed before its delay is over`, async () => {
    const {context, page} = await site.atNamePrompt({ready: watchKeys});
    await type(page, ['a', 'b', 'Home', breakKey]);
    const report = 'Hit any key to return to system';
    await waitForDrawn(page, `   your name : ab*Break*\n${report}`);
    await page.clock.runFor(reportDelayMs - 1);
    await pressKey(page, 'x');
    await page.clock.runFor(1);
    await waitForText(page, report);  // read out: the report waits for its key
    assert.equal(await page.isVisible('#again'), false, 'the key pressed before the delay was over ended nothing');
    await pressKey(page, 'y');
    await waitForEnd(page);
    await context.close();
  });
}

test('Ctrl+Pause on a menu is dropped, Ctrl+C too; the keypad\'s digits answer it', async () => {
  const {context, page} = await site.atNamePrompt({ready: watchKeys});
  await type(page, ['Enter', 'Enter', 'Enter']);
  await waitForDrawn(page, '1.');
  const screensAtHome = await page.evaluate(() => window.zubaScreens.length);
  await type(page, ['Control+Pause', 'Control+KeyC', 'Alt+KeyA', 'F5']);
  await pressKey(page, {key: 'ArrowDown', code: 'Numpad2'});  // without Num Lock: Down, no menu key
  await pressKey(page, {key: '2', code: 'Numpad2'});
  await waitForDrawn(page, 'GAME OVER');
  assert.equal(await page.evaluate(() => window.zubaScreens.length), screensAtHome + 1,
               'from home straight to the game over');
  assert.equal(await page.evaluate(() => window.beeps), 0);
  await context.close();
});

test('keys the browser keeps are left to it', async () => {
  const {context, page} = await site.atNamePrompt({ready: watchKeys});
  await type(page, ['Meta+KeyA', 'Shift', 'Control+Tab']);
  await lineEndedByEnter(page, yourName, callname);
  assert.deepEqual(await page.evaluate(() => window.kept), ['KeyX', 'Enter']);
  await context.close();
});

test('the mute switch silences the bell', async () => {
  const {context, page} = await site.atNamePrompt({ready: watchKeys});
  await waitForAudio(page);
  await page.check('#mute');
  await type(page, ['ArrowUp', 'ArrowDown']);
  await lineEndedByEnter(page, yourName, callname);
  assert.equal(await page.evaluate(() => window.beeps), 0);
  await page.uncheck('#mute');
  await type(page, ['ArrowUp']);
  await lineEndedByEnter(page, '   callname  : ', 'Press Enter?');
  assert.equal(await page.evaluate(() => window.beeps), 1);
  await context.close();
});
