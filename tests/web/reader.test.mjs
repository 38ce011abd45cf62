// What a screen reader is given: each new screen once, at the game's wait
// for a key, in one live region; the typed line as it stands after its
// editing keys, in another, once a burst of keys is over. A log of every
// change to the live regions shows what was announced and how often; the
// page's accessibility tree shows what a reader finds there.
import assert from 'node:assert/strict';
import {test, siteForTests, pressKey, waitForDrawn, waitForText, waitForEnd, reportDelayMs} from './harness.mjs';

const site = siteForTests();
// Long enough for the typed line's reading to follow a burst of keys.
const afterBurstMs = 1000;

// Logs the text of a live region each time it changes, with the region's id.
function logLiveRegions() {
  window.announced = [];
  new MutationObserver(changes => {
    const regions = new Set(changes.map(change => (change.target.nodeType === Node.ELEMENT_NODE ? change.target
                                                                                                : change.target.parentElement)
                                                         .closest('[aria-live]')).filter(Boolean));
    for (const region of regions) window.announced.push({region: region.id, text: region.textContent});
  }).observe(document, {childList: true, characterData: true, subtree: true});
}

async function announced(page) {
  return page.evaluate(() => window.announced.splice(0));
}

async function type(page, keys) {
  for (const key of keys) await pressKey(page, key);
}

test('every new screen is read out once, at its wait for a key', async () => {
  const {context, page} = await site.open({init: logLiveRegions});
  // Each screen's wait, with a line of it, and the keys that lead on from it.
  const waits = [
    {shows: 'This is ZUBA VERSION 1.0', keys: ['x']},
    {shows: 'your name :', keys: ['Z', 'u', 'b', 'a', 'Enter']},
    {shows: 'callname  :', keys: ['Z', 'Enter']},
    {shows: 'Press Enter?', keys: ['Enter']},
    {shows: 'You are at home.', keys: ['2']},
    {shows: 'GAME OVER', keys: ['x']},
    {shows: 'Haluatko jatkaa', keys: ['K', 'E', 'e']},
    {shows: 'SOLOOOOOONGGG', keys: []},
  ];
  for (const {shows, keys} of waits) {
    await waitForText(page, shows);
    await type(page, keys);
  }
  await waitForEnd(page);
  const screens = (await announced(page)).filter(change => change.region === 'screen-text').map(change => change.text);
  assert.equal(screens.length, waits.length, screens.join('\n----\n'));
  waits.forEach(({shows}, i) => assert.ok(screens[i].includes(shows), `screen ${i}: ${screens[i]}`));
  await context.close();
});

test('the typed line is read as it stands after a burst of keys; the break\'s report at its wait', async () => {
  const {context, page} = await site.open({init: logLiveRegions});
  await pressKey(page, 'x');
  await waitForText(page, 'your name :');
  await announced(page);

  await type(page, ['a', 'b', 'c']);
  await waitForDrawn(page, 'your name : abc');
  assert.deepEqual(await announced(page), [], 'nothing read while the keys come');
  await page.clock.runFor(afterBurstMs);
  assert.deepEqual(await announced(page), [{region: 'line-text', text: 'your name : abc\nCursor at the end.'}]);

  await pressKey(page, 'Home');
  await page.waitForFunction(() => window.zubaDrawn().cursor[2] === 16);
  await page.clock.runFor(afterBurstMs);
  assert.deepEqual(await announced(page), [{region: 'line-text', text: 'your name : abc\nCursor on a, 1 of 3.'}]);

  await pressKey(page, 'Control+KeyC');
  await waitForDrawn(page, 'Hit any key to return to system');
  await page.clock.runFor(reportDelayMs);  // the game's rule: the report waits before it takes a key
  await waitForText(page, 'Hit any key to return to system');
  assert.deepEqual(await announced(page), [
    {region: 'line-text', text: ''},
    {region: 'screen-text', text: '\n\n   your name : abc*Break*\nHit any key to return to system'},
  ]);
  assert.equal(await page.locator('#screen-text').ariaSnapshot(),
               '- text: "your name : abc*Break* Hit any key to return to system"');
  assert.equal(await page.locator('#line-text').ariaSnapshot(), '');
  assert.equal(await page.locator('main').ariaSnapshot().then(tree => tree.split('\n').slice(0, 5).join('\n')),
               '- main:\n  - heading "ZUBA" [level=1]\n' +
               '  - text: "your name : abc*Break* Hit any key to return to system"\n  - status\n' +
               '  - application "The game"', 'no typing field on a desktop, where it is never used');
  await context.close();
});

test('a prompt is read with its screen, and its line only once a key has changed it', async () => {
  const {context, page} = await site.open({init: logLiveRegions});
  await type(page, ['x']);
  await waitForText(page, 'your name :');
  await type(page, ['Enter']);
  await waitForText(page, 'callname  :');
  await type(page, ['Enter']);
  await waitForText(page, 'Press Enter?');
  await page.clock.runFor(afterBurstMs);
  const heard = (await announced(page)).map(change => change.region);
  assert.deepEqual(heard.filter(region => region === 'line-text'), [], 'no line read at "Press Enter?"');
  await type(page, ['Home']);  // a key that changes nothing
  await page.clock.runFor(afterBurstMs);
  assert.deepEqual(await announced(page), []);
  await type(page, ['a']);
  await waitForDrawn(page, 'Press Enter? a');
  await page.clock.runFor(afterBurstMs);
  assert.deepEqual(await announced(page), [{region: 'line-text', text: 'Press Enter? a\nCursor at the end.'}]);
  await context.close();
});

test('on a phone the screen\'s text comes first, then the keys, a group of their own', async () => {
  const phone = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
  const {context, page} = await site.open(phone);
  const tree = await page.locator('main').ariaSnapshot();
  const at = text => tree.indexOf(text);
  assert.ok(at('- text: This is ZUBA') > 0 && at('- text: This is ZUBA') < at('- group "Keys"'), tree);
  assert.ok(at('textbox "Typed line"') > 0, 'the typing field, which a phone\'s keyboard types into');
  await context.close();
});

test('F6 leaves the game for the page\'s controls, where Tab is the browser\'s; Shift+Tab goes back', async () => {
  const {context, page} = await site.open();
  await type(page, ['x']);
  await waitForDrawn(page, 'your name :');
  await type(page, ['a', 'Tab', 'b']);
  await waitForDrawn(page, 'your name : a       b');  // Tab is the game's: blanks to the next stop of eight
  const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.textContent);
  await type(page, ['F6']);
  assert.equal(await focused(), 'mute');
  await type(page, ['Space']);
  assert.equal(await page.isChecked('#mute'), true, 'the control takes its own key');
  await type(page, ['Tab']);
  assert.equal(await focused(), 'LICENSE');
  await type(page, ['c', 'Shift+Tab', 'Shift+Tab']);
  assert.equal(await focused(), 'room', 'back in the game');
  await type(page, ['d']);
  await waitForDrawn(page, 'your name : a       bd');  // the c typed on a link went nowhere
  await page.click('#mute');
  assert.equal(await focused(), 'room', 'a click on a control gives the keys back to the game');
  await type(page, ['e']);
  await waitForDrawn(page, 'your name : a       bde');
  await context.close();
});

test('the end gives the focus to the control to play again, and says the game has ended', async () => {
  const {context, page} = await site.open({init: logLiveRegions});
  for (const key of ['x', 'Enter', 'Enter', 'Enter', '2', 'x', 'e']) await pressKey(page, key);
  await waitForEnd(page);
  assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Play again');
  assert.deepEqual((await announced(page)).filter(change => change.region === 'status'),
                   [{region: 'status', text: 'The game has ended.'}]);
  await type(page, ['Tab']);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'mute', 'the next stop is a control in view');
  await context.close();
});

test('a long burst is read once, and the whole screen never again while a line is typed', async () => {
  const {context, page} = await site.open({init: logLiveRegions});
  await pressKey(page, 'x');
  await waitForText(page, 'your name :');
  await announced(page);
  const keys = ['M', 'a', 't', 't', 'i', 'Backspace', 'ArrowLeft', 'ArrowLeft', 'Insert', 'x', 'End', 'Control+ArrowLeft'];
  await type(page, keys);
  await waitForDrawn(page, 'your name : Maxtt');
  await page.waitForFunction(() => window.zubaDrawn().cursor[2] === 16);  // the last key's effect
  await page.clock.runFor(afterBurstMs);
  assert.deepEqual(await announced(page), [{region: 'line-text', text: 'your name : Maxtt\nCursor on M, 1 of 5.'}]);
  await context.close();
});
