#pragma once

#include <cstdint>
#include <string_view>

#include "console/screen.hpp"
#include "console/wait.hpp"

namespace zuba {

// The screen that a front end shows the game on: a terminal, a Windows
// console, or the file or pipe that takes a record. The few things every
// presenter needs of it: its size and whether its picture was lost, the
// time and a sleep, its bytes, and the restoring of it at a stop and at the
// end. The POSIX terminal and the Windows console are its real sides; tests
// put fakes and models in their place.
class ScreenIo {
public:
    virtual ~ScreenIo() = default;

    // The screen's size now, in cells.
    virtual TerminalSize size() = 0;
    // Changes whenever the screen's picture may have been lost (a new size,
    // a continue after a stop) and must be drawn afresh.
    virtual std::uint32_t generation() = 0;
    // Whether a new size ends a wait by itself, by a signal or a record among
    // the keys; where it does not, the waits look at the size now and then.
    virtual bool tellsNewSizes() const = 0;
    virtual Micros now() = 0;
    // Sleeps until the deadline (Ready), unless the run is asked to Stop or
    // to Suspend first; a new size or a continue ends it early (Ready too).
    virtual Wake sleepUntil(Micros deadline) = 0;

    // Writes all the bytes, VT sequences and text in UTF-8; false once the
    // screen is gone, or once it has taken nothing for a while after the
    // run was asked to end.
    virtual bool write(std::string_view bytes) = 0;
    // Restores the screen's own settings, stops the program until it is
    // continued, and takes the screen again.
    virtual void suspend() = 0;
    // Restores the screen as it was before the run.
    virtual void restore() = 0;
    // The bytes that restore the screen, should the program die by a signal
    // or a crash and have no time to do more.
    virtual void prepareEmergencyRestore(std::string_view bytes) = 0;
};

}  // namespace zuba
