#pragma once

#include <cstdint>

#include "console/cursor_look.hpp"
#include "console/screen.hpp"
#include "console/wait.hpp"

namespace zuba {

// How a screen presenter draws its screen: by VT sequences, or by writing
// the cells of a Windows console. A painter knows what its screen shows and
// brings it up to date with the screen model; when and at what size it
// draws is the presenter's to say.
class Painter {
public:
    // Whether a frame shows the game as it goes on, or is the run's last,
    // which also restores the screen.
    enum class Frame : std::uint8_t { Ongoing, Last };

    virtual ~Painter() = default;

    // Draws `screen` and `cursor` on a screen of `size` at `now`, in the
    // blink's phase of then, or the notice in their place where the screen
    // is too small for the game.
    virtual void paint(const Screen& screen, CursorLook cursor, TerminalSize size, Micros now, Frame frame) = 0;
    // Whether the last frame shows a cell that the painter blinks itself:
    // only then do the waits wake up for the blink.
    virtual bool blinksCells() const = 0;
    // The screen's picture may be lost: the next frame draws everything.
    virtual void invalidate() = 0;
    // A key was refused: the next frame of the game beeps.
    virtual void beep() = 0;
    // Whether the screen is gone, drawing having failed: nothing more is drawn.
    virtual bool gone() const = 0;

    // The run stops for a while: what the painter set on the screen is
    // restored, with the cursor at `place`; the next frame draws afresh.
    virtual void suspend(CursorLook /*place*/) {}
    // The run ends: what the screen still owes the painter comes in before
    // the last frame.
    virtual void finish() {}
};

}  // namespace zuba
