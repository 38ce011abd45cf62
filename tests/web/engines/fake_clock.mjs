// The page's clock in the test's hands, for the engines whose driver has
// no clock of its own: run in the page before its own script, it replaces
// Date, performance.now, the timers and animation frames. It runs at real
// speed until paused; from then on time passes only by runFor, which fires
// every timer due, in order, and lets the page's own work between two of
// them run (the game's Asyncify resumes on a promise), as Playwright's
// clock does. Once paused it stays so. The page's side is window.__zubaClock.
export function fakeClock() {
  const real = {
    setTimeout: window.setTimeout.bind(window),
    clearTimeout: window.clearTimeout.bind(window),
    now: performance.now.bind(performance),
    Date: window.Date,
  };
  const startReal = real.now();
  const epoch = real.Date.now() - startReal;
  let pausedAt = null;  // the performance.now() time the clock stands at, or null while it runs
  let nextId = 1;
  const timers = new Map();  // id: {at, callback, args, every}
  const now = () => (pausedAt ?? real.now());

  // A timer while the clock runs is also a real one, which fires it.
  function arm(id) {
    const timer = timers.get(id);
    if (pausedAt !== null || !timer) return;
    timer.real = real.setTimeout(() => fire(id), Math.max(0, timer.at - real.now()));
  }
  function fire(id) {
    const timer = timers.get(id);
    if (!timer) return;
    if (timer.every === undefined) timers.delete(id);
    else timer.at += timer.every;
    if (timer.every !== undefined) arm(id);
    timer.callback(...timer.args);
  }
  function add(callback, delay, args, repeating) {
    const id = nextId++;
    const wait = Math.max(0, Number(delay) || 0);
    const fn = typeof callback === 'function' ? callback : () => (0, eval)(String(callback));
    timers.set(id, {at: now() + wait, callback: fn, args, every: repeating ? Math.max(1, wait) : undefined});
    arm(id);
    return id;
  }
  function remove(id) {
    const timer = timers.get(id);
    if (timer?.real !== undefined) real.clearTimeout(timer.real);
    timers.delete(id);
  }
  // The first timer due by `limit`, earliest first, the first set first on a tie.
  function firstDue(limit) {
    let first = null;
    for (const [id, timer] of timers)
      if (timer.at <= limit && (!first || timer.at < first[1].at)) first = [id, timer];
    return first;
  }
  const macrotask = () => new Promise(done => real.setTimeout(done, 0));

  window.setTimeout = (callback, delay, ...args) => add(callback, delay, args, false);
  window.setInterval = (callback, delay, ...args) => add(callback, delay, args, true);
  window.clearTimeout = window.clearInterval = remove;
  window.requestAnimationFrame = callback => add(() => callback(now()), 16, [], false);
  window.cancelAnimationFrame = remove;
  performance.now = now;
  window.Date = class extends real.Date {
    constructor(...args) {
      if (args.length === 0) super(epoch + now());
      else super(...args);
    }
    static now() {
      return Math.floor(epoch + now());
    }
  };

  window.__zubaClock = {
    // Jumps to the page's wall-clock time `time`, firing what is due, and stops there.
    async pauseAt(time) {
      await this.runFor(Math.max(0, time - epoch - now()));
    },
    // Moves the clock on by `milliseconds`, firing what is due, and stops there.
    async runFor(milliseconds) {
      for (const timer of timers.values()) if (timer.real !== undefined) real.clearTimeout(timer.real);
      const limit = now() + milliseconds;
      pausedAt = now();
      for (let due = firstDue(limit); due; due = firstDue(limit)) {
        pausedAt = Math.max(pausedAt, due[1].at);
        fire(due[0]);
        await macrotask();
      }
      pausedAt = limit;
    },
  };
}
