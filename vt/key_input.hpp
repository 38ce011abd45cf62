#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "console/key_queue.hpp"
#include "frontend/key_source.hpp"
#include "frontend/key_stream.hpp"
#include "vt/key_decoder.hpp"
#include "vt/terminal_features.hpp"

namespace zuba {

// The keys that come in through a terminal's input: a terminal's bytes are
// decoded into PC keys, while from a pipe or a file every byte is a key of
// its own, as the PC took them from a redirected keyboard.
// Where a terminal's bytes mean other keys than elsewhere: on the Linux
// console, which the features tell by its cursor of its own, and on a Mac's
// terminal, where Option with the arrows moves by words.
KeyDecoder::Host keyHostOf(const TerminalFeatures& features);

class KeyInput final : public KeySource {
public:
    KeyInput(KeyStream& io, KeyDecoder::Host host);

    // Whether the keys come from a terminal, which can also answer queries.
    bool fromTerminal() const { return fromTerminal_; }

    // Waits for input until `wakeBy` (none: no limit) or a pending Esc's
    // deadline, whichever comes first, and adds the keys it brings.
    Wake await(KeyQueue& keys, std::optional<Micros> wakeBy) override;
    // Throws away the input that waits now, and no more: a producer that
    // always has more cannot keep it going, and no key of it is kept.
    void discardWaiting() override;
    // Reads until the terminal's answer to the start's queries has come or
    // `deadline` has passed; the keys that come meanwhile are thrown away.
    void awaitReplies(Micros deadline);

    // The terminal has been asked about itself just now: its answers count for a while.
    void expectReplies() { decoder_.expectReplies(io_.now()); }
    const KeyDecoder::Replies& replies() const { return decoder_.replies(); }
    void useKeyboardProtocol() { decoder_.useKeyboardProtocol(); }

private:
    void take(std::span<const std::uint8_t> bytes, KeyQueue& keys);
    void skip(std::span<const std::uint8_t> bytes);

    KeyStream& io_;
    bool fromTerminal_;
    KeyDecoder decoder_;
    std::array<std::uint8_t, 4096> buffer_{};
};

}  // namespace zuba
