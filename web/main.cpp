#include <emscripten.h>

#include <cstdint>
#include <string>

#include "app/game.hpp"
#include "console/console.hpp"
#include "console/cp437.hpp"
#include "console/palette.hpp"
#include "record/snapshot.hpp"
#include "web/browser_key.hpp"
#include "web/web_presenter.hpp"

// The page's calls into the game, made from its event handlers while the run waits.
extern "C" {

// The PC key of a key event, as kind * 256 + code, or -1 for none: then the
// page leaves the key to the browser. Bit 0 of `modifiers` is Shift, then
// Ctrl, Alt, Meta and AltGraph.
EMSCRIPTEN_KEEPALIVE int zuba_key(const char* code, const char* key, int modifiers) {
    const std::optional<zuba::Key> pc =
        zuba::pcKeyOf({code, key, (modifiers & 1) != 0, (modifiers & 2) != 0, (modifiers & 4) != 0,
                       (modifiers & 8) != 0, (modifiers & 16) != 0});
    return pc ? static_cast<int>(pc->kind) << 8 | pc->code : -1;
}

// The Unicode character that the page's font draws for a code page 437 code.
EMSCRIPTEN_KEEPALIVE std::uint32_t zuba_glyph(int code) {
    return static_cast<std::uint32_t>(zuba::cp437::unicode[static_cast<std::uint8_t>(code)]);
}

// The exact colour of a PC colour number (0 to 15), as 0xRRGGBB.
EMSCRIPTEN_KEEPALIVE std::uint32_t zuba_colour(int colour) {
    const zuba::palette::Rgb rgb = zuba::palette::vga[static_cast<std::size_t>(colour & 15)];
    return std::uint32_t{rgb.r} << 16 | std::uint32_t{rgb.g} << 8 | rgb.b;
}

// The page's tests compare what the page draws with the game's plain record:
// the page's own cells (character and colour each) and cursor put into a
// screen and written as the record writes a snapshot. Gives the record's
// length, or -1 where it does not fit `capacity`.
EMSCRIPTEN_KEEPALIVE int zuba_snapshot(const std::uint8_t* cells, int cursorShape, int cursorRow, int cursorColumn,
                                       char* out, int capacity) {
    zuba::Screen screen;
    for (int row = 1; row <= zuba::screenRows; ++row) {
        for (int column = 1; column <= zuba::screenColumns; ++column, cells += 2) {
            screen.moveCursor(row, column);
            screen.setColour(cells[1]);
            screen.writeCharacter(cells[0]);
        }
    }
    const zuba::CursorLook cursor{static_cast<zuba::CursorLook::Shape>(cursorShape), cursorRow, cursorColumn};
    std::string record;
    zuba::appendSnapshot(screen, cursor, record);
    if (record.size() > static_cast<std::size_t>(capacity)) return -1;
    record.copy(out, record.size());
    return static_cast<int>(record.size());
}
}

// The run never ends by coming back here: its end leaves the last screen on
// the page and parks the run for good (WebPresenter::end).
int main() {
    zuba::WebPresenter presenter;
    zuba::playGame(presenter);
}
