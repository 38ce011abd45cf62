// What a screen reader is given: each new screen once, at the game's wait
// for a key, in one live region; the typed line as it stands after its
// editing keys, in another, once a burst of keys is over. A log of every
// change to the live regions shows what was announced and how often; the
// page's accessibility tree shows what a reader finds there.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {siteForTests, pressKey, waitForDrawn, waitForText, waitForEnd, reportDelayMs} from './harness.mjs';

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
  assert.equal(await page.locator('main').ariaSnapshot().then(tree => tree.split('\n').slice(0, 4).join('\n')),
               '- main:\n  - heading "ZUBA" [level=1]\n  - textbox "Typed line"\n' +
               '  - text: "your name : abc*Break* Hit any key to return to system"');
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
