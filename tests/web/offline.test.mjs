// The site as an app: a first visit keeps every file of its build, so that
// the game then plays with no network, from any folder of a host; a new
// build's visit gets only the new build's files; the page still plays
// where service workers are unavailable; and the home screen finds a
// manifest and icons that decode.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {cpSync, mkdtempSync, appendFileSync, readFileSync, rmSync} from 'node:fs';
import {execFileSync} from 'node:child_process';
import {tmpdir} from 'node:os';
import {join, dirname} from 'node:path';
import {fileURLToPath} from 'node:url';
import {serveSite, launchBrowser, openGame, waitForText, siteDir} from './harness.mjs';

const webSource = join(dirname(fileURLToPath(import.meta.url)), '../../web');
const noStore = {'cache-control': 'no-store'};

// Waits until the page's service worker has cached the build and serves the page.
async function keptForOffline(page) {
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, {timeout: 30000});
}

async function playsToTheNamePrompt(page) {
  await waitForText(page, 'Press any key');
  await page.keyboard.press('x');
  await waitForText(page, 'your name :');
}

async function withBrowser(run) {
  const browser = await launchBrowser();
  try {
    await run(browser);
  } finally {
    await browser.close();
  }
}

for (const folder of ['/', '/zuba/']) {
  test(`after a first visit the game plays offline, from the site at ${folder}`, async () => {
    const site = await serveSite({folder, headers: noStore});
    await withBrowser(async browser => {
      const {context, page, problems} = await openGame(browser, site.origin, {path: folder});
      await playsToTheNamePrompt(page);
      await keptForOffline(page);
      site.goOffline();
      await page.reload();
      await playsToTheNamePrompt(page);
      assert.deepEqual(problems, []);
      await context.close();
    });
    site.server.close();
  });
}

// A second build of the same site: its script changed, and the build's
// own last step (site.cmake) marks the copy with its new version.
function secondBuild() {
  const dir = mkdtempSync(join(tmpdir(), 'zuba-second-build-'));
  cpSync(siteDir, dir, {recursive: true});
  appendFileSync(join(dir, 'zuba.js'), '\n// the second build\n');
  execFileSync('cmake', [`-DSOURCE=${webSource}`, `-DSITE=${dir}`, '-P', join(webSource, 'site.cmake')]);
  return dir;
}

const versionOf = html => html.match(/zuba\.js\?v=([0-9a-f]{12})/)[1];

test('a new build\'s visit gets only the new build\'s files, and its cache replaces the old one whole', async () => {
  const second = secondBuild();
  const site = await serveSite();
  try {
    await withBrowser(async browser => {
      const {context, page, problems} = await openGame(browser, site.origin);
      await playsToTheNamePrompt(page);
      await keptForOffline(page);
      const first = versionOf(readFileSync(join(siteDir, 'index.html'), 'utf8'));
      const next = versionOf(readFileSync(join(second, 'index.html'), 'utf8'));
      assert.notEqual(first, next);
      site.serve(second);
      const asked = [];
      page.on('request', request => asked.push(request.url()));
      await page.reload();
      await playsToTheNamePrompt(page);
      for (const file of ['zuba.js', 'zuba.wasm', 'style.css']) {
        const url = asked.find(name => name.includes(`/${file}?`));
        assert.ok(url && url.endsWith(`?v=${next}`), `${file} of the second build: ${url}`);
      }
      assert.equal(await page.evaluate(() => fetch(document.querySelector('script').src).then(r => r.text())
                                             .then(text => text.endsWith('// the second build\n'))), true);
      await page.waitForFunction(next => caches.keys().then(names => names.length === 1 && names[0].endsWith(' ' + next)),
                                 next, {timeout: 30000, polling: 100});
      assert.deepEqual(problems, []);
      await context.close();
    });
  } finally {
    site.server.close();
    rmSync(second, {recursive: true, force: true});
  }
});

test('where service workers are unavailable the page plays as it is', async () => {
  const site = await serveSite();
  await withBrowser(async browser => {
    const {context, page, problems} = await openGame(browser, site.origin, {serviceWorkers: 'block'});
    await playsToTheNamePrompt(page);
    assert.equal(await page.evaluate(() => navigator.serviceWorker.controller), null);
    assert.deepEqual(problems, []);
    await context.close();
  });
  site.server.close();
});

test('the home screen finds a manifest, its icons as PNGs of their sizes, a touch icon and a theme colour', async () => {
  const site = await serveSite();
  await withBrowser(async browser => {
    const {context, page, problems} = await openGame(browser, site.origin);
    const links = await page.evaluate(() => ({
      manifest: document.querySelector('link[rel=manifest]').href,
      touchIcon: document.querySelector('link[rel=apple-touch-icon]').href,
      theme: document.querySelector('meta[name=theme-color]').content,
    }));
    assert.equal(links.theme, '#000000');
    const manifest = JSON.parse(await (await fetch(links.manifest)).text());
    assert.equal(manifest.name, 'ZUBA');
    assert.equal(manifest.short_name, 'ZUBA');
    assert.equal(new URL(manifest.start_url, links.manifest).href, site.origin + '/');
    assert.ok(['standalone', 'fullscreen'].includes(manifest.display));
    assert.equal(manifest.theme_color, '#000000');
    assert.equal(manifest.background_color, '#000000');
    const icons = [...manifest.icons.map(icon => ({url: new URL(icon.src, links.manifest).href, sizes: icon.sizes})),
                   {url: links.touchIcon, sizes: '180x180'}];
    assert.deepEqual(manifest.icons.map(icon => `${icon.sizes} ${icon.purpose}`),
                     ['192x192 any', '512x512 any', '192x192 maskable', '512x512 maskable']);
    for (const {url, sizes} of icons) {
      const decoded = await page.evaluate(async url => {
        const bitmap = await createImageBitmap(await (await fetch(url)).blob());
        return `${bitmap.width}x${bitmap.height}`;
      }, url);
      assert.equal(decoded, sizes, url);
    }
    assert.deepEqual(problems, []);
    await context.close();
  });
  site.server.close();
});
