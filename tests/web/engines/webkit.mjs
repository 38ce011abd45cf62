// WebKitGTK by WebDriver: selenium-webdriver talking to Debian's
// WebKitWebDriver, found on PATH, which starts WebKitGTK's MiniBrowser in
// its automation mode on an Xvfb display of the tests' own; each context a
// session of its own (a MiniBrowser of its own), behind the tests' page
// interface (scripted_page.mjs). The driver reports nothing of what happens
// in the page: its errors and requests are watched from inside it.
import {spawn, execFileSync} from 'node:child_process';
import {createServer} from 'node:net';
import {Builder, Origin} from 'selenium-webdriver';
import {ScriptedPage, NotInThisEngine, watchFromInside} from './scripted_page.mjs';

const patience = 30000;
// Big enough for the largest window of the tests in device pixels: 1440 by
// 938 CSS pixels, MiniBrowser's frame and all, at a ratio of 2.
const displaySize = '3000x2000x24';

const commandPath = name => execFileSync('sh', ['-c', `command -v ${name}`], {encoding: 'utf8'}).trim();

// MiniBrowser is not on PATH: it stands beside WebKitGTK's own processes.
function miniBrowserPath() {
  const found = execFileSync('sh', ['-c', 'ls /usr/lib/*/webkit2gtk-4.1/MiniBrowser'], {encoding: 'utf8'}).trim();
  return found.split('\n')[0];
}

async function freePort() {
  const server = createServer();
  await new Promise(done => server.listen(0, '127.0.0.1', done));
  const {port} = server.address();
  await new Promise(done => server.close(done));
  return port;
}

// An X display of the tests' own, by the number Xvfb reports it took.
async function startDisplay() {
  const xvfb = spawn(commandPath('Xvfb'), ['-displayfd', '3', '-screen', '0', displaySize, '-nolisten', 'tcp'],
                     {stdio: ['ignore', 'ignore', 'pipe', 'pipe']});
  const display = await new Promise((done, fail) => {
    let text = '';
    xvfb.stdio[3].on('data', data => {
      text += data;
      if (text.includes('\n')) done(':' + text.trim());
    });
    xvfb.on('exit', code => fail(new Error(`Xvfb exited with ${code}`)));
  });
  return {display, close: () => xvfb.kill()};
}

async function startDriver(env) {
  const port = await freePort();
  // The driver keeps one session at a time: a test ended where WebKitGTK
  // cannot go on leaves its own open, which the next one replaces.
  const driver = spawn(commandPath('WebKitWebDriver'), [`--port=${port}`, '--replace-on-new-session'],
                       {env, stdio: 'ignore'});
  const url = `http://127.0.0.1:${port}`;
  const started = Date.now();
  for (;;) {
    if (driver.exitCode !== null) throw new Error(`WebKitWebDriver exited with ${driver.exitCode}`);
    const ready = await fetch(url + '/status').then(r => r.ok, () => false);
    if (ready) break;
    if (Date.now() - started > patience) throw new Error('WebKitWebDriver did not answer');
    await new Promise(done => setTimeout(done, 10));
  }
  return {url, close: () => driver.kill()};
}

export async function launchWebKit() {
  const display = await startDisplay();
  const driver = await startDriver({...process.env, DISPLAY: display.display});
  const sessions = new Set();
  return {
    engine: 'webkit',
    newContext: (options = {}) => newWebKitContext(driver.url, options, sessions),
    async close() {
      for (const session of sessions) await session.quit().catch(() => {});
      driver.close();
      display.close();
    },
  };
}

// What a context of Playwright's takes that WebKitGTK's driver cannot give.
function refuseWhatWebKitLacks({isMobile, hasTouch, serviceWorkers, deviceScaleFactor = 1, javaScriptEnabled = true}) {
  if (!javaScriptEnabled)
    throw new NotInThisEngine('WebKitGTK\'s driver turns no page\'s JavaScript off, and the tests read the page ' +
                              'by scripts of their own in it');
  if (isMobile || hasTouch)
    throw new NotInThisEngine('WebKitGTK\'s driver emulates no phone: no mobile viewport, and its pointer is coarse, ' +
                              'with touch events, only where the display has a touch screen, which Xvfb has not');
  if (!Number.isInteger(deviceScaleFactor))
    throw new NotInThisEngine(`GTK scales a window by whole numbers only, not by ${deviceScaleFactor}`);
  if (serviceWorkers === 'block') throw new NotInThisEngine('WebKitGTK\'s driver cannot block service workers');
}

async function newWebKitContext(url, options, sessions) {
  refuseWhatWebKitLacks(options);
  // GTK on X11 scales its windows by the environment's GDK_SCALE, which
  // gives the page its device pixel ratio: the driver's one environment is
  // every MiniBrowser's, so each session's is started by env. Its
  // scrollbars are GTK's classic ones: an overlay scrollbar shows over the
  // page for a second or so after it loads, wherever the page scrolls, and
  // over the screen where it spans the window, gone at no event.
  const scale = options.deviceScaleFactor ?? 1;
  const viewport = {...(options.viewport ?? {width: 1280, height: 720})};
  const wrapped = {
    async newPage() {
      const session = await new Builder().usingServer(url).withCapabilities({
        browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': {binary: commandPath('env'),
                                     args: [`GDK_SCALE=${scale}`, miniBrowserPath(), '--automation'],
                                     useOverlayScrollbars: false},
      }).build();
      sessions.add(session);
      const driver = webKitDriver(session, () => sessions.delete(session));
      await driver.setViewport(viewport);
      const ratio = await session.executeScript('return devicePixelRatio');
      if (ratio !== scale) throw new Error(`MiniBrowser started with GDK_SCALE=${scale} shows a ratio of ${ratio}`);
      return new ScriptedPage(driver, wrapped);
    },
    setOffline() {
      throw new NotInThisEngine('WebKitGTK\'s driver cannot take a page offline');
    },
    newCDPSession() {
      throw new NotInThisEngine('the Chrome DevTools Protocol is Chromium\'s');
    },
    cookies: () => Promise.all([...sessions].map(session => session.manage().getCookies())).then(all => all.flat()),
    async close() {
      for (const session of sessions) await session.quit().catch(() => {});
      sessions.clear();
    },
  };
  return wrapped;
}

function webKitDriver(session, forget) {
  const initScripts = [watchFromInside.toString()].map(source => `(${source})()`);
  let last = '';
  // What the page's watch saw, as the events Playwright's page gives.
  const report = watched => {
    for (const entry of watched ?? []) {
      if (entry.kind === 'console') driver.onEvent?.('console', {type: () => 'error', text: () => entry.text});
      else if (entry.kind === 'pageerror') driver.onEvent?.('pageerror', new Error(entry.text));
      else {
        driver.onEvent?.('request', {url: () => entry.url});
        if (entry.status === 0) driver.onEvent?.('requestfailed', {url: () => entry.url});
        else driver.onEvent?.('response', {url: () => entry.url, status: () => entry.status});
      }
    }
  };
  // The scripts run before the page's own, then the page's: WebKitWebDriver
  // has no call for such scripts (nor WebDriver BiDi). So a page is opened
  // from a plain file of the site beside it (its LICENSE), which runs
  // nothing, and written there: its HTML fetched by that file's document, as
  // the page's own fetches go (through its offline worker too), after the
  // scripts.
  async function load(target) {
    last = target;
    await session.get(new URL('LICENSE', target).href);
    await session.executeAsyncScript(`const [target, scripts, done] = arguments;
      fetch(target).then(response => response.text()).then(html => {
        history.replaceState(null, '', target);
        document.open();
        document.write('<script>' + scripts + '<' + '/script>' + html);
        document.close();
        done();
      }, error => done(String(error)));`, target, initScripts.join(';\n'));
  }
  const driver = {
    async evaluate(source) {
      const [value, watched] = await session.executeScript(
        `return (async () => [await (${source}), (window.__zubaWatch || []).splice(0)])();`);
      report(watched);
      return value ?? undefined;
    },
    async addInitScript(source) {
      initScripts.push(source);
    },
    goto: load,
    // A page its offline worker answers is loaded again as such, by the
    // browser's own reload, which the written page would not be; the watch
    // comes after its scripts, with the requests the page made so far, and
    // the tests' other scripts do not.
    async reload() {
      if (!(await session.executeScript('return navigator.serviceWorker?.controller != null'))) return load(last);
      await session.navigate().refresh();
      await session.executeScript(`(${watchFromInside})()`);
    },
    async press(values) {
      let actions = session.actions();
      for (const value of values) actions = actions.keyDown(value);
      for (const value of values.toReversed()) actions = actions.keyUp(value);
      await actions.perform();
    },
    async pointer(x, y, kind) {
      // The driver's actions of a touch pointer reach the page as a mouse's.
      if (kind === 'touch') throw new NotInThisEngine('WebKitGTK\'s driver has no touch screen');
      await session.actions().move({x, y, origin: Origin.VIEWPORT}).press().release().perform();
    },
    screenshot: async () => Buffer.from(await session.takeScreenshot(), 'base64'),
    // The window takes a new size a while after setRect has answered: each
    // size asked for is waited for until the view shows a change.
    async setViewport({width, height}) {
      const window = session.manage().window();
      const view = () => session.executeScript('return [innerWidth, innerHeight]');
      const end = Date.now() + patience;
      let [innerWidth, innerHeight] = await view();
      while (innerWidth !== width || innerHeight !== height) {
        const rect = await window.getRect();
        await window.setRect({width: rect.width + width - innerWidth, height: rect.height + height - innerHeight});
        const asked = [innerWidth, innerHeight];
        do {
          if (Date.now() > end) throw new Error(`WebKitGTK's window does not take a view of ${width}x${height}`);
          await new Promise(done => setTimeout(done, 10));
          [innerWidth, innerHeight] = await view();
        } while (innerWidth === asked[0] && innerHeight === asked[1]);
      }
    },
    async close() {
      forget();
      await session.quit();
    },
  };
  return driver;
}
