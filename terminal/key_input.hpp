#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "console/key_queue.hpp"
#include "console/terminal_io.hpp"
#include "terminal/key_decoder.hpp"

namespace zuba {

// The keys that come in through a terminal's input: a terminal's bytes are
// decoded into PC keys, while from a pipe or a file every byte is a key of
// its own, as the PC took them from a redirected keyboard.
class KeyInput {
public:
    enum class Outcome : std::uint8_t {
        Ready,       // keys may have been added, or the deadline passed
        EndOfInput,  // a pipe or a file has run out of keys
        Stop,        // the run must end: asked to, or the terminal is gone
        Suspend,     // the run was asked to stop for a while
    };

    explicit KeyInput(TerminalIo& io);

    // Whether the keys come from a terminal, which can also answer queries.
    bool fromTerminal() const { return decoded_; }

    // Waits for input until `wakeBy` (none: no limit) or a pending Esc's
    // deadline, whichever comes first, and adds the keys it brings.
    Outcome await(KeyQueue& keys, std::optional<TerminalIo::Micros> wakeBy);
    // Throws away the input that waits now, and no more: a producer that
    // always has more cannot keep it going, and no key of it is kept.
    void discardWaiting();
    // Reads until the terminal's answer to the start's queries has come or
    // `deadline` has passed; the keys that come meanwhile are thrown away.
    void awaitReplies(TerminalIo::Micros deadline);

    // The terminal has been asked about itself just now: its answers count for a while.
    void expectReplies() { decoder_.expectReplies(nowMillis()); }
    const KeyDecoder::Replies& replies() const { return decoder_.replies(); }
    void useKeyboardProtocol() { decoder_.useKeyboardProtocol(); }

private:
    void take(std::span<const std::uint8_t> bytes, KeyQueue& keys);
    void skip(std::span<const std::uint8_t> bytes);
    KeyDecoder::Millis nowMillis() { return io_.now() / 1000; }

    TerminalIo& io_;
    bool decoded_;
    KeyDecoder decoder_;
    std::array<std::uint8_t, 4096> buffer_{};
};

}  // namespace zuba
