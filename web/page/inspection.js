// The page's one inspection seam. After each screen it draws, the canvas
// tells of it by a `zuba:drawn` event, which bubbles up to the document.
// Its detail says whether the player is asked something on that screen (a
// key, a typed line, or the end: the screens the game's record keeps), and
// holds the page's view, which reads what the canvas shows from then on: its
// cells with the cursor, its text, and the font it draws by. The page itself
// listens to none of it; the browser tests' hooks read the page through it.

export function createInspection(canvas, screen, textMode) {
  const view = {
    // The cells the canvas shows (character, colour) and the cursor it draws
    // as [lines lit, row, column], blinking aside.
    screen: () => {
      const cursor = screen.cursor();
      return {cells: Array.from(screen.cells()), cursor: [cursor.lines, cursor.row, cursor.column]};
    },
    text: () => screen.text(),
    // The Unicode character of each code, and the font's bits: 16 rows of 9 a glyph.
    font: () => ({characters: textMode.characters.slice(), rows: Array.from(textMode.glyphRows)}),
  };
  return {
    tellDrawn(asks) {
      canvas.dispatchEvent(new CustomEvent('zuba:drawn', {bubbles: true, detail: {asks, view}}));
    },
  };
}
