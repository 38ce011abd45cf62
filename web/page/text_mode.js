// The PC's text mode: a screen of 80 by 25 cells of 9 by 16 pixels, and
// what the game's colour numbers and codes show as, asked of the game once
// its runtime is up.

export const COLUMNS = 80;
export const ROWS = 25;
export const CELL_WIDTH = 9;
export const CELL_HEIGHT = 16;
// 720 by 400: the PC's text mode, pixel for pixel.
export const SCREEN_WIDTH = COLUMNS * CELL_WIDTH;
export const SCREEN_HEIGHT = ROWS * CELL_HEIGHT;

const everyCode = Array.from({length: 256}, (_, code) => code);

// The sixteen colours as CSS wants them; for each colour number, its text's
// colour (0 to 15) and whether it blinks; for each code page 437 code, its
// Unicode character and whether it lights no pixel of its cell; the PC's
// font, 16 rows of 9 bits a glyph with the left pixel the high bit; the
// colour the text mode starts in; and how long blinking text and the cursor
// are each shown, then hidden.
export function readTextMode(runtime) {
  const rows = runtime._zuba_glyph_rows() / 2;
  return {
    colours: everyCode.slice(0, 16).map(colour => '#' + runtime._zuba_colour(colour).toString(16).padStart(6, '0')),
    textColour: everyCode.map(number => runtime._zuba_text_colour(number)),
    blinking: everyCode.map(number => runtime._zuba_blinks(number) !== 0),
    characters: everyCode.map(code => String.fromCodePoint(runtime._zuba_glyph(code))),
    showsBlank: everyCode.map(code => runtime._zuba_shows_blank(code) !== 0),
    glyphRows: runtime.HEAPU16.subarray(rows, rows + 256 * CELL_HEIGHT),
    startColour: runtime._zuba_start_colour(),
    textBlinkMs: runtime._zuba_blink_phase_ms(),
    cursorBlinkMs: runtime._zuba_cursor_blink_phase_ms(),
  };
}
