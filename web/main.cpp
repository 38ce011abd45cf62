#include <emscripten.h>

#include <cstdint>

#include "app/game.hpp"
#include "console/console.hpp"
#include "console/cp437.hpp"
#include "console/line_editor.hpp"
#include "console/palette.hpp"
#include "console/text_mode.hpp"
#include "web/browser_key.hpp"
#include "web/pc_font_glyphs.hpp"
#include "web/web_presenter.hpp"

// The font's bits were read for the code page's own characters, code by code.
static_assert(zuba::pc_font::characters == zuba::cp437::unicode);

// The page's calls into the game, made from its event handlers while the run
// waits. EMSCRIPTEN_KEEPALIVE exports each: it is the one list of the game's
// exports to the page.
extern "C" {

// The PC key of a key event as the page keeps it, or -1 for none: then the
// page leaves the key to the browser. The modifiers are 1 where held.
EMSCRIPTEN_KEEPALIVE int zuba_key(const char* code, const char* key, int shift, int ctrl, int alt, int meta,
                                  int altGraph) {
    return zuba::pageKeyOf(zuba::pcKeyOf({code, key, shift != 0, ctrl != 0, alt != 0, meta != 0, altGraph != 0}));
}

// A character typed as text, not by a key (a phone's keyboard, a paste):
// its PC key as the page keeps it; and the key a typed line refuses.
EMSCRIPTEN_KEEPALIVE int zuba_typed_key(const char* character) {
    return zuba::pageKeyOf(zuba::typedTextKey(character));
}
EMSCRIPTEN_KEEPALIVE int zuba_refused_key() { return zuba::pageKeyOf(zuba::Key::foreign()); }

// The most characters a typed line holds: one more is refused with a beep.
EMSCRIPTEN_KEEPALIVE int zuba_line_capacity() { return static_cast<int>(zuba::LineEditor::maxLength); }

// The PC's font: 16 rows of 9 bits for each code page 437 code, the left
// pixel the high bit.
EMSCRIPTEN_KEEPALIVE const std::uint16_t* zuba_glyph_rows() { return zuba::pc_font::rows.data(); }

// The Unicode character that the page's font draws for a code page 437 code.
EMSCRIPTEN_KEEPALIVE std::uint32_t zuba_glyph(int code) {
    return static_cast<std::uint32_t>(zuba::cp437::unicode[static_cast<std::uint8_t>(code)]);
}

// The exact colour of a text colour (0 to 15), as 0xRRGGBB.
EMSCRIPTEN_KEEPALIVE std::uint32_t zuba_colour(int colour) {
    const zuba::palette::Rgb rgb = zuba::palette::vga[zuba::textColourOf(static_cast<std::uint8_t>(colour))];
    return std::uint32_t{rgb.r} << 16 | std::uint32_t{rgb.g} << 8 | rgb.b;
}

// A cell's colour number as the text mode reads it: the text's colour, and
// whether it blinks; and the colour the text mode starts in.
EMSCRIPTEN_KEEPALIVE int zuba_text_colour(int colour) { return zuba::textColourOf(static_cast<std::uint8_t>(colour)); }
EMSCRIPTEN_KEEPALIVE int zuba_blinks(int colour) { return zuba::blinks(static_cast<std::uint8_t>(colour)) ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int zuba_start_colour() { return zuba::startColour; }

// What the PC's text mode shows: whether a code lights no pixel of its
// cell, and how long text and the cursor are each shown, then hidden.
EMSCRIPTEN_KEEPALIVE int zuba_shows_blank(int code) {
    return zuba::showsBlank(static_cast<std::uint8_t>(code)) ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE double zuba_blink_phase_ms() { return static_cast<double>(zuba::blinkPhaseMicroseconds) / 1000.0; }
EMSCRIPTEN_KEEPALIVE double zuba_cursor_blink_phase_ms() {
    return static_cast<double>(zuba::cursorBlinkPhaseMicroseconds) / 1000.0;
}
}

// The run never ends by coming back here: its end leaves the last screen on
// the page and parks the run for good (WebPresenter::end).
int main() {
    zuba::WebPresenter presenter;
    zuba::playGame(presenter);
}
