#pragma once

#include <cstdint>

namespace zuba {

// The one time of every wait, from the system's reads and sleeps up to the
// console: a moment of a monotonic clock, or a stretch of one, in
// microseconds. Its zero means nothing; only the differences count.
using Micros = std::int64_t;

// How a wait ended, at every layer: a read of the system's keys, a sleep, a
// presenter's wait for keys, the console's.
enum class Wake : std::uint8_t {
    Ready,       // something came (keys, bytes, key records) or the deadline passed: look again
    EndOfInput,  // the keys have run out, as a pipe or a file does
    Stop,        // the run must end: it was asked to, or the view or the keyboard is gone
    Suspend,     // the run was asked to stop for a while (a terminal's stop signal)
};

}  // namespace zuba
