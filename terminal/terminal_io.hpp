#pragma once

#include <cstdint>

#include "console/wait.hpp"
#include "frontend/key_stream.hpp"
#include "frontend/screen_io.hpp"

namespace zuba {

// The seam between the game and a POSIX terminal, or the pipes and files
// that stand in for one: its screen and its keys, on one clock. The POSIX
// terminal is one side of it; tests put a fake terminal in its place.
class TerminalIo : public ScreenIo, public KeyStream {
public:
    // What the screen is: a terminal that can place the cursor gets frames,
    // the others snapshots.
    enum class ScreenKind : std::uint8_t {
        Record,         // a file or a pipe: the record of play, its marks and all
        PlainTerminal,  // a terminal that cannot place the cursor (TERM unset or dumb): plain text
        Terminal,
    };
    virtual ScreenKind screenKind() const = 0;

    // The screen's and the keys' one clock.
    Micros now() override = 0;
};

}  // namespace zuba
