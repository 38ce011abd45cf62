#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "console/key_queue.hpp"
#include "console/wait.hpp"
#include "vt/reported_colour.hpp"

namespace zuba {

// Turns the bytes that a terminal sends into PC keys. It does no I/O and reads
// no clock: bytes come in with the time at which they were read, and expire()
// tells it that time has passed. A lone Esc stays pending until another byte
// comes or its wait runs out; a started escape sequence or string waits
// longer, and one that never completes is dropped whole, never played back as
// letters. Which sequence is which key is the table in key_sequences.hpp.
class KeyDecoder {
public:
    // What the terminal has answered to the console's queries at the start.
    struct Replies {
        bool keyboardProtocol = false;               // it has the kitty keyboard protocol
        bool attributes = false;                     // its DA1 reply, the last of the answers, has come
        bool controlStrings = false;                 // its DA1 told a VT220 or later (62 on), which parses DCS
        std::optional<int> cursorShape;              // the DECSCUSR shape it reported, 0 to 6
        std::optional<ReportedColour> cursorColour;  // the colour it reported for the cursor (OSC 12)
    };

    // Where the game runs, where the same bytes mean another key.
    enum class Host : std::uint8_t {
        AnyTerminal,
        LinuxConsole,  // a bare CSI P is its Pause key, not st's Delete
        // a Mac's terminal: Option+Left and Option+Right, which come as ESC b
        // and ESC f or as Alt with the arrows, are Ctrl-Left and Ctrl-Right,
        // the word moves, as macOS keeps Ctrl with the arrows for itself
        Mac,
    };

    static constexpr Micros escWait = 50'000;          // a lone ESC is the Esc key after this long
    static constexpr Micros sequenceWait = 1'000'000;  // a started sequence is dropped this long after its last byte
    // A terminal answers the start's queries within a round trip, well under
    // this even over a slow remote link; past it, bytes that look like an
    // answer are someone typing them, and tell nothing.
    static constexpr Micros replyWait = 1'000'000;
    static constexpr std::size_t longestSequence = 64;

    explicit KeyDecoder(Host host = Host::AnyTerminal) : host_(host) {}

    // Decodes the bytes read at `now`, adding finished keys to `keys`.
    void feed(std::span<const std::uint8_t> bytes, Micros now, KeyQueue& keys);

    // Decodes the bytes read at `now` as feed() does, the answers to the
    // queries and a key begun in their last bytes included, but throws away
    // every key they finish, one at a time, so that nothing piles up.
    void skip(std::span<const std::uint8_t> bytes, Micros now);

    // Resolves what is pending if its wait has run out by `now`.
    void expire(Micros now, KeyQueue& keys);

    // When expire() must be called next, if anything is pending.
    std::optional<Micros> deadline() const;

    // The queries went out at `now`: their answers count until the DA1 reply
    // that ends them comes or replyWait has passed, whichever is first.
    // Before it, nothing has been asked, and nothing that looks like an
    // answer counts.
    void expectReplies(Micros now) {
        repliesOutstanding_ = true;
        repliesDue_ = now + replyWait;
        replies_.attributes = false;
    }
    const Replies& replies() const { return replies_; }
    // The kitty keyboard protocol is in use: a bare CSI P is its F1, CSI R its F3.
    void useKeyboardProtocol() { keyboardProtocol_ = true; }

private:
    enum class State : std::uint8_t {
        Ground,         // between keys
        Utf8,           // inside a multi-byte UTF-8 character
        Escape,         // after ESC
        AltEscape,      // after ESC ESC: an Esc key, or Alt held with a sequence's key
        StringOpener,   // after ESC P, X, ], _ or ^: a string if more follows at once, else an Alt chord
        Csi,            // inside ESC [ ...
        Ss3,            // inside ESC O ...
        LinuxFunction,  // after ESC [ [
        Oversized,      // inside a sequence too long to keep, skipped up to its final byte
        String,         // inside an OSC, DCS, APC, PM or SOS string
        StringEsc,      // ESC seen inside a string: perhaps the start of its terminator
    };

    // ESC, the introducer and the final byte count towards the longest
    // sequence too; only the bytes between them are kept.
    static constexpr std::size_t bodyCapacity = longestSequence - 3;
    static constexpr std::string_view cursorColourReply = "12;";

    void step(std::uint8_t byte, Micros now, KeyQueue& keys);
    void ground(std::uint8_t byte, KeyQueue& keys);
    void startUtf8(std::uint8_t lead);
    void utf8(std::uint8_t byte, KeyQueue& keys);
    void escape(std::uint8_t byte, KeyQueue& keys);
    void altEscape(std::uint8_t byte, KeyQueue& keys);
    void stringOpener(std::uint8_t byte, Micros now);
    void sequence(std::uint8_t byte, Micros now, KeyQueue& keys);
    void linuxFunction(std::uint8_t byte, KeyQueue& keys);
    void oversized(std::uint8_t byte, KeyQueue& keys);
    void string(std::uint8_t byte, Micros now);
    void stringEsc(std::uint8_t byte, Micros now);
    void abandon(std::uint8_t byte, KeyQueue& keys);
    std::optional<Key> altChord(std::uint8_t byte) const;
    void finishSequence(std::uint8_t final, Micros now, KeyQueue& keys);
    void noteReply(std::uint8_t final, Micros now);
    void noteAttributes();
    void finishString(Micros now);
    void noteCursorShape(std::string_view text);
    bool expectingReplies(Micros now) const;
    void enter(State state);
    void reset();

    Host host_;
    State state_ = State::Ground;
    Micros lastByteAt_ = 0;            // when the last byte of the pending ESC, sequence or string came
    bool alt_ = false;                 // the sequence had an extra ESC in front: Alt held
    std::uint8_t opener_ = 0;          // the byte after ESC that may open a string or be an Alt chord
    bool keptString_ = false;          // the string is a DCS or an OSC, unspoilt so far: perhaps a reply worth reading
    bool keyboardProtocol_ = false;    // the kitty keyboard protocol is in use
    bool repliesOutstanding_ = false;  // the start's queries went out and have not all been answered
    Micros repliesDue_ = 0;            // when their answers stop counting
    Replies replies_;
    KeyQueue skipped_;                      // the keys that skip() throws away, never more than one step's
    std::uint8_t body_[bodyCapacity] = {};  // the bytes of a sequence after its introducer
    std::size_t bodyLength_ = 0;
    char32_t utf8Char_ = 0;  // the character decoded so far
    int utf8Left_ = 0;       // continuation bytes still expected
    char32_t utf8Min_ = 0;   // the smallest character its length may encode
};

}  // namespace zuba
