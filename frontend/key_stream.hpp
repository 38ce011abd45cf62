#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "console/wait.hpp"

namespace zuba {

// The keys as a stream of bytes: a terminal's, whose sequences are decoded,
// or a pipe's or a file's, a byte a key. The POSIX terminal and the Windows
// pipes are its real sides; tests put a fake terminal in their place.
class KeyStream {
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

    virtual ~KeyStream() = default;

    // Whether the keys come from a terminal; otherwise each byte is a key.
    virtual bool keysFromTerminal() const = 0;
    // Waits until bytes can be read, the deadline passes (none: no limit) or
    // a signal asks something of the run, and reads what is there.
    virtual ReadResult read(std::span<std::uint8_t> buffer, std::optional<Micros> deadline) = 0;
    // How many bytes of keys can be read now without waiting: no more than
    // were there when asked, whatever comes after.
    virtual std::size_t waitingBytes() = 0;
    virtual Micros now() = 0;
};

}  // namespace zuba
