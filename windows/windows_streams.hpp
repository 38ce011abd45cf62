#pragma once

#include <memory>

#include "frontend/key_stream.hpp"
#include "frontend/screen_io.hpp"
#include "windows/system_api.hpp"

namespace zuba {

// Standard input and output where they are no console: the keys a byte a key
// from a pipe or a file, and the plain record written to one. A pipe is read
// by a thread of its own, so that waiting for its bytes can be ended by a
// stop like any other wait: the console's handlers' requests wake it.
class WindowsStreams final : public ScreenIo, public KeyStream {
public:
    explicit WindowsStreams(SystemApi& system);

    bool keysFromTerminal() const override { return false; }
    TerminalSize size() override { return {}; }
    std::uint32_t generation() override { return 0; }
    bool tellsNewSizes() const override { return true; }
    ReadResult read(std::span<std::uint8_t> buffer, std::optional<Micros> deadline) override;
    std::size_t waitingBytes() override;
    Micros now() override { return system_.now(); }
    bool write(std::string_view bytes) override;
    Wake sleepUntil(Micros deadline) override { return system_.sleepUntil(deadline); }
    void suspend() override {}
    void restore() override {}
    void prepareEmergencyRestore(std::string_view /*bytes*/) override {}

    struct Pipe;

private:
    SystemApi& system_;
    std::shared_ptr<Pipe> pipe_;  // shared with its reading thread, which may outlive this
    void* output_ = nullptr;
};

}  // namespace zuba
