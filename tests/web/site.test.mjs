// The site as any static host serves it: it loads and plays without special
// headers, fetches nothing from anywhere else, logs no error, keeps nothing,
// speaks to screen readers, and after the end offers a new run.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {existsSync} from 'node:fs';
import {join} from 'node:path';
import {siteForTests, pressKey, waitForEnd, waitForText, siteDir} from './harness.mjs';

const site = siteForTests('site');

test('the site holds the page, the game, the font and the licences', () => {
  for (const file of ['index.html', 'style.css', 'zuba.js', 'zuba.wasm', 'Px_IBM_VGA9.ttf', 'FONT-LICENSE', 'LICENSE'])
    assert.ok(existsSync(join(siteDir, file)), file);
});

test('the page loads from a plain static server, asks for nothing else and keeps nothing', async () => {
  const requests = [];
  const {context, page, problems} = await site.open({});
  page.on('request', request => requests.push(request.url()));
  assert.equal(await page.title(), 'ZUBA');
  assert.equal(await page.getAttribute('html', 'lang'), 'fi');
  assert.equal(await page.getAttribute('section', 'lang'), 'en');
  assert.match(await page.textContent('section'), /CC BY-SA 4\.0/);
  assert.match(await page.textContent('section'), /Ctrl\+W, Ctrl\+T and Ctrl\+N/);
  await waitForText(page, 'This is ZUBA VERSION 1.0');
  assert.equal(await page.getAttribute('#screen-text', 'aria-live'), 'polite');
  await pressKey(page, 'x');
  await waitForText(page, 'your name :');
  assert.deepEqual(await context.cookies(), []);
  assert.deepEqual(await page.evaluate(() => [document.cookie, localStorage.length, sessionStorage.length]), ['', 0, 0]);
  assert.deepEqual(requests, [], 'nothing is fetched while the game plays');
  assert.deepEqual(problems, []);
  await context.close();
});

test('the end leaves the last screen with a link that plays again', async () => {
  const {context, page, problems} = await site.open();
  for (const key of ['x', 'Enter', 'Enter', 'Enter', '2', 'x', 'e']) await pressKey(page, key);
  await waitForEnd(page);
  await waitForText(page, 'SOLOOOOOONGGG');
  await pressKey(page, 'k');  // the run is over: keys do nothing
  await page.waitForTimeout(100);
  await waitForText(page, 'SOLOOOOOONGGG');
  await page.click('#again a');
  await waitForText(page, 'This is ZUBA VERSION 1.0');
  assert.equal(await page.isVisible('#again'), false);
  assert.deepEqual(problems, []);
  await context.close();
});
