#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "console/screen.hpp"
#include "console/wait.hpp"

namespace zuba {

// The seam between the console and the system: the few things the console
// needs of a terminal (or of the pipes and files that stand in for one). The
// POSIX terminal is one side of it; tests put a fake terminal in its place.
class TerminalIo {
public:
    // What a read brought: `count` bytes where it is Ready, none where only
    // the deadline passed or a wake-up came. EndOfInput where the keys have
    // run out (a pipe or a file ended, or the terminal is gone), Stop where
    // the run was asked to end (a termination signal), Suspend where it was
    // asked to stop for a while (a stop signal).
    struct ReadResult {
        Wake wake = Wake::Ready;
        std::size_t count = 0;
    };

    virtual ~TerminalIo() = default;

    // Whether the keys come from a terminal; otherwise each byte is a key.
    virtual bool keysFromTerminal() const = 0;
    // What the screen is: a terminal that can place the cursor gets frames,
    // the others snapshots.
    enum class ScreenKind : std::uint8_t {
        Record,         // a file or a pipe: the record of play, its marks and all
        PlainTerminal,  // a terminal that cannot place the cursor (TERM unset or dumb): plain text
        Terminal,
    };
    virtual ScreenKind screenKind() const = 0;
    virtual TerminalSize size() = 0;
    // Changes whenever the terminal's picture may have been lost (a new
    // size, a continue after a stop) and must be drawn afresh.
    virtual std::uint32_t generation() = 0;

    // Waits until bytes can be read, the deadline passes (none: no limit) or
    // a signal asks something of the run, and reads what is there.
    virtual ReadResult read(std::span<std::uint8_t> buffer, std::optional<Micros> deadline) = 0;
    // How many bytes of keys can be read now without waiting: no more than
    // were there when asked, whatever comes after.
    virtual std::size_t waitingBytes() = 0;
    virtual Micros now() = 0;
    // Writes all the bytes; false once the screen is gone, or once it has
    // taken nothing for a while after the run was asked to end.
    virtual bool write(std::string_view bytes) = 0;
    // Sleeps until the deadline (Ready), unless a signal asks to Stop or to
    // Suspend first; a new size or a continue ends it early (Ready too).
    virtual Wake sleepUntil(Micros deadline) = 0;
    // Gives the terminal its own settings back, stops the program until it
    // is continued, and takes the terminal again.
    virtual void suspend() = 0;
    // Gives the terminal back the settings it had before the run.
    virtual void restore() = 0;
    // The bytes that give the screen back as it was, should the program die
    // by a signal and have no time to do more.
    virtual void prepareEmergencyRestore(std::string_view bytes) = 0;
};

}  // namespace zuba
