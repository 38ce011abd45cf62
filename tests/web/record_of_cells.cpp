// For the browser tests, built by emscripten beside the site and never put
// in it: the game's own record of a screen that the page drew, so that the
// page's drawing is compared with the golden records by the record's own
// code, and the game's own timed rules, so that the tests run the page's
// clock on by them. The tests load it in node.
#include <emscripten.h>

#include <cstdint>
#include <string>

#include "console/console.hpp"
#include "console/cursor_look.hpp"
#include "console/screen.hpp"
#include "engine/scene.hpp"
#include "record/snapshot.hpp"
#include "story/closing.hpp"
#include "web/web_presenter.hpp"

namespace {

// The cursor's shape from the scan lines the page lights for it.
zuba::CursorLook::Shape shapeOf(int litScanLines) {
    for (const auto shape : {zuba::CursorLook::Shape::Underline, zuba::CursorLook::Shape::Block})
        if (zuba::WebPresenter::litScanLines(shape) == litScanLines) return shape;
    return zuba::CursorLook::Shape::Hidden;
}

}  // namespace

extern "C" {

// The page's cells (character and colour each, row after row) and its
// cursor put into a screen and written as the record writes a snapshot.
// Gives the record's length, or -1 where it does not fit `capacity`.
EMSCRIPTEN_KEEPALIVE int zuba_record_of(const std::uint8_t* cells, int cursorLines, int cursorRow, int cursorColumn,
                                        char* out, int capacity) {
    zuba::Screen screen;
    for (int row = 1; row <= zuba::screenRows; ++row) {
        for (int column = 1; column <= zuba::screenColumns; ++column, cells += 2) {
            screen.moveCursor(row, column);
            screen.setColour(cells[1]);
            screen.writeCharacter(cells[0]);
        }
    }
    const zuba::CursorLook cursor{shapeOf(cursorLines), cursorRow, cursorColumn};
    std::string record;
    zuba::appendSnapshot(screen, cursor, record);
    if (record.size() > static_cast<std::size_t>(capacity)) return -1;
    record.copy(out, record.size());
    return static_cast<int>(record.size());
}

// The closing sequence's frames, each a pause of the same steps: how many
// there are, and how long each lasts where somebody watches.
EMSCRIPTEN_KEEPALIVE int zuba_closing_frames() {
    int frames = 0;
    for (const zuba::SceneStep& step : zuba::story::theEnd.steps)
        if (step.kind == zuba::SceneStep::Kind::Pause) ++frames;
    return frames;
}
EMSCRIPTEN_KEEPALIVE double zuba_closing_frame_us() {
    return static_cast<double>(zuba::story::framePause * zuba::pauseStepMicroseconds);
}

// How long the failure report shows before a key counts as its answer.
EMSCRIPTEN_KEEPALIVE double zuba_report_delay_us() { return static_cast<double>(zuba::reportDelayMicroseconds); }
}
