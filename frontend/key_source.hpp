#pragma once

#include <cstdint>
#include <optional>

#include "console/key_queue.hpp"
#include "console/wait.hpp"

namespace zuba {

// Where a front end's keys come from: a terminal's bytes, a pipe's or a
// file's, or whatever else stands for the keyboard. A source only reads and
// waits; what a key press gives is the PC's rules (pc_keys.hpp). So a front
// end that shows the game one way can take its keys another: the plain
// record reads them from a terminal or a pipe alike.
class KeySource {
public:
    virtual ~KeySource() = default;

    // Waits for keys until `wakeBy` (none: no limit), adding those that
    // come: Ready once keys may have been added or the deadline passed.
    virtual Wake await(KeyQueue& keys, std::optional<Micros> wakeBy) = 0;
    // Throws away the keys that wait now, and no more: keys that come while
    // it runs are left for later, and none of them is kept meanwhile.
    virtual void discardWaiting() = 0;
};

}  // namespace zuba
