#pragma once

#include <cstdint>
#include <optional>

#include "console/key_queue.hpp"

namespace zuba {

// Where a front end's keys come from: a terminal's bytes, a pipe's or a
// file's, or whatever else stands for the keyboard. A source only reads and
// waits; what a key press gives is the PC's rules (pc_keys.hpp). So a front
// end that shows the game one way can take its keys another: the plain
// record reads them from a terminal or a pipe alike.
class KeySource {
public:
    using Micros = std::int64_t;  // a monotonic time in microseconds

    enum class Outcome : std::uint8_t {
        Ready,       // keys may have been added, or the deadline passed
        EndOfInput,  // a pipe or a file has run out of keys
        Stop,        // the run must end: asked to, or the keyboard is gone
        Suspend,     // the run was asked to stop for a while
    };

    virtual ~KeySource() = default;

    // Waits for keys until `wakeBy` (none: no limit), adding those that come.
    virtual Outcome await(KeyQueue& keys, std::optional<Micros> wakeBy) = 0;
    // Throws away the keys that wait now, and no more: keys that come while
    // it runs are left for later, and none of them is kept meanwhile.
    virtual void discardWaiting() = 0;
};

}  // namespace zuba
