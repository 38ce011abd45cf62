// The page on models of real phones (phone_models.mjs), each behaviour as
// documented: the keyboard that floats over the page, iOS's window resized
// as its address bar comes and goes, WebKit's audio policy and screen lock,
// Lockdown Mode, a page without JavaScript or without its wasm, pull to
// refresh and double-tap zoom, the home screen's app, and what a screen
// reader on a phone is told.
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {test, siteForTests, siteDir, waitForDrawn, waitForText, tap, keyboardOf, resizeTo} from './harness.mjs';
import {measureLayout} from './windows.mjs';
import {decodePng} from './png.mjs';
import {iosKeyboard, androidKeyboard, webkitAudio, lockdownMode, iphoneSideways, iphoneUpright, keyboardIs}
  from './phone_models.mjs';

const site = siteForTests();

// Where the typed line's row and the visual viewport stand, in CSS pixels of the window.
function typedLinePlace() {
  const screen = document.getElementById('screen').getBoundingClientRect();
  const row = window.zubaDrawn().cursor[1];
  const view = window.visualViewport;
  return {top: screen.top + (row - 1) * screen.height / 25, bottom: screen.top + row * screen.height / 25,
          viewTop: view.offsetTop, viewBottom: view.offsetTop + view.height};
}

async function assertTypedLineInView(page, when) {
  const place = await page.evaluate(typedLinePlace);
  assert.ok(place.top >= place.viewTop && place.bottom <= place.viewBottom, `${when}: ${JSON.stringify(place)}`);
}

async function assertWholeScreenInView(page, when) {
  const {screen, window} = await page.evaluate(measureLayout);
  assert.ok(screen.top >= 0 && screen.bottom <= window.height, `${when}: ${JSON.stringify(screen)}`);
}

// iOS gives a line of `inputmode="numeric"` its number pad, which has no
// Return key (Apple's UIKeyboardType.numberPad, a keypad for PIN entry;
// its missing Return is the well-known complaint of iPhone developers): at
// "Press Enter?" an iPhone's player puts the pad away (Safari's Done) and
// taps the page's own Enter, which must then be in view.
async function assertEnterKeyInView(page, when) {
  const {window} = await page.evaluate(measureLayout);
  const key = await page.locator('#touch-keys [data-key=Enter]').boundingBox();
  assert.ok(key && key.y >= 0 && key.y + key.height <= window.height && key.x >= 0 &&
            key.x + key.width <= window.width, `${when}: the Enter key at ${JSON.stringify(key)}`);
}

// From the name prompt to "Press Enter?" by taps, then unreadable answers
// typed by the keyboard until its prompt stands on the screen's last rows.
async function typedLineLowOnTheScreen(page) {
  for (const prompt of ['your name :', 'callname  :']) {
    await waitForDrawn(page, prompt);
    await tap(page, 'Enter');
  }
  await waitForDrawn(page, 'Press Enter?');
  const keyboard = await keyboardOf(page);
  const row = () => page.evaluate(() => window.zubaDrawn().cursor[1]);
  for (let was = await row(); was < 20; was = await row()) {
    await keyboard.insert('a');
    await tap(page, 'Enter');
    await page.waitForFunction(before => window.zubaDrawn().cursor[1] > before, was);
  }
}

// Logs the typing field's blurs and focuses in window.fieldFocus.
function logFieldFocus() {
  window.fieldFocus = [];
  const typing = document.getElementById('typing');
  for (const kind of ['blur', 'focus']) typing.addEventListener(kind, () => window.fieldFocus.push(kind));
}

const keyboards = [
  {flavour: 'Android\'s keyboard', model: androidKeyboard, tapRefocuses: ['blur', 'focus']},
  {flavour: 'iOS\'s keyboard, which scrolls the window itself,', model: iosKeyboard, tapRefocuses: ['focus']},
];

for (const {flavour, model, tapRefocuses} of keyboards) {
  test(`${flavour} over the visual viewport: the line in view, and the whole screen once it goes`, async () => {
    const {context, page, problems} = await site.open({...iphoneSideways, init: model});
    await tap(page, 'Enter');
    await waitForDrawn(page, 'your name :');
    await keyboardIs(page, true);  // the first focus at a typed line is inside the player's tap
    await typedLineLowOnTheScreen(page);
    await assertTypedLineInView(page, 'the keyboard up');

    await page.evaluate(() => window.zubaKeyboard.putAway());
    await keyboardIs(page, false);
    await assertWholeScreenInView(page, 'the keyboard put away');
    await assertEnterKeyInView(page, 'the keyboard put away');

    // A tap on the screen brings the keyboard back, the field blurred and
    // focused again where it kept the focus.
    await page.evaluate(logFieldFocus);
    await page.tap('#screen');
    await keyboardIs(page, true);
    assert.deepEqual(await page.evaluate(() => window.fieldFocus), tapRefocuses);
    await assertTypedLineInView(page, 'the keyboard back');

    await tap(page, 'Enter');
    await waitForDrawn(page, 'You are at home.');
    await keyboardIs(page, false);
    await assertWholeScreenInView(page, 'at home, the keyboard gone');
    assert.deepEqual(problems, []);
    await context.close();
  });
}

test('iOS brings up its keyboard for the first typed line, whose focus comes inside the player\'s tap', async () => {
  const {context, page} = await site.open({...iphoneUpright, init: iosKeyboard});
  await page.tap('#upright');
  await page.tap('#screen');
  await waitForDrawn(page, 'your name :');
  await keyboardIs(page, true);
  assert.equal(await page.evaluate(() => window.zubaKeyboard.shown), 1);
  await context.close();
});

// iOS's address bar collapses as the page scrolls down, and comes back as it
// scrolls up, each a window resize of its height alone.
const addressBar = 50;
for (const phone of [iphoneSideways, iphoneUpright]) {
  const {width, height} = phone.viewport;
  test(`scrolled to the notes at ${width}x${height}, the page stays there as iOS's address bar comes and goes`, async () => {
    const {context, page} = await site.open(phone);
    // As far down as the page still scrolls with the address bar gone.
    const notes = await page.evaluate(bar => {
      const top = document.getElementById('below').getBoundingClientRect().top;
      window.scrollTo(0, Math.min(top, document.scrollingElement.scrollHeight - window.innerHeight - bar));
      return window.scrollY;
    }, addressBar);
    assert.ok(notes > 0);
    const before = await page.evaluate(measureLayout);
    for (const size of [{width, height: height + addressBar}, {width, height}]) {
      await resizeTo(page, size);
      assert.equal(await page.evaluate(() => window.scrollY), notes, `at ${size.width}x${size.height}`);
    }
    assert.deepEqual((await page.evaluate(measureLayout)).screen, before.screen, 'the screen as it was');
    await resizeTo(page, {width: height, height: width});
    await assertWholeScreenInView(page, 'turned, the screen is laid out again');
    await context.close();
  });
}

// The phone's keyboard types a character the PC lacks: an input event, no gesture.
async function refusedByThePhonesKeyboard(page, beepsBefore) {
  await (await keyboardOf(page)).insert('€');
  await page.waitForFunction(() => document.getElementById('typing').value === '');  // the field left it out
  return (await page.evaluate(() => window.beeps)) - beepsBefore;
}

test('WebKit\'s audio policy: a beep of the phone\'s keyboard sounds, and again after a screen lock once the player taps', async () => {
  const {context, page, problems} = await site.atNamePrompt({...iphoneSideways, init: webkitAudio});
  assert.equal(await refusedByThePhonesKeyboard(page, 0), 1, 'the beep sounds');
  await page.evaluate(() => window.zubaScreenLock());
  assert.equal(await refusedByThePhonesKeyboard(page, 1), 0, 'interrupted: no gesture has come since the lock');
  await page.tap('#screen');
  assert.equal(await refusedByThePhonesKeyboard(page, 1), 1, 'the tap started it again');
  assert.deepEqual(problems, []);
  await context.close();
});

// Without Web Audio, as in Lockdown Mode, or with audio the browser refuses.
const noAudio = [
  {name: 'no Web Audio', init: () => { delete window.AudioContext; }},
  {name: 'an AudioContext that throws', init: () => {
    window.AudioContext = class { constructor() { throw new DOMException('refused', 'NotAllowedError'); } };
  }},
];
for (const {name, init} of noAudio) {
  test(`with ${name}, a refused key is silent and the game goes on`, async () => {
    const {context, page, problems} = await site.open({init});
    await page.keyboard.press('x');
    await waitForDrawn(page, 'your name :');
    for (const key of ['ArrowUp', 'a']) await page.keyboard.press(key);
    await waitForDrawn(page, 'your name : a');
    assert.deepEqual(problems, []);
    await context.close();
  });
}

// The wasm's fetch answered by `answer` (run in the page), as the network
// or the host gives it.
const wasmFetched = answer => `{
  const fetchOfThePage = window.fetch;
  window.fetch = (resource, ...options) =>
    String(resource).includes('zuba.wasm') ? (${answer})() : fetchOfThePage(resource, ...options);
}`;
const cannotPlay = [
  {name: 'Lockdown Mode, without WebAssembly', init: lockdownMode, says: /runs no WebAssembly.*Lockdown Mode/},
  {name: 'the host failing the wasm', init: wasmFetched(() => Promise.resolve(new Response('', {status: 503}))),
   says: /could not be loaded/},
  {name: 'the network lost before the wasm came', init: wasmFetched(() => Promise.reject(new TypeError('offline'))),
   says: /could not be loaded/},
];
for (const {name, init, says} of cannotPlay) {
  test(`where the game cannot play (${name}), the player is told why, with a reload link`, async () => {
    const {context, page, problems} = await site.openAsShipped({...iphoneSideways, init});
    const notice = page.locator('#cannot-play');
    await notice.waitFor();
    assert.match(await notice.textContent(), says);
    assert.equal(await notice.locator('a').getAttribute('href'), '');
    assert.deepEqual(await notice.boundingBox(), await page.locator('#screen').boundingBox(), 'over the screen');
    assert.deepEqual(problems, []);
    await context.close();
  });
}

test('without JavaScript, the player is told the game needs it', async () => {
  const {context, page} = await site.openAsShipped({...iphoneSideways, javaScriptEnabled: false});
  const notice = page.locator('#room noscript p');
  assert.match(await notice.textContent(), /^The game runs in JavaScript, which this browser has turned off/);
  const box = await notice.boundingBox();
  assert.ok(box.width >= 600 && box.height >= 300, `where the screen would stand: ${JSON.stringify(box)}`);
  await context.close();
});

// Android reloads the page on a pull down at its top unless the root
// scroller's overscroll-behavior-y is none or contain (WEB.md;
// developer.chrome.com/blog/overscroll-behavior). A double tap zooms unless
// the touch-action of the element or of an element around it rules double
// taps out, the effective touch action being what they all allow (Pointer
// Events, "Determining supported touch behavior"). Run in the page.
function pullAndDoubleTap() {
  const pullReloads = !['none', 'contain'].includes(getComputedStyle(document.scrollingElement).overscrollBehaviorY);
  const zoomsOnDoubleTap = element => {
    for (let at = element; at; at = at.parentElement)
      if (['manipulation', 'none'].includes(getComputedStyle(at).touchAction)) return false;
    return true;
  };
  const tapped = ['#screen', '#below p', '#touch-keys button', '#room'];
  return {pullReloads, zoomsOnDoubleTap: tapped.filter(selector => zoomsOnDoubleTap(document.querySelector(selector)))};
}

test('neither a pull down nor a double tap takes the run away', async () => {
  const {context, page} = await site.open(iphoneUpright);
  assert.deepEqual(await page.evaluate(pullAndDoubleTap), {pullReloads: false, zoomsOnDoubleTap: []});
  await context.close();
});

test('the home screen\'s app: standalone, as iOS has it, and icons that a round mask keeps whole', async () => {
  const manifest = JSON.parse(readFileSync(join(siteDir, 'manifest.webmanifest'), 'utf8'));
  assert.equal(manifest.display, 'standalone');
  assert.equal(manifest.display_override, undefined, 'no fullscreen, where some phones do not make room for the keyboard');
  const maskable = manifest.icons.filter(icon => icon.purpose === 'maskable');
  assert.deepEqual(maskable.map(icon => icon.sizes), ['192x192', '512x512']);
  // The safe zone of a maskable icon: the circle of four tenths of its width
  // around its middle (w3.org/TR/appmanifest, "Icon masks"). Outside it, the
  // background's colour alone.
  for (const icon of maskable) {
    const png = decodePng(readFileSync(join(siteDir, icon.src)));
    const background = png.rgb(0, 0);
    const radius = 0.4 * png.width;
    for (let y = 0; y < png.height; ++y)
      for (let x = 0; x < png.width; ++x)
        if (Math.hypot(x + 0.5 - png.width / 2, y + 0.5 - png.height / 2) > radius && png.rgb(x, y) !== background)
          assert.fail(`${icon.src}: pixel ${x},${y} outside the safe zone`);
  }
});

test('a screen reader on a phone: the field named by its prompt, Escape by its name, no word of F6', async () => {
  const {context, page} = await site.atNamePrompt(iphoneUpright);
  const field = page.locator('#typing');
  assert.equal(await field.ariaSnapshot(), '- textbox "your name :"');
  assert.equal(await page.locator('#touch-keys').ariaSnapshot().then(tree => tree.includes('- button "Escape"')), true);
  assert.equal(await page.getAttribute('#room', 'aria-describedby'), null);
  await tap(page, 'Enter');
  await waitForDrawn(page, 'callname  :');
  assert.equal(await field.ariaSnapshot(), '- textbox "callname :"');
  await context.close();

  const desktop = await site.open();
  assert.equal(await desktop.page.getAttribute('#room', 'aria-describedby'), 'leaving', 'F6 is told on a desktop');
  await desktop.context.close();
});

test('a phone\'s keyboard: dark, with Enter to go on, and number keys where the line takes a number', async () => {
  const {context, page} = await site.atNamePrompt(iphoneUpright);
  const field = () => page.evaluate(() => {
    const typing = document.getElementById('typing');
    return {inputMode: typing.inputMode, enterKeyHint: typing.enterKeyHint,
            colorScheme: getComputedStyle(typing).colorScheme};
  });
  assert.deepEqual(await field(), {inputMode: 'text', enterKeyHint: 'go', colorScheme: 'dark'});
  await tap(page, 'Enter');
  await waitForDrawn(page, 'callname  :');
  await tap(page, 'Enter');
  await waitForText(page, 'Press Enter?');
  assert.equal((await field()).inputMode, 'numeric');
  await context.close();
});
