// The hidden field that brings up a phone's keyboard for a typed line: it
// has the focus and stands on the cursor while a line is typed, and what the
// keyboard types into it reaches the game as keys. After each input it holds
// the game's line.
import {COLUMNS, CELL_WIDTH, CELL_HEIGHT} from './text_mode.js';
import {asTypedOnPc} from './typographic.js';

export function createField({typing, canvas}, keys, touchScreen) {
  // The game's typed line as the field gave it: what the field typed, less
  // what the game refused (a character its code page lacks, or one more than
  // a line holds).
  let line = '';
  // The cursor the game showed last: lit while a line is typed.
  let cursor = {lines: 0, row: 1, column: 1};

  function empty() {
    typing.value = '';
    line = '';
  }

  function matchLine() {
    if (typing.value !== line) typing.value = line;
  }

  // With the system keyboard up, only part of the page is in view (the
  // visual viewport): the typed line is brought into its middle. The window
  // is scrolled by the page itself, since a keyboard over the visual
  // viewport leaves the window's own scrolling to it unaware.
  function keepInView() {
    if (document.activeElement !== typing) return;
    const view = window.visualViewport;
    const top = view ? view.offsetTop : 0;
    const height = view ? view.height : window.innerHeight;
    const place = typing.getBoundingClientRect();
    if (place.top < top || place.bottom > top + height)
      window.scrollBy(0, (place.top + place.bottom) / 2 - (top + height / 2));
  }

  // The field stands on the cursor of a typed line, wherever the screen is.
  function standOnCursor() {
    if (!touchScreen || cursor.lines === 0) return;
    const cell = canvas.offsetWidth / COLUMNS;
    typing.style.left = (Math.min(cursor.column, COLUMNS) - 1) * cell + 'px';
    typing.style.top = (cursor.row - 1) * cell * CELL_HEIGHT / CELL_WIDTH + 'px';
  }

  // On a touch screen, while a typed line is read, the field has the focus
  // and stands on the cursor; the line it typed ends with it.
  function follow() {
    if (!touchScreen) return;
    if (cursor.lines > 0) {
      standOnCursor();
      if (document.activeElement !== typing) typing.focus({preventScroll: true});
      keepInView();
    } else if (document.activeElement === typing) {
      typing.blur();
      empty();
    }
  }

  // A key pressed on the page (a key event or a tap) that the field must
  // follow: Esc clears the game's line and Enter ends it.
  function followKey(key) {
    if (key === 'Escape' || key === 'Enter') empty();
  }

  return {
    matchLine,
    keepInView,
    standOnCursor,
    follow,
    followKey,
    focused: () => document.activeElement === typing,
    typesALine: () => cursor.lines > 0,
    // A typed line begins: the field starts empty, named by the line's
    // prompt for a screen reader (VoiceOver reads a focused field's name),
    // with a phone's number keys where the line takes a number.
    startLine(prompt, number) {
      empty();
      typing.setAttribute('aria-label', prompt || 'Typed line');
      typing.inputMode = number ? 'numeric' : 'text';
    },
    standOn(shownCursor) {
      cursor = shownCursor;
      follow();
    },
    // Keys that edit the field while it has the focus reach the game through
    // its input event, so that each counts once.
    editedBy(event) {
      if (event.target !== typing || event.ctrlKey || event.altKey || event.metaKey) return false;
      return event.key === 'Backspace' || Array.from(event.key).length === 1;
    },
    // A phone's keyboard types into the field, by composition, word
    // replacement, its own backspace, a paste or dictation: whatever the field
    // lost since the game's line was last the same is sent as Backspaces, then
    // what it gained as typed characters. While the keyboard composes, the
    // field is left alone; after, it is made the game's line again.
    takeInput(event) {
      const before = Array.from(line);
      const after = Array.from(asTypedOnPc(typing.value));
      let kept = 0;
      while (kept < before.length && kept < after.length && before[kept] === after[kept]) ++kept;
      for (let i = kept; i < before.length; ++i) keys.pressKey('Backspace', 'Backspace');
      const taken = before.slice(0, kept);
      for (let j = kept; j < after.length; ++j)
        if (keys.typeCharacter(after[j]) && taken.length < keys.lineCapacity()) taken.push(after[j]);
      line = taken.join('');
      if (!event.isComposing) matchLine();
    },
    // A tapped key goes into the field too while it types a line, so that the
    // field and the game's line stay the same.
    takeTap(key) {
      if (document.activeElement !== typing) return;
      const characters = Array.from(line);
      if (key === 'Backspace') line = characters.slice(0, -1).join('');
      else if (Array.from(key).length === 1 && characters.length < keys.lineCapacity()) line += key;
      typing.value = line;
      followKey(key);
    },
    // The end: the field lets the keyboard go, empty.
    close() {
      typing.blur();
      empty();
    },
  };
}
