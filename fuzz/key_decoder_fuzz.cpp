// The key decoder fed any bytes at any timing. The input is a run of records,
// each an action byte, a time byte, a length byte and that many bytes read
// from the terminal:
//
//   action & 3   0 feed the bytes; 1 expire, then feed; 2 feed, then expire;
//                3 expire only (the record has no bytes)
//   action & 4   take every waiting key out of the queue afterwards
//   action & 8   the start's queries go out first (expectReplies)
//   time         how far the clock moves first: 0-127 that many milliseconds,
//                128-252 steps of 16 ms up to 1984, 253 one past the pending
//                deadline, 254 one before it, 255 exactly to it
//
// Two decoders read the same bytes, one in the chunks given and one a byte
// per read at the same moment; they must give the same keys. After every
// record:
//   - no more keys came out than bytes went in, and no key is out of range;
//   - a reported deadline lies ahead of the clock, expire() before it does
//     nothing, and expire() at it or later leaves nothing pending and gives
//     at most two keys, each an Esc or the Alt chord of a string opener that
//     no string followed (Alt+P, Alt+X);
//   - a cursor shape taken from a reply is one of DECSCUSR's, 0 to 6;
//   - with no deadline, expire() at any later time gives nothing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "console/key_queue.hpp"
#include "fuzz/fuzz_input.hpp"
#include "vt/key_decoder.hpp"

namespace {

using zuba::Key;
using zuba::KeyDecoder;
using zuba::KeyQueue;
using zuba::Micros;

constexpr Key escKey = Key::character(27);
constexpr Key altP = Key::extended(25);
constexpr Key altX = Key::extended(45);

std::vector<Key> drain(KeyQueue& keys) {
    std::vector<Key> taken;
    while (const auto key = keys.pop()) taken.push_back(*key);
    return taken;
}

// Time moves on by a byte of the input: to the deadline or just beside it,
// by up to 127 ms, or by steps of 16 ms up to two seconds.
Micros advanced(std::uint8_t code, Micros now, std::optional<Micros> due) {
    if (code == 255) return due && *due > now ? *due : now;
    if (code == 254) return due && *due - 1 > now ? *due - 1 : now;
    if (code == 253) return due && *due + 1 > now ? *due + 1 : now;
    if (code < 128) return now + Micros{code} * 1000;
    return now + static_cast<Micros>(code - 128) * 16'000;
}

// The scan codes of the PC's extended keys run from Shift-Tab to Alt-F12.
bool plausible(Key key) {
    if (key.kind == Key::Kind::Extended) return key.code >= zuba::scan::shiftTab && key.code <= zuba::scan::altF11 + 1;
    if (key.kind == Key::Kind::Break || key.kind == Key::Kind::Foreign) return key.code == 0;
    return true;
}

void checkTiming(const KeyDecoder& decoder, Micros now) {
    const std::optional<Micros> due = decoder.deadline();
    if (!due) {
        KeyDecoder later = decoder;
        KeyQueue keys;
        later.expire(now + 1'000'000'000, keys);
        ZUBA_REQUIRE(keys.empty());
        return;
    }
    ZUBA_REQUIRE(*due > now);

    KeyDecoder early = decoder;
    KeyQueue earlyKeys;
    early.expire(*due - 1, earlyKeys);
    ZUBA_REQUIRE(earlyKeys.empty());
    ZUBA_REQUIRE(early.deadline() == due);

    for (const Micros when : {*due, *due + 1, *due + 1'000'000}) {
        KeyDecoder expired = decoder;
        KeyQueue keys;
        expired.expire(when, keys);
        ZUBA_REQUIRE(!expired.deadline().has_value());
        ZUBA_REQUIRE(keys.size() <= 2);
        for (const Key key : drain(keys)) ZUBA_REQUIRE(key == escKey || key == altP || key == altX);
        // Nothing is left to come out later either.
        expired.expire(when + 1'000'000, keys);
        ZUBA_REQUIRE(keys.empty());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zuba::fuzz::Input input(data, size);
    KeyDecoder whole;   // reads each record's bytes in one go
    KeyDecoder single;  // reads them one byte at a time
    KeyQueue wholeKeys;
    KeyQueue singleKeys;
    std::size_t bytesFed = 0;
    std::size_t keysTaken = 0;  // keys already drained from wholeKeys
    Micros now = 0;

    while (!input.empty()) {
        const std::uint8_t action = input.byte();
        now = advanced(input.byte(), now, whole.deadline());
        const int kind = action & 3;
        const auto chunk = kind == 3 ? std::span<const std::uint8_t>{} : input.bytes(input.byte());

        if (action & 8) {
            whole.expectReplies(now);
            single.expectReplies(now);
        }

        if (kind == 1 || kind == 3) {
            whole.expire(now, wholeKeys);
            single.expire(now, singleKeys);
        }
        if (kind != 3) {
            whole.feed(chunk, now, wholeKeys);
            // An empty read passes the time as well.
            if (chunk.empty()) single.feed(chunk, now, singleKeys);
            for (std::size_t i = 0; i < chunk.size(); ++i) single.feed(chunk.subspan(i, 1), now, singleKeys);
            bytesFed += chunk.size();
        }
        if (kind == 2) {
            whole.expire(now, wholeKeys);
            single.expire(now, singleKeys);
        }

        // As the console does: once the terminal has answered the kitty
        // query, a bare CSI P is F1.
        if (whole.replies().keyboardProtocol) {
            whole.useKeyboardProtocol();
            single.useKeyboardProtocol();
        }

        ZUBA_REQUIRE(keysTaken + wholeKeys.size() <= bytesFed);
        ZUBA_REQUIRE(whole.deadline() == single.deadline());
        ZUBA_REQUIRE(whole.replies().keyboardProtocol == single.replies().keyboardProtocol);
        ZUBA_REQUIRE(whole.replies().attributes == single.replies().attributes);
        ZUBA_REQUIRE(whole.replies().cursorShape == single.replies().cursorShape);
        ZUBA_REQUIRE(whole.replies().cursorShape.value_or(0) >= 0 && whole.replies().cursorShape.value_or(0) <= 6);
        checkTiming(whole, now);

        if (action & 4) {
            const std::vector<Key> a = drain(wholeKeys);
            const std::vector<Key> b = drain(singleKeys);
            ZUBA_REQUIRE(a == b);
            for (const Key key : a) ZUBA_REQUIRE(plausible(key));
            keysTaken += a.size();
        }
    }
    const std::vector<Key> a = drain(wholeKeys);
    const std::vector<Key> b = drain(singleKeys);
    ZUBA_REQUIRE(a == b);
    for (const Key key : a) ZUBA_REQUIRE(plausible(key));
    return 0;
}
