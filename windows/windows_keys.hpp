#pragma once

#include <array>
#include <optional>

#include "console/key_queue.hpp"
#include "frontend/key_source.hpp"
#include "windows/windows_io.hpp"

namespace zuba {

// The keys of a Windows console: its key records, each turned into a PC key
// by the PC's key rules, with no detour through escape sequences.
class WindowsKeys final : public KeySource {
public:
    explicit WindowsKeys(WindowsIo& windows) : windows_(windows) {}

    Wake await(KeyQueue& keys, std::optional<Micros> wakeBy) override;
    void discardWaiting() override;

private:
    void take(std::size_t count, KeyQueue& keys) const;

    WindowsIo& windows_;
    std::array<KeyRecord, 128> records_{};
};

}  // namespace zuba
