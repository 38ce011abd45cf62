#include "console/key_decoder.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "console/cp437.hpp"

namespace zuba {

namespace {

constexpr std::uint8_t escByte = 0x1b;
constexpr std::uint8_t bell = 0x07;
constexpr Key escKey = Key::character(27);

// Modifier bits as xterm and kitty number them: their parameter is 1 plus these.
using Mods = std::uint8_t;
constexpr Mods shift = 1;
constexpr Mods alt = 2;
constexpr Mods ctrl = 4;

bool isSequenceByte(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x7e; }
bool isFinalByte(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7e; }
bool isDigit(std::uint32_t c) { return c >= '0' && c <= '9'; }
bool isLetter(std::uint32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// rxvt ends a Shift-held key with '$', a byte that elsewhere only ever
// introduces more of a sequence; it follows nothing but the key's number.
bool endsRxvtShiftKey(std::span<const std::uint8_t> body, std::uint8_t byte) {
    return byte == '$' && !body.empty() && std::all_of(body.begin(), body.end(), isDigit);
}

// The PC keyboard numbers its letter keys by where they sit, a to z.
constexpr std::array<std::uint8_t, 26> letterScan = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Alt gives a PC key only with a letter, a digit, minus or equals.
std::optional<Key> altKey(std::uint32_t c) {
    if (isLetter(c)) return Key::extended(letterScan[(c | 0x20) - 'a']);
    if (c >= '1' && c <= '9') return Key::extended(static_cast<std::uint8_t>(scan::alt1 + (c - '1')));
    if (c == '0') return Key::extended(scan::alt1 + 9);
    if (c == '-') return Key::extended(scan::alt1 + 10);
    if (c == '=') return Key::extended(scan::alt1 + 11);
    return std::nullopt;
}

// Ctrl with a letter, '[', '\' or ']' gives the same control code as on a
// legacy terminal, so the kitty protocol changes no key's meaning.
std::optional<Key> ctrlKey(std::uint32_t c) {
    if (isLetter(c) || c == '[' || c == '\\' || c == ']') return Key::character(static_cast<std::uint8_t>(c & 0x1f));
    return std::nullopt;
}

// A character that code page 437 lacks has no key text, but a typed line
// must still refuse it with a beep, so it is not simply dropped.
Key typedCharacter(char32_t c) {
    const std::optional<std::uint8_t> code = cp437::fromUnicode(c);
    return code ? Key::character(*code) : Key::foreign();
}

std::optional<Key> plainKey(std::uint8_t byte) {
    switch (byte) {
        case 0x00: return std::nullopt;  // Ctrl+Space, Ctrl+2 or a line break: no PC key text
        case 0x08:
        case 0x7f: return Key::character(8);   // Backspace sends either; Ctrl+Backspace the other
        case 0x0a: return Key::character(13);  // tmux sends it for the keypad's Enter
        default: return Key::character(byte);
    }
}

// The numeric parameters of a sequence, "n;m". Of each parameter only the
// first two ':' fields are kept: kitty puts a key or its modifiers first and
// the event type second.
struct Parameters {
    static constexpr std::size_t most = 3;                // kitty's key, modifiers and text
    static constexpr std::uint32_t ceiling = 10'000'000;  // above every key and character number
    std::uint32_t value[most] = {};
    std::uint32_t second[most] = {};
    std::size_t count = 0;
};

// None for a body that holds anything but parameters: the private marker of a
// reply or a mouse report, or intermediate bytes.
std::optional<Parameters> parseParameters(std::span<const std::uint8_t> body) {
    Parameters p;
    if (body.empty()) return p;
    p.count = 1;
    std::size_t field = 0;
    for (const std::uint8_t byte : body) {
        if (isDigit(byte)) {
            std::uint32_t* target = field == 0 ? &p.value[p.count - 1] : field == 1 ? &p.second[p.count - 1] : nullptr;
            if (target) *target = std::min(*target * 10 + (byte - '0'), Parameters::ceiling);
        } else if (byte == ':') {
            ++field;
        } else if (byte == ';' && p.count < Parameters::most) {
            ++p.count;
            field = 0;
        } else {
            return std::nullopt;
        }
    }
    return p;
}

// None where a modifier is held that the PC keyboard lacks (Super, Hyper,
// Meta). Caps Lock and Num Lock change no PC key code, so they are ignored.
std::optional<Mods> modifiers(std::uint32_t parameter) {
    if (parameter <= 1) return Mods{0};
    constexpr std::uint32_t pcModifiers = shift | alt | ctrl;
    constexpr std::uint32_t lockModifiers = 64 | 128;
    const std::uint32_t bits = parameter - 1;
    if ((bits & ~(pcModifiers | lockModifiers)) != 0) return std::nullopt;
    return static_cast<Mods>(bits & pcModifiers);
}

// A key that a sequence names, before the held modifiers are applied.
struct NamedKey {
    enum class Kind : std::uint8_t { Cursor, Function, BackTab };
    Kind kind = Kind::Cursor;
    std::uint8_t scan = 0;      // a cursor key's scan code
    std::uint8_t ctrlScan = 0;  // its scan code with Ctrl; 0 where the PC has none
    std::uint8_t number = 0;    // a function key's number, 1 to 12
    Mods implied = 0;           // modifiers that the sequence itself stands for
};

constexpr NamedKey cursorKey(std::uint8_t scanCode, std::uint8_t ctrlScan = 0) {
    return {NamedKey::Kind::Cursor, scanCode, ctrlScan, 0, 0};
}
constexpr NamedKey functionKey(std::uint8_t number, Mods implied = 0) {
    return {NamedKey::Kind::Function, 0, 0, number, implied};
}
constexpr NamedKey withImplied(NamedKey key, Mods implied) {
    key.implied = implied;
    return key;
}

constexpr NamedKey upKey = cursorKey(scan::up);
constexpr NamedKey downKey = cursorKey(scan::down);
constexpr NamedKey rightKey = cursorKey(scan::right, scan::ctrlRight);
constexpr NamedKey leftKey = cursorKey(scan::left, scan::ctrlLeft);
constexpr NamedKey homeKey = cursorKey(scan::home, scan::ctrlHome);
constexpr NamedKey endKey = cursorKey(scan::end, scan::ctrlEnd);
constexpr NamedKey pageUpKey = cursorKey(scan::pageUp, scan::ctrlPageUp);
constexpr NamedKey pageDownKey = cursorKey(scan::pageDown, scan::ctrlPageDown);
constexpr NamedKey insertKey = cursorKey(scan::insert);
constexpr NamedKey deleteKey = cursorKey(scan::del);
constexpr NamedKey backTabKey = {NamedKey::Kind::BackTab};

// Alt wins over Ctrl and Ctrl over Shift, as the PC reports them.
Key functionKeyWith(std::uint8_t number, Mods mods) {
    if (number <= 10) {
        const std::uint8_t first = (mods & alt)     ? scan::altF1
                                   : (mods & ctrl)  ? scan::ctrlF1
                                   : (mods & shift) ? scan::shiftF1
                                                    : scan::f1;
        return Key::extended(static_cast<std::uint8_t>(first + number - 1));
    }
    const std::uint8_t first = (mods & alt)     ? scan::altF11
                               : (mods & ctrl)  ? scan::ctrlF11
                               : (mods & shift) ? scan::shiftF11
                                                : scan::f11;
    return Key::extended(static_cast<std::uint8_t>(first + number - 11));
}

// Shift alone moves the cursor as the key without it does; a cursor key that
// the PC gives no code with its modifiers is dropped.
std::optional<Key> press(NamedKey key, Mods held) {
    const Mods mods = held | key.implied;
    switch (key.kind) {
        case NamedKey::Kind::Function: return functionKeyWith(key.number, mods);
        case NamedKey::Kind::BackTab:
            if (mods & (alt | ctrl)) return std::nullopt;
            return Key::extended(scan::shiftTab);
        case NamedKey::Kind::Cursor:
            if (mods & alt) return std::nullopt;
            if (mods & ctrl) return key.ctrlScan ? std::optional(Key::extended(key.ctrlScan)) : std::nullopt;
            return Key::extended(key.scan);
    }
    return std::nullopt;
}

std::optional<NamedKey> arrowKey(std::uint8_t letter) {
    switch (letter | 0x20) {
        case 'a': return upKey;
        case 'b': return downKey;
        case 'c': return rightKey;
        case 'd': return leftKey;
        default: return std::nullopt;
    }
}

// After ESC [. Bare, 'P' is the Linux console's Pause key, or F1 where the
// kitty protocol is in use, and 'R' no key at all; with parameters they are
// F1 and F3. rxvt sends Shift-arrows in lowercase.
std::optional<NamedKey> csiLetterKey(std::uint8_t final, bool bare, bool keyboardProtocol) {
    switch (final) {
        case 'A':
        case 'B':
        case 'C':
        case 'D': return arrowKey(final);
        case 'H': return homeKey;
        case 'F': return endKey;
        case 'P': return bare && !keyboardProtocol ? std::nullopt : std::optional(functionKey(1));
        case 'Q': return functionKey(2);
        case 'R': return bare ? std::nullopt : std::optional(functionKey(3));
        case 'S': return functionKey(4);
        case 'Z': return backTabKey;
        case 'a':
        case 'b':
        case 'c':
        case 'd':
            if (!bare) return std::nullopt;
            return withImplied(*arrowKey(final), shift);
        default: return std::nullopt;
    }
}

// After ESC O. rxvt sends Ctrl-arrows in lowercase.
std::optional<NamedKey> ss3LetterKey(std::uint8_t final) {
    switch (final) {
        case 'A':
        case 'B':
        case 'C':
        case 'D': return arrowKey(final);
        case 'a':
        case 'b':
        case 'c':
        case 'd': return withImplied(*arrowKey(final), ctrl);
        case 'H': return homeKey;
        case 'F': return endKey;
        case 'P':
        case 'Q':
        case 'R':
        case 'S': return functionKey(static_cast<std::uint8_t>(final - 'P' + 1));
        default: return std::nullopt;
    }
}

// The key of a sequence ending in a letter, bare or as "1;m" with modifiers.
std::optional<Key> letterSequenceKey(bool ss3, const Parameters& p, std::uint8_t final, Mods held,
                                     bool keyboardProtocol) {
    const bool bare = p.count == 0;
    const bool modified = p.count == 2 && p.value[0] <= 1;
    if (!bare && !modified) return std::nullopt;
    const std::optional<Mods> mods = modified ? modifiers(p.value[1]) : Mods{0};
    const std::optional<NamedKey> key = ss3 ? ss3LetterKey(final) : csiLetterKey(final, bare, keyboardProtocol);
    if (!mods || !key) return std::nullopt;
    return press(*key, *mods | held);
}

// The number in "n ~": the VT220 numbering, with rxvt's and VT220's own
// numbers for Home and End, and the Linux console's and rxvt's for
// Shift-F3 to Shift-F10.
std::optional<NamedKey> numberedKey(std::uint32_t n) {
    switch (n) {
        case 1:
        case 7: return homeKey;
        case 2: return insertKey;
        case 3: return deleteKey;
        case 4:
        case 8: return endKey;
        case 5: return pageUpKey;
        case 6: return pageDownKey;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15: return functionKey(static_cast<std::uint8_t>(n - 10));
        case 17:
        case 18:
        case 19:
        case 20:
        case 21: return functionKey(static_cast<std::uint8_t>(n - 11));
        case 23:
        case 24: return functionKey(static_cast<std::uint8_t>(n - 12));
        case 25:
        case 26: return functionKey(static_cast<std::uint8_t>(n - 22), shift);
        case 28:
        case 29: return functionKey(static_cast<std::uint8_t>(n - 23), shift);
        case 31:
        case 32:
        case 33:
        case 34: return functionKey(static_cast<std::uint8_t>(n - 24), shift);
        default: return std::nullopt;
    }
}

// "n;m ~", or rxvt's "n ^", "n $" and "n @", whose last byte stands for Ctrl,
// Shift, or both.
std::optional<Key> numberSequenceKey(const Parameters& p, std::uint8_t final, Mods held) {
    std::optional<Mods> mods;
    if (final == '~' && p.count == 1) mods = Mods{0};
    if (final == '~' && p.count == 2) mods = modifiers(p.value[1]);
    if (final == '^' && p.count == 1) mods = ctrl;
    if (final == '$' && p.count == 1) mods = shift;
    if (final == '@' && p.count == 1) mods = ctrl | shift;
    const std::optional<NamedKey> key = numberedKey(p.value[0]);
    if (!mods || !key) return std::nullopt;
    return press(*key, *mods | held);
}

// kitty numbers the keys without a character (F13 and up, Menu, the keypad,
// media keys) in the private use area; they are no typed character.
bool isTypedCharacter(std::uint32_t code) {
    const bool surrogate = code >= 0xd800 && code <= 0xdfff;
    const bool privateUse = code >= 0xe000 && code <= 0xf8ff;
    return code >= 0x20 && code <= 0x10ffff && !surrogate && !privateUse;
}

// A key of the kitty keyboard protocol: its Unicode code, or one from the
// private use area for keys without a character.
std::optional<Key> kittyPress(std::uint32_t code, Mods mods) {
    constexpr std::uint32_t printScreen = 57361;
    constexpr std::uint32_t pause = 57362;
    const bool ctrlWithoutAlt = (mods & ctrl) && !(mods & alt);
    switch (code) {
        case pause: return ctrlWithoutAlt ? std::optional(Key::ctrlBreak()) : std::nullopt;
        case printScreen: return ctrlWithoutAlt ? std::optional(Key::extended(scan::ctrlPrintScreen)) : std::nullopt;
        case '\t':
            if (mods == 0) return Key::character('\t');
            if (mods == shift) return Key::extended(scan::shiftTab);
            return std::nullopt;
        case '\r':
        case 27:
        case 127:
            if (mods & alt) return std::nullopt;
            return plainKey(static_cast<std::uint8_t>(code));
        default: break;
    }
    if (mods & alt) return altKey(code);
    if (mods & ctrl) return ctrlKey(code);
    if (mods & shift) {
        if (!isLetter(code)) return std::nullopt;  // the shifted character depends on the keyboard layout
        return Key::character(static_cast<std::uint8_t>(code & ~0x20u));
    }
    if (!isTypedCharacter(code)) return std::nullopt;
    return typedCharacter(code);
}

// "code;mods:event u". Key releases, which only further protocol flags
// report, are no key presses.
std::optional<Key> kittyKey(const Parameters& p, Mods held) {
    constexpr std::uint32_t release = 3;
    if (p.count == 0 || p.second[1] == release) return std::nullopt;
    const std::optional<Mods> mods = modifiers(p.value[1]);
    if (!mods) return std::nullopt;
    return kittyPress(p.value[0], *mods | held);
}

std::optional<Key> sequenceKey(bool ss3, std::span<const std::uint8_t> body, std::uint8_t final, Mods held,
                               bool keyboardProtocol) {
    const std::optional<Parameters> p = parseParameters(body);
    if (!p) return std::nullopt;
    if (ss3) return letterSequenceKey(true, *p, final, held, keyboardProtocol);
    switch (final) {
        case '~':
        case '^':
        case '$':
        case '@': return numberSequenceKey(*p, final, held);
        case 'u': return kittyKey(*p, held);
        default: return letterSequenceKey(false, *p, final, held, keyboardProtocol);
    }
}

}  // namespace

void KeyDecoder::feed(std::span<const std::uint8_t> bytes, Millis now, KeyQueue& keys) {
    // What waited past its deadline before these bytes came must not join them.
    expire(now, keys);
    for (const std::uint8_t byte : bytes) step(byte, now, keys);
}

void KeyDecoder::expire(Millis now, KeyQueue& keys) {
    const std::optional<Millis> due = deadline();
    if (!due || now < *due) return;
    const State was = state_;
    reset();
    if (was == State::Escape) keys.push(escKey);
    if (was == State::AltEscape) {
        keys.push(escKey);
        keys.push(escKey);
    }
}

std::optional<KeyDecoder::Millis> KeyDecoder::deadline() const {
    switch (state_) {
        // An unfinished UTF-8 character waits without a deadline: terminals
        // send characters whole, so only a split read leaves one pending, no
        // key waits behind it, and any byte that does not continue it ends it.
        case State::Ground:
        case State::Utf8: return std::nullopt;
        case State::Escape:
        case State::AltEscape: return startedAt_ + escWait;
        case State::Csi:
        case State::Ss3:
        case State::LinuxFunction:
        case State::Oversized:
        case State::String:
        case State::StringEsc: return startedAt_ + sequenceWait;
    }
    return std::nullopt;
}

void KeyDecoder::step(std::uint8_t byte, Millis now, KeyQueue& keys) {
    switch (state_) {
        case State::Ground: ground(byte, now, keys); return;
        case State::Utf8: utf8(byte, now, keys); return;
        case State::Escape: escape(byte, now, keys); return;
        case State::AltEscape: altEscape(byte, now, keys); return;
        case State::Csi:
        case State::Ss3: sequence(byte, now, keys); return;
        case State::LinuxFunction: linuxFunction(byte, now, keys); return;
        case State::Oversized: oversized(byte, now, keys); return;
        case State::String: string(byte); return;
        case State::StringEsc: stringEsc(byte, now, keys); return;
    }
}

void KeyDecoder::ground(std::uint8_t byte, Millis now, KeyQueue& keys) {
    if (byte == escByte) {
        enter(State::Escape, now);
    } else if (byte >= 0x80) {
        startUtf8(byte);
    } else if (const std::optional<Key> key = plainKey(byte)) {
        keys.push(*key);
    }
}

// A stray continuation byte, and a lead byte that can only start an overlong
// form or a character beyond U+10FFFF, start nothing.
void KeyDecoder::startUtf8(std::uint8_t lead) {
    if (lead >= 0xc2 && lead <= 0xdf) {
        utf8Char_ = lead & 0x1f;
        utf8Left_ = 1;
        utf8Min_ = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        utf8Char_ = lead & 0x0f;
        utf8Left_ = 2;
        utf8Min_ = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        utf8Char_ = lead & 0x07;
        utf8Left_ = 3;
        utf8Min_ = 0x10000;
    } else {
        return;
    }
    state_ = State::Utf8;
}

void KeyDecoder::utf8(std::uint8_t byte, Millis now, KeyQueue& keys) {
    if ((byte & 0xc0) != 0x80) {
        abandon(byte, now, keys);
        return;
    }
    utf8Char_ = (utf8Char_ << 6) | (byte & 0x3f);
    if (--utf8Left_ > 0) return;
    const char32_t c = utf8Char_;
    const bool valid = c >= utf8Min_ && c <= 0x10ffff && !(c >= 0xd800 && c <= 0xdfff);
    reset();
    if (valid) keys.push(typedCharacter(c));
}

void KeyDecoder::escape(std::uint8_t byte, Millis now, KeyQueue& keys) {
    switch (byte) {
        case escByte: enter(State::AltEscape, now); return;
        case '[': enter(State::Csi, now); return;
        case 'O': enter(State::Ss3, now); return;
        case 'P':
            enter(State::String, now);
            controlString_ = true;
            return;
        case ']':
        case '_':
        case '^':
        case 'X': enter(State::String, now); return;
        case '\t':  // the Linux console's Shift-Tab
            reset();
            keys.push(Key::extended(scan::shiftTab));
            return;
        default: break;
    }
    reset();
    if (const std::optional<Key> key = altKey(byte)) keys.push(*key);
}

// ESC ESC [ and ESC ESC O are a key with Alt held; before anything else the
// first ESC was the Esc key and the second starts afresh.
void KeyDecoder::altEscape(std::uint8_t byte, Millis now, KeyQueue& keys) {
    if (byte == '[' || byte == 'O') {
        enter(byte == '[' ? State::Csi : State::Ss3, now);
        alt_ = true;
        return;
    }
    keys.push(escKey);
    state_ = State::Escape;
    escape(byte, now, keys);
}

// A byte that cannot be part of a sequence is a key typed while the sequence
// was still arriving, or the ESC of a new one: it ends the sequence unfinished.
void KeyDecoder::sequence(std::uint8_t byte, Millis now, KeyQueue& keys) {
    if (!isSequenceByte(byte)) {
        abandon(byte, now, keys);
        return;
    }
    const std::span<const std::uint8_t> body(body_, bodyLength_);
    if (state_ == State::Csi && body.empty() && byte == '[') {
        state_ = State::LinuxFunction;
    } else if (isFinalByte(byte) || (state_ == State::Csi && endsRxvtShiftKey(body, byte))) {
        finishSequence(byte, keys);
    } else if (bodyLength_ == bodyCapacity) {
        state_ = State::Oversized;
    } else {
        body_[bodyLength_++] = byte;
    }
}

void KeyDecoder::linuxFunction(std::uint8_t byte, Millis now, KeyQueue& keys) {
    if (!isSequenceByte(byte)) {
        abandon(byte, now, keys);
        return;
    }
    const Mods held = alt_ ? alt : 0;
    reset();
    if (byte >= 'A' && byte <= 'E') keys.push(functionKeyWith(static_cast<std::uint8_t>(byte - 'A' + 1), held));
}

void KeyDecoder::oversized(std::uint8_t byte, Millis now, KeyQueue& keys) {
    if (!isSequenceByte(byte)) {
        abandon(byte, now, keys);
    } else if (isFinalByte(byte)) {
        reset();
    }
}

// Strings are replies and carry no keys; of a DCS only its first bytes are
// kept, to read a cursor shape out of it, so any length passes without
// growing anything.
void KeyDecoder::string(std::uint8_t byte) {
    if (byte == bell) {
        finishString();
    } else if (byte == escByte) {
        state_ = State::StringEsc;
    } else if (controlString_ && bodyLength_ < bodyCapacity) {
        body_[bodyLength_++] = byte;
    }
}

// DECRQSS answers "1 $ r n SP q" for a valid request.
void KeyDecoder::finishString() {
    const std::string_view text(reinterpret_cast<const char*>(body_), bodyLength_);
    constexpr std::string_view valid = "1$r";
    constexpr std::string_view shapeEnd = " q";
    if (controlString_ && text.starts_with(valid) && text.ends_with(shapeEnd)) {
        const std::string_view digits = text.substr(valid.size(), text.size() - valid.size() - shapeEnd.size());
        const bool shapeNumber =
            !digits.empty() && digits.size() <= 2 &&
            std::all_of(digits.begin(), digits.end(), [](char c) { return isDigit(static_cast<std::uint8_t>(c)); });
        if (shapeNumber) {
            int shape = 0;
            for (char c : digits) shape = shape * 10 + (c - '0');
            replies_.cursorShape = shape;
        }
    }
    reset();
}

// ESC \ ends a string; an ESC followed by anything else ends it as well and
// starts a new escape, as terminals treat it.
void KeyDecoder::stringEsc(std::uint8_t byte, Millis now, KeyQueue& keys) {
    if (byte == '\\') {
        finishString();
        return;
    }
    enter(State::Escape, now);
    escape(byte, now, keys);
}

void KeyDecoder::abandon(std::uint8_t byte, Millis now, KeyQueue& keys) {
    reset();
    ground(byte, now, keys);
}

void KeyDecoder::finishSequence(std::uint8_t final, KeyQueue& keys) {
    if (state_ == State::Csi) noteReply(final);
    const std::optional<Key> key =
        sequenceKey(state_ == State::Ss3, {body_, bodyLength_}, final, alt_ ? alt : Mods{0}, keyboardProtocol_);
    reset();
    if (key) keys.push(*key);
}

// CSI ? flags u answers the kitty query; CSI ? ... c is DA1.
void KeyDecoder::noteReply(std::uint8_t final) {
    if (bodyLength_ == 0 || body_[0] != '?') return;
    if (final == 'u') replies_.keyboardProtocol = true;
    if (final == 'c') replies_.attributes = true;
}

void KeyDecoder::enter(State state, Millis now) {
    state_ = state;
    startedAt_ = now;
    bodyLength_ = 0;
}

void KeyDecoder::reset() {
    state_ = State::Ground;
    alt_ = false;
    controlString_ = false;
    bodyLength_ = 0;
    utf8Left_ = 0;
}

}  // namespace zuba
