// The first picture: before the game's wasm runs, the page shows the
// game's title as the game draws it, at every window people use, pixel for
// pixel, in the place where the game then draws it.
import assert from 'node:assert/strict';
import {test, siteForTests} from './harness.mjs';
import {pageHooks} from './page_hooks.mjs';
import {windows} from './windows.mjs';
import {decodePng} from './png.mjs';

const site = siteForTests();

// Keeps every place the canvas was given (its style), from the first on. Run in the page.
function watchCanvasPlaces() {
  window.canvasPlaces = [];
  new MutationObserver(() => {
    const canvas = document.getElementById('screen');
    if (canvas) window.canvasPlaces.push(canvas.getAttribute('style'));
  }).observe(document, {subtree: true, attributes: true, attributeFilter: ['style']});
}

// Holds the game's wasm once it has come, until window.zubaReleaseGame():
// the page has laid itself out and loaded whole, with its first picture and
// nothing of the game's own drawing. `zubaGameHeld` says the wasm is held.
// Run in the page.
function holdTheGame() {
  const compile = {streaming: WebAssembly.instantiateStreaming, whole: WebAssembly.instantiate};
  const released = new Promise(release => { window.zubaReleaseGame = release; });
  const held = (how, args) => {
    window.zubaGameHeld = true;
    return released.then(() => how.apply(WebAssembly, args));
  };
  WebAssembly.instantiateStreaming = (...args) => held(compile.streaming, args);
  WebAssembly.instantiate = (...args) => held(compile.whole, args);
}

// WebKitGTK's screenshot is of the view as last painted, which can still be
// what stood before (a loaded machine paints late): two frames on, what the
// page has drawn has been painted.
async function screenshotPainted(page) {
  await page.evaluate(() => new Promise(painted => requestAnimationFrame(() => requestAnimationFrame(painted))));
  return page.screenshot();
}

for (const {name, ...options} of windows) {
  test(`at ${name}${options.isMobile ? ' (a phone)' : ''} the page shows the game's first frame before the game has come`, async () => {
    const context = await site.browser().newContext(options);
    const page = await context.newPage();
    await page.addInitScript(pageHooks);
    await page.addInitScript(watchCanvasPlaces);
    await page.addInitScript(holdTheGame);
    await page.goto(site.origin() + '/');
    await page.waitForFunction(() => window.zubaGameHeld);
    const before = decodePng(await screenshotPainted(page));
    assert.equal(await page.evaluate(() => window.zubaScreens.length), 0, 'the game has drawn nothing yet');
    await page.evaluate(() => window.zubaReleaseGame());
    await page.waitForFunction(() => window.zubaScreens.length > 0);
    const drawn = decodePng(await screenshotPainted(page));
    const blue = [];
    for (let y = 0; y < drawn.height; ++y)
      for (let x = 0; x < drawn.width; ++x) {
        assert.equal(before.at(x, y), drawn.at(x, y), `pixel ${x},${y}`);
        if (drawn.at(x, y) === '0000aa') blue.push(x);
      }
    // A phone held upright shows the ask to turn it over the screen, the game's page as it is.
    assert.ok(options.isMobile && options.viewport.height > options.viewport.width || blue.length > 500,
              `${blue.length} of the title's blue pixels`);
    const places = await page.evaluate(() => new Set(window.canvasPlaces).size);
    assert.equal(places, 1, 'the first picture stands where the game draws');
    await context.close();
  });
}
