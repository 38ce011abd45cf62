#include "vt/key_input.hpp"

#include <algorithm>

namespace zuba {

KeyDecoder::Host keyHostOf(const TerminalFeatures& features) {
    if (features.cursor == TerminalFeatures::Cursor::LinuxConsole) return KeyDecoder::Host::LinuxConsole;
    if (features.wordMoves == TerminalFeatures::WordMoves::OptionArrows) return KeyDecoder::Host::Mac;
    return KeyDecoder::Host::AnyTerminal;
}

KeyInput::KeyInput(KeyStream& io, KeyDecoder::Host host)
    : io_(io), fromTerminal_(io.keysFromTerminal()), decoder_(host) {}

// A terminal that is gone ends the run as quietly as a request to end.
Wake KeyInput::await(KeyQueue& keys, std::optional<Micros> wakeBy) {
    std::optional<Micros> deadline = wakeBy;
    if (fromTerminal_)
        if (const auto due = decoder_.deadline()) deadline = std::min(deadline.value_or(*due), *due);
    const KeyStream::ReadResult result = io_.read(buffer_, deadline);
    if (result.wake == Wake::EndOfInput && fromTerminal_) return Wake::Stop;
    if (result.wake != Wake::Ready) return result.wake;
    if (result.count > 0)
        take({buffer_.data(), result.count}, keys);
    else if (fromTerminal_)
        decoder_.expire(io_.now(), keys);
    return Wake::Ready;
}

// What waits is counted first and read up to that count: whatever comes
// while it is read stays for later.
void KeyInput::discardWaiting() {
    for (std::size_t left = io_.waitingBytes(); left > 0;) {
        const KeyStream::ReadResult result = io_.read({buffer_.data(), std::min(left, buffer_.size())}, io_.now());
        if (result.wake != Wake::Ready || result.count == 0) return;
        skip({buffer_.data(), result.count});
        left -= std::min(left, result.count);
    }
}

void KeyInput::awaitReplies(Micros deadline) {
    while (!decoder_.replies().attributes && io_.now() < deadline) {
        const KeyStream::ReadResult result = io_.read(buffer_, deadline);
        if (result.wake != Wake::Ready || result.count == 0) return;
        skip({buffer_.data(), result.count});
    }
}

void KeyInput::take(std::span<const std::uint8_t> bytes, KeyQueue& keys) {
    if (fromTerminal_) {
        decoder_.feed(bytes, io_.now(), keys);
        return;
    }
    for (std::uint8_t byte : bytes) keys.push(Key::character(byte));
}

// A terminal's bytes still go through the decoder, so that a key whose
// sequence the last of them begin is not taken for letters when the rest
// comes, and answers to the start's queries among them still count.
void KeyInput::skip(std::span<const std::uint8_t> bytes) {
    if (fromTerminal_) decoder_.skip(bytes, io_.now());
}

}  // namespace zuba
