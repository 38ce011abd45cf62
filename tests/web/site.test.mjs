// The site as any static host serves it: it loads and plays without special
// headers, fetches nothing from anywhere else, logs no error, keeps nothing,
// leaves the window's names alone, speaks to screen readers, and after the
// end offers a new run.
import assert from 'node:assert/strict';
import {readdirSync} from 'node:fs';
import {test, siteForTests, pressKey, waitForEnd, waitForText, waitForDrawn, drawnText, siteDir, closingFrameMs, closingFrames}
  from './harness.mjs';

const site = siteForTests();

test('the site holds the page, the game, its offline worker, manifest and icons, the licences, and nothing the tests use', () => {
  assert.deepEqual(readdirSync(siteDir).sort(),
                   ['FONT-LICENSE', 'LICENSE', 'apple-touch-icon.png', 'icon-192.png', 'icon-512.png', 'index.html',
                    'manifest.webmanifest', 'sw.js', 'zuba.wasm']);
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

test('the page as it ships adds at most three names to window, counted against a blank page of the site', async () => {
  const {context, page, problems} = await site.openAsShipped();
  await waitForText(page, 'This is ZUBA VERSION 1.0');
  // The blank page: an empty frame of the site's own origin.
  const added = await page.evaluate(() => {
    const names = Object.getOwnPropertyNames(window);
    const frame = document.body.appendChild(document.createElement('iframe'));
    const blank = new Set(Object.getOwnPropertyNames(frame.contentWindow));
    frame.remove();
    return names.filter(name => !blank.has(name));
  });
  assert.ok(added.length <= 3, `${added.length} names added: ${added.join(' ')}`);
  assert.deepEqual(problems, []);
  await context.close();
});

test('the end leaves the last screen with a link that plays again', async () => {
  const {context, page, problems} = await site.open();
  for (const key of ['x', 'Enter', 'Enter', 'Enter', '2', 'x', 'e']) await pressKey(page, key);
  await waitForEnd(page);
  await waitForText(page, 'SOLOOOOOONGGG');
  // The run is over: a key is left to the browser, and the screen stays.
  await page.evaluate(() => {
    window.keysAfterEnd = [];
    window.addEventListener('keydown', event => window.keysAfterEnd.push(event.defaultPrevented));
  });
  await pressKey(page, 'k');
  await page.waitForFunction(() => window.keysAfterEnd.length === 1);
  assert.deepEqual(await page.evaluate(() => window.keysAfterEnd), [false]);
  assert.match(await page.textContent('#screen-text'), /SOLOOOOOONGGG/);
  await page.click('#again a');
  await waitForText(page, 'This is ZUBA VERSION 1.0');
  assert.equal(await page.isVisible('#again'), false);
  assert.deepEqual(problems, []);
  await context.close();
});

test('the closing sequence types its postscript a character every 70 ms of the page\'s clock', async () => {
  const {context, page, problems} = await site.open();
  for (const key of ['x', 'Enter', 'Enter', 'Enter', '1', '2', '2', '5', '1', '2', '1', '1', 'x', '1', '1', '2', '1'])
    await pressKey(page, key);
  await waitForDrawn(page, 'THE END.');
  // Frame k shows the first k + 3 characters on row 9; a blank added shows no change.
  const postscript = '   PS. Pelaa tätä uudestaan.';
  const frame = k => postscript.slice(0, k + 3).trimEnd();
  const row9 = async () => (await drawnText(page)).split('\n')[8];
  const ended = () => page.isVisible('#again');
  assert.equal(await row9(), frame(1));
  for (let k = 2; k <= closingFrames + 1; ++k) {
    await page.clock.runFor(closingFrameMs - 1);
    assert.equal(await row9(), frame(k - 1), `frame ${k - 1} still shows ${closingFrameMs - 1} ms on`);
    assert.equal(await ended(), false);
    await page.clock.runFor(1);
    if (k > closingFrames) break;
    await page.waitForFunction(text => window.zubaText().split('\n')[8] === text, frame(k));
  }
  await waitForEnd(page);
  assert.equal(await row9(), postscript);
  assert.deepEqual(problems, []);
  await context.close();
});
