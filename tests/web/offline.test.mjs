// The site as an app: a first visit keeps every file of its build, so that
// the game then plays with no network, from any folder of a host; a new
// build's visit gets only the new build's files; the page still plays
// where service workers are unavailable; and the home screen finds a
// manifest and icons that decode.
import assert from 'node:assert/strict';
import {cpSync, mkdtempSync, appendFileSync, readFileSync, rmSync, existsSync} from 'node:fs';
import {createServer} from 'node:http';
import {execFileSync} from 'node:child_process';
import {tmpdir} from 'node:os';
import {join, dirname, extname} from 'node:path';
import {fileURLToPath} from 'node:url';
import {test, serveSite, launchBrowser, openGame, waitForText, siteDir} from './harness.mjs';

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

// A browser, or the site served and a browser, for one test, closed however
// it ends: a test ended where an engine cannot go on would otherwise leave
// the server listening, and the file's process would never exit.
async function withBrowser(run) {
  const browser = await launchBrowser();
  try {
    await run(browser);
  } finally {
    await browser.close();
  }
}

async function withSiteAndBrowser(siteOptions, run) {
  const site = await serveSite(siteOptions);
  try {
    await withBrowser(browser => run(site, browser));
  } finally {
    site.server.close();
  }
}

for (const folder of ['/', '/zuba/']) {
  test(`after a first visit the game plays offline, from the site at ${folder}`, async () => {
    await withSiteAndBrowser({folder, headers: noStore}, async (site, browser) => {
      const {context, page, problems} = await openGame(browser, site.origin, {path: folder});
      await playsToTheNamePrompt(page);
      await keptForOffline(page);
      site.goOffline();
      await page.reload();
      await playsToTheNamePrompt(page);
      assert.deepEqual(problems, []);
      await context.close();
    });
  });
}

// A second build of the same site: its script and its wasm changed (a
// custom section, which the wasm's reader skips), and the build's own last
// step (site.cmake) writing the page's parts in and marking the copy with
// its new version.
const parts = join(siteDir, '../web/page');
const secondBuildMark = 'the second build';
function secondBuild() {
  const dir = mkdtempSync(join(tmpdir(), 'zuba-second-build-'));
  cpSync(siteDir, join(dir, 'site'), {recursive: true});
  cpSync(parts, join(dir, 'parts'), {recursive: true});
  appendFileSync(join(dir, 'parts/game.js'), `// ${secondBuildMark}\n`);
  const name = Buffer.from('zuba');
  const content = Buffer.concat([Buffer.from([name.length]), name, Buffer.from(secondBuildMark)]);
  appendFileSync(join(dir, 'site/zuba.wasm'), Buffer.concat([Buffer.from([0, content.length]), content]));
  execFileSync('cmake', [`-DSOURCE=${webSource}`, `-DSITE=${join(dir, 'site')}`, `-DPARTS=${join(dir, 'parts')}`, '-P',
                         join(webSource, 'site.cmake')]);
  return {dir, site: join(dir, 'site')};
}

const versionOf = html => html.match(/zuba\.wasm\?v=([0-9a-f]{12})/)[1];

// Which build the page plays: its script's and its wasm's, each the second
// build's or not.
async function buildsPlayed(page, mark) {
  return page.evaluate(async mark => {
    const script = document.querySelector('script[type=module]').textContent.includes(mark);
    const wasmUrl = document.querySelector('link[rel=preload][as=fetch]').href;
    const wasm = new TextDecoder().decode(await (await fetch(wasmUrl)).arrayBuffer()).includes(mark);
    return {script, wasm};
  }, mark);
}

// The state a new worker, looked for now, ends its install in: 'redundant'
// where it failed, 'activated' where it kept its build. The worker is the
// one the look found, at its updatefound or as the registration's
// installing worker once the look is over: Firefox's update() resolves
// once the install is over, WebKit's may resolve before the event. A look
// asked for while one is under way (a navigation starts one) joins it and
// finds no worker of its own, unless that one activated: then the page
// looks again.
async function newWorkerEnds(page) {
  return page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    const activeBefore = registration.active;
    let found = null;
    registration.addEventListener('updatefound', () => { found ??= registration.installing; });
    for (let look = 0; !found; ++look) {
      if (look === 10) return 'no new worker';
      await registration.update();
      found ??= registration.installing ?? (registration.active !== activeBefore ? registration.active : null);
    }
    const ended = () => found.state === 'redundant' || found.state === 'activated';
    if (ended()) return found.state;
    return new Promise(done => found.addEventListener('statechange', () => { if (ended()) done(found.state); }));
  });
}

// Waits until the site's caches are the one of `build`: its new worker has
// dropped the others once it kept its build whole.
async function cacheHoldsOnly(page, build) {
  const deadline = Date.now() + 30000;
  for (;;) {
    const names = await page.evaluate(() => caches.keys());
    if (names.length === 1 && names[0].endsWith(' ' + build)) return;
    assert.ok(Date.now() < deadline, `the caches: ${names.join(', ')}`);
  }
}

test('a new build plays whole from the visit after its worker kept it, and its cache replaces the old one whole', async () => {
  const second = secondBuild();
  try {
    await withSiteAndBrowser({}, async (site, browser) => {
      const {context, page, problems} = await openGame(browser, site.origin);
      await playsToTheNamePrompt(page);
      await keptForOffline(page);
      const next = versionOf(readFileSync(join(second.site, 'index.html'), 'utf8'));
      assert.notEqual(versionOf(readFileSync(join(siteDir, 'index.html'), 'utf8')), next);
      site.serve(second.site);
      await page.reload();
      await playsToTheNamePrompt(page);
      assert.deepEqual(await buildsPlayed(page, secondBuildMark), {script: false, wasm: false});
      assert.equal(await newWorkerEnds(page), 'activated');
      await cacheHoldsOnly(page, next);
      const asked = [];
      page.on('request', request => asked.push(request.url()));
      await page.reload();
      await playsToTheNamePrompt(page);
      const wasm = asked.find(name => name.includes('/zuba.wasm?'));
      assert.ok(wasm && wasm.endsWith(`?v=${next}`), `the wasm of the second build: ${wasm}`);
      assert.deepEqual(await buildsPlayed(page, secondBuildMark), {script: true, wasm: true});
      assert.deepEqual(problems, []);
      await context.close();
    });
  } finally {
    rmSync(second.dir, {recursive: true, force: true});
  }
});

// A careless host: it answers by the path alone, the query (?v=) dropped,
// and holds the new build's page and worker with the old build's wasm, as
// an upload in name order leaves it, or a cache that keeps the wasm by its
// name alone. `complete()` finishes the upload.
async function carelessHost(oldSite, newSite) {
  const late = new Set(['zuba.wasm']);
  const server = createServer((request, response) => {
    const name = new URL(request.url, 'http://x').pathname.slice(1) || 'index.html';
    const file = join(late.has(name) ? oldSite : newSite, name);
    if (!existsSync(file)) {
      response.writeHead(404);
      return response.end();
    }
    response.writeHead(200, {'content-type': types[extname(name)] || 'text/plain; charset=utf-8'});
    response.end(readFileSync(file));
  });
  await new Promise(ready => server.listen(0, '127.0.0.1', ready));
  return {server, origin: `http://127.0.0.1:${server.address().port}`, complete: () => late.clear()};
}
const types = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
               '.png': 'image/png', '.webmanifest': 'application/manifest+json'};

test('a host that serves the old wasm under the new build\'s name: the old build plays whole until the new one is there whole', async () => {
  const second = secondBuild();
  const oldSite = mkdtempSync(join(tmpdir(), 'zuba-old-build-'));
  cpSync(siteDir, oldSite, {recursive: true});
  const host = await carelessHost(oldSite, oldSite);
  try {
    await withBrowser(async browser => {
      const {context, page} = await openGame(browser, host.origin);
      await playsToTheNamePrompt(page);
      await keptForOffline(page);
      const first = versionOf(readFileSync(join(siteDir, 'index.html'), 'utf8'));
      const next = versionOf(readFileSync(join(second.site, 'index.html'), 'utf8'));
      cpSync(second.site, oldSite, {recursive: true, filter: source => !source.endsWith('zuba.wasm')});
      // The first build's site, now with the second build's page and worker over it: the wasm stays the first's.
      await page.reload();
      await playsToTheNamePrompt(page);
      assert.deepEqual(await buildsPlayed(page, secondBuildMark), {script: false, wasm: false});
      assert.equal(await newWorkerEnds(page), 'redundant');
      assert.deepEqual(await page.evaluate(() => caches.keys()), [`zuba ${host.origin}/ ${first}`]);
      await page.reload();
      await playsToTheNamePrompt(page);
      assert.deepEqual(await buildsPlayed(page, secondBuildMark), {script: false, wasm: false});
      cpSync(join(second.site, 'zuba.wasm'), join(oldSite, 'zuba.wasm'));
      host.complete();
      assert.equal(await newWorkerEnds(page), 'activated');
      await cacheHoldsOnly(page, next);
      await page.reload();
      await playsToTheNamePrompt(page);
      assert.deepEqual(await buildsPlayed(page, secondBuildMark), {script: true, wasm: true});
      await context.close();
    });
  } finally {
    host.server.close();
    rmSync(second.dir, {recursive: true, force: true});
    rmSync(oldSite, {recursive: true, force: true});
  }
});

test('a first visit while the host still has the old wasm: the player is told to reload, and then the new build plays', async () => {
  const second = secondBuild();
  const host = await carelessHost(siteDir, second.site);
  try {
    await withBrowser(async browser => {
      const {context, page, problems} = await openGame(browser, host.origin);
      const notice = page.locator('#cannot-play');
      await notice.waitFor();
      assert.match(await notice.textContent(), /the site is being updated/);
      assert.equal(await page.evaluate(() => navigator.serviceWorker.getRegistration()), undefined,
                   'no worker, which would keep the build, before the game runs');
      host.complete();
      await page.click('#cannot-play a');
      await playsToTheNamePrompt(page);
      assert.deepEqual(await buildsPlayed(page, secondBuildMark), {script: true, wasm: true});
      assert.deepEqual(problems.filter(problem => !/integrity|SRI/.test(problem)), [], 'only the wasm refused by its hash');
      await context.close();
    });
  } finally {
    host.server.close();
    rmSync(second.dir, {recursive: true, force: true});
  }
});

for (const licence of ['LICENSE', 'FONT-LICENSE']) {
  test(`offline, the page's link to ${licence} shows the licence`, async () => {
    await withSiteAndBrowser({}, async (site, browser) => {
      const {context, page} = await openGame(browser, site.origin);
      await playsToTheNamePrompt(page);
      await keptForOffline(page);
      site.goOffline();
      await page.click(`a[href="${licence}"]`);
      await page.waitForURL(`**/${licence}`);
      assert.equal(await page.textContent('pre'), readFileSync(join(siteDir, licence), 'utf8'));
      await context.close();
    });
  });
}

// On a connection that brings nothing, the licence comes from the kept copy
// once the worker has waited about 3 s for the network, not never.
test('on a connection that brings nothing, the page\'s link to LICENSE shows the kept licence after a while', async () => {
  const site = await serveSite();
  try {
    await withBrowser(async browser => {
      const {context, page} = await openGame(browser, site.origin);
      await playsToTheNamePrompt(page);
      await keptForOffline(page);
      site.stall();
      await page.click('a[href="LICENSE"]');
      await page.waitForURL('**/LICENSE');
      assert.equal(await page.textContent('pre'), readFileSync(join(siteDir, 'LICENSE'), 'utf8'));
      await context.close();
    });
  } finally {
    site.goOffline();
    site.server.close();
  }
});

test('where service workers are unavailable the page plays as it is', async () => {
  await withSiteAndBrowser({}, async (site, browser) => {
    const {context, page, problems} = await openGame(browser, site.origin, {serviceWorkers: 'block'});
    await playsToTheNamePrompt(page);
    assert.equal(await page.evaluate(() => navigator.serviceWorker.controller), null);
    assert.deepEqual(problems, []);
    await context.close();
  });
});

test('the home screen finds a manifest, its icons as PNGs of their sizes, a touch icon and a theme colour', async () => {
  await withSiteAndBrowser({}, async (site, browser) => {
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
});
