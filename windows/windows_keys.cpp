#include "windows/windows_keys.hpp"

#include <algorithm>

namespace zuba {

Wake WindowsKeys::await(KeyQueue& keys, std::optional<Micros> wakeBy) {
    const WindowsIo::ReadResult result = windows_.read(records_, wakeBy);
    take(result.count, keys);
    return result.wake;
}

// What waits is counted first and read up to that count, none of it kept:
// whatever comes while it is read stays for later.
void WindowsKeys::discardWaiting() {
    for (std::size_t left = windows_.waitingRecords(); left > 0;) {
        const std::size_t wanted = std::min(left, records_.size());
        const WindowsIo::ReadResult result = windows_.read({records_.data(), wanted}, windows_.now());
        if (result.wake != Wake::Ready || result.count == 0) return;
        left -= std::min(left, result.count);
    }
}

// A key held down comes as one record with its count of repeats.
void WindowsKeys::take(std::size_t count, KeyQueue& keys) const {
    for (std::size_t i = 0; i < count; ++i) {
        const std::optional<Key> key = pcKeyOf(records_[i]);
        if (!key) continue;
        for (int repeat = 0; repeat < std::max<int>(1, records_[i].repeatCount); ++repeat) keys.push(*key);
    }
}

}  // namespace zuba
