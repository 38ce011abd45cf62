// The game's side of the page, made once the game's runtime can answer for
// its code page, font and colours, just before the game starts: its screen,
// and the calls that the game's presenter makes while the run waits
// (web/web_presenter.cpp): each present drawn, blinked, beeped and told; the
// screen and the typed line read out; the keys taken; a pause; and the end.
import {COLUMNS, ROWS, readTextMode} from './text_mode.js';
import {createScreen} from './screen.js';
import {createBlink} from './blink.js';
import {createReader} from './reader.js';
import {createInspection} from './inspection.js';

// The site's files kept for play offline: where the browser has no service
// workers (a file, a private window), the page plays as it is.
function keepForOffline() {
  if (navigator.serviceWorker) navigator.serviceWorker.register('sw.js').catch(() => {});
}

// `endInput` stops the page's listening to the player.
export function createGameCalls(runtime, {elements, keys, field, layout, speaker, endInput}) {
  const textMode = readTextMode(runtime);
  const screen = createScreen(elements.canvas, textMode);
  const blink = createBlink(screen, textMode);
  const reader = createReader(elements, screen);
  const inspection = createInspection(elements.canvas, screen, textMode);
  let drawnOnce = false;
  return {
    // The console's cells are read straight from the game's memory.
    show(cellsAddress, cursorLines, row, column, colour, beeps, asks) {
      const cursor = {lines: cursorLines, row, column, colour};
      screen.draw(runtime.HEAPU8.subarray(cellsAddress, cellsAddress + COLUMNS * ROWS * 2), cursor);
      blink.start();
      for (let i = 0; i < beeps; ++i) speaker.beep(i);
      field.standOn(cursor);
      inspection.tellDrawn(Boolean(asks));
      // Once the game has drawn its first screen.
      if (!drawnOnce) keepForOffline();
      drawnOnce = true;
    },
    readScreen: reader.readScreen,
    // A typed line begins, of text or of a number (`number`): the field
    // starts empty with it, named by its prompt.
    lineStarts(number) {
      field.startLine(reader.lineStarts(), Boolean(number));
    },
    lineChanged: reader.lineChanged,
    nextKey: keys.nextKey,
    awaitKey: keys.awaitKey,
    sleep: milliseconds => new Promise(resolve => setTimeout(resolve, milliseconds)),
    // The end: the keys go, the control to play again comes in their place
    // and takes the focus, and a screen reader hears that the game has ended.
    end() {
      endInput();
      blink.stop();
      field.close();
      layout.showTheEnd();
      reader.announceTheEnd();
    },
  };
}
