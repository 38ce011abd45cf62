#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace zuba {

// The seam between the console and the system: the few things the console
// needs of a terminal (or of the pipes and files that stand in for one). The
// POSIX terminal is one side of it; tests put a fake terminal in its place.
class TerminalIo {
public:
    using Millis = std::int64_t;  // a monotonic time in milliseconds

    enum class Input : std::uint8_t {
        Bytes,       // `count` bytes were read
        Nothing,     // the deadline passed, or a wake-up brought no bytes
        EndOfInput,  // the keys have run out: a pipe or file ended, or the terminal is gone
        Stop,        // the run was asked to end (a termination signal)
    };
    struct ReadResult {
        Input input = Input::Nothing;
        std::size_t count = 0;
    };

    virtual ~TerminalIo() = default;

    // Whether the keys come from a terminal; otherwise each byte is a key.
    virtual bool keysFromTerminal() const = 0;
    // Whether the screen is a terminal; otherwise it gets snapshots.
    virtual bool screenIsTerminal() const = 0;

    // Waits until bytes can be read, the deadline passes (none: no limit) or
    // the run is asked to stop, and reads what is there.
    virtual ReadResult read(std::span<std::uint8_t> buffer, std::optional<Millis> deadline) = 0;
    virtual Millis now() = 0;
    // Writes all the bytes; false once the screen is gone.
    virtual bool write(std::string_view bytes) = 0;
    // Sleeps; false when the run was asked to stop meanwhile.
    virtual bool sleepMicroseconds(std::int64_t microseconds) = 0;
    // Gives the terminal back the settings it had before the run.
    virtual void restore() = 0;
};

}  // namespace zuba
