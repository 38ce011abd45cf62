// The tests' hooks into the page as it ships: run in the page before its
// own script (Playwright's addInitScript), they read it through its one
// inspection seam, the `zuba:drawn` event of each screen it draws
// (web/page/inspection.js), and give the tests
// - window.zubaScreens: each screen the player was asked something on, as
//   the page drew it ({cells, cursor}), a screen the same as the one before
//   kept once, as the game's record does;
// - window.zubaDrawn(): what the canvas shows now, in the same form;
// - window.zubaText(): the text the canvas shows now, row by row without
//   trailing blanks;
// - window.zubaFont(): the characters and the font's bits the page draws by.
export function pageHooks() {
  let view = null;
  const sameScreen = (a, b) => a !== undefined && a.cells.every((cell, i) => cell === b.cells[i]) &&
                               a.cursor.join() === b.cursor.join();
  window.zubaScreens = [];
  document.addEventListener('zuba:drawn', event => {
    view = event.detail.view;
    if (!event.detail.asks) return;
    const screens = window.zubaScreens;
    const screen = view.screen();
    if (!sameScreen(screens[screens.length - 1], screen)) screens.push(screen);
  });
  window.zubaDrawn = () => view.screen();
  window.zubaText = () => view.text();
  window.zubaFont = () => view.font();
}
