#include "vt/key_decoder.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "vt/key_sequences.hpp"

namespace zuba {

namespace {

constexpr std::uint8_t escByte = 0x1b;
constexpr std::uint8_t bell = 0x07;
constexpr Key escKey = Key::character(27);

using modifier::alt;
using modifier::ctrl;
using modifier::shift;

bool isSequenceByte(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x7e; }
bool isFinalByte(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7e; }
bool isDigit(std::uint32_t c) { return c >= '0' && c <= '9'; }
bool isLetter(std::uint32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// rxvt ends a Shift-held key with '$', a byte that elsewhere only ever
// introduces more of a sequence; it follows nothing but the key's number.
bool endsRxvtShiftKey(std::span<const std::uint8_t> body, std::uint8_t byte) {
    return byte == '$' && !body.empty() && std::all_of(body.begin(), body.end(), isDigit);
}

std::optional<Key> plainKey(std::uint8_t byte) {
    switch (byte) {
        case 0x00: return std::nullopt;  // Ctrl+Space, Ctrl+2 or a line break: no PC key text
        case 0x08:
        case 0x7f: return pcKey(NamedKey::Backspace, 0);  // Backspace sends either; Ctrl+Backspace the other
        case 0x0a: return pcKey(NamedKey::Enter, 0);      // tmux sends it for the keypad's Enter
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

// None for a body that holds anything other than parameters: the private
// marker of a reply or a mouse report, or intermediate bytes.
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

// The event type that kitty gives a key's release, after its modifiers.
constexpr std::uint32_t kittyRelease = 3;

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

// The modifier parameter that the parameters give in the row's form, 1 for
// none; nothing where they do not have the form.
std::optional<std::uint32_t> modifierParameter(const KeySequence& row, const Parameters& p) {
    const bool xtermModified = p.count == 2 && p.value[0] <= 1;
    switch (row.form) {
        case Form::Bare:
            if (p.count == 0) return 1;
            break;
        case Form::BareOrXtermModifiers:
            if (p.count == 0) return 1;
            if (xtermModified) return p.value[1];
            break;
        case Form::XtermModifiers:
            if (xtermModified) return p.value[1];
            break;
        case Form::ModifierAlone:
            if (p.count == 1) return p.value[0];
            break;
        case Form::Numbered:
            if (p.count == 1 && p.value[0] == row.number) return 1;
            if (p.count == 2 && p.value[0] == row.number) return p.value[1];
            break;
        case Form::Exactly:
            if (p.count == 1 && p.value[0] == row.number && p.second[0] == 0) return 1;
            break;
    }
    return std::nullopt;
}

// What the decoder knows of where it runs, to pick among rows of the same bytes.
struct Context {
    bool keyboardProtocol = false;
    bool linuxConsole = false;
    bool mac = false;

    bool holds(When when) const {
        switch (when) {
            case When::Always: return true;
            case When::KeyboardProtocol: return keyboardProtocol;
            case When::LinuxConsole: return linuxConsole;
        }
        return false;
    }
};

// A Mac's Option with Left or Right is the word move, which Ctrl gives on the PC.
Mods wordMoveOnAMac(SequenceKey key, Mods mods) {
    const bool arrow =
        key.kind == SequenceKey::Kind::Named && (key.name == NamedKey::Left || key.name == NamedKey::Right);
    return arrow && mods == alt ? ctrl : mods;
}

// A key that the PC gives no code with its modifiers is dropped.
std::optional<Key> press(SequenceKey key, Mods held, Context context) {
    const Mods given = held | key.implied;
    const Mods mods = context.mac ? wordMoveOnAMac(key, given) : given;
    switch (key.kind) {
        case SequenceKey::Kind::Named: return pcKey(key.name, mods);
        case SequenceKey::Kind::Keypad: return keypadCharacter(key.character, mods);
    }
    return std::nullopt;
}

Context contextOf(bool keyboardProtocol, KeyDecoder::Host host) {
    return {keyboardProtocol, host == KeyDecoder::Host::LinuxConsole, host == KeyDecoder::Host::Mac};
}

// rxvt ends a key with '^' for Ctrl, '$' for Shift and '@' for both where
// other terminals put '~' and a modifier parameter.
std::optional<Mods> rxvtModifiers(std::uint8_t final) {
    switch (final) {
        case '^': return ctrl;
        case '$': return shift;
        case '@': return ctrl | shift;
        default: return std::nullopt;
    }
}

// The first row of the table that the sequence matches where the decoder
// runs, and the modifier parameter it gives.
struct Match {
    const KeySequence* row = nullptr;
    std::uint32_t modifierParameter = 1;
};

std::optional<Match> findSequence(Introducer introducer, const Parameters& p, std::uint8_t final, Context context) {
    for (const KeySequence& row : keySequences) {
        if (row.introducer != introducer || row.final != final || !context.holds(row.when)) continue;
        if (const std::optional<std::uint32_t> parameter = modifierParameter(row, p)) return Match{&row, *parameter};
    }
    return std::nullopt;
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
    switch (code) {
        case '\t': return pcKey(NamedKey::Tab, mods);
        case '\r': return pcKey(NamedKey::Enter, mods);
        case 27: return pcKey(NamedKey::Esc, mods);
        case 127: return pcKey(NamedKey::Backspace, mods);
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

// "code;mods:event u".
std::optional<Key> kittyKey(const Parameters& p, Mods held) {
    if (p.count == 0 || p.second[1] == kittyRelease) return std::nullopt;
    const std::optional<Mods> mods = modifiers(p.value[1]);
    if (!mods) return std::nullopt;
    return kittyPress(p.value[0], *mods | held);
}

// Releases, which only further kitty protocol flags report, are no key
// presses; nor is anything with a modifier that the PC keyboard lacks.
std::optional<Key> sequenceKey(Introducer introducer, std::span<const std::uint8_t> body, std::uint8_t final, Mods held,
                               Context context) {
    const std::optional<Parameters> p = parseParameters(body);
    if (!p) return std::nullopt;
    if (const std::optional<Mods> rxvt = rxvtModifiers(final)) {
        if (p->count != 1) return std::nullopt;
        final = '~';
        held |= *rxvt;
    }
    if (const std::optional<Match> match = findSequence(introducer, *p, final, context)) {
        const std::optional<Mods> mods = modifiers(match->modifierParameter);
        if (!mods || p->second[1] == kittyRelease) return std::nullopt;
        return press(match->row->key, *mods | held, context);
    }
    if (introducer == Introducer::Csi && final == 'u') return kittyKey(*p, held);
    return std::nullopt;
}

}  // namespace

void KeyDecoder::feed(std::span<const std::uint8_t> bytes, Micros now, KeyQueue& keys) {
    // What waited past its deadline before these bytes came must not join them.
    expire(now, keys);
    for (const std::uint8_t byte : bytes) step(byte, now, keys);
}

void KeyDecoder::skip(std::span<const std::uint8_t> bytes, Micros now) {
    expire(now, skipped_);
    skipped_.clear();
    for (const std::uint8_t byte : bytes) {
        step(byte, now, skipped_);
        skipped_.clear();
    }
}

// A string opener whose string never came was typed with Alt held.
void KeyDecoder::expire(Micros now, KeyQueue& keys) {
    const std::optional<Micros> due = deadline();
    if (!due || now < *due) return;
    const State was = state_;
    const std::uint8_t opener = opener_;
    reset();
    if (was == State::Escape) keys.push(escKey);
    if (was == State::AltEscape) {
        keys.push(escKey);
        keys.push(escKey);
    }
    if (was == State::StringOpener)
        if (const std::optional<Key> key = altKey(opener)) keys.push(*key);
}

// A sequence or string waits from its last byte, so one that keeps coming,
// however long or slow, is dropped whole and none of it becomes keys.
std::optional<Micros> KeyDecoder::deadline() const {
    switch (state_) {
        // An unfinished UTF-8 character waits without a deadline: terminals
        // send characters whole, so only a split read leaves one pending, no
        // key waits behind it, and any byte that does not continue it ends it.
        case State::Ground:
        case State::Utf8: return std::nullopt;
        case State::Escape:
        case State::AltEscape:
        case State::StringOpener: return lastByteAt_ + escWait;
        case State::Csi:
        case State::Ss3:
        case State::LinuxFunction:
        case State::Oversized:
        case State::String:
        case State::StringEsc: return lastByteAt_ + sequenceWait;
    }
    return std::nullopt;
}

void KeyDecoder::step(std::uint8_t byte, Micros now, KeyQueue& keys) {
    lastByteAt_ = now;
    switch (state_) {
        case State::Ground: ground(byte, keys); return;
        case State::Utf8: utf8(byte, keys); return;
        case State::Escape: escape(byte, keys); return;
        case State::AltEscape: altEscape(byte, keys); return;
        case State::StringOpener: stringOpener(byte, now); return;
        case State::Csi:
        case State::Ss3: sequence(byte, now, keys); return;
        case State::LinuxFunction: linuxFunction(byte, keys); return;
        case State::Oversized: oversized(byte, keys); return;
        case State::String: string(byte, now); return;
        case State::StringEsc: stringEsc(byte, now); return;
    }
}

void KeyDecoder::ground(std::uint8_t byte, KeyQueue& keys) {
    if (byte == escByte) {
        enter(State::Escape);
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

void KeyDecoder::utf8(std::uint8_t byte, KeyQueue& keys) {
    if ((byte & 0xc0) != 0x80) {
        abandon(byte, keys);
        return;
    }
    utf8Char_ = (utf8Char_ << 6) | (byte & 0x3f);
    if (--utf8Left_ > 0) return;
    const char32_t c = utf8Char_;
    const bool valid = c >= utf8Min_ && c <= 0x10ffff && !(c >= 0xd800 && c <= 0xdfff);
    reset();
    if (valid) keys.push(typedCharacter(c));
}

void KeyDecoder::escape(std::uint8_t byte, KeyQueue& keys) {
    switch (byte) {
        case escByte: enter(State::AltEscape); return;
        case '[': enter(State::Csi); return;
        case 'O': enter(State::Ss3); return;
        case 'P':
        case ']':
        case '_':
        case '^':
        case 'X':
            enter(State::StringOpener);
            opener_ = byte;
            return;
        case '\t':  // the Linux console's Shift-Tab
            reset();
            if (const std::optional<Key> key = pcKey(NamedKey::Tab, shift)) keys.push(*key);
            return;
        default: break;
    }
    reset();
    if (const std::optional<Key> key = altChord(byte)) keys.push(*key);
}

// Terminal.app sends ESC b and ESC f for Option+Left and Option+Right, and so
// do iTerm2's "Natural Text Editing" keys.
std::optional<Key> KeyDecoder::altChord(std::uint8_t byte) const {
    if (host_ == Host::Mac && byte == 'b') return pcKey(NamedKey::Left, ctrl);
    if (host_ == Host::Mac && byte == 'f') return pcKey(NamedKey::Right, ctrl);
    return altKey(byte);
}

// ESC ESC [ and ESC ESC O are a key with Alt held; before anything else the
// first ESC was the Esc key and the second starts afresh.
void KeyDecoder::altEscape(std::uint8_t byte, KeyQueue& keys) {
    if (byte == '[' || byte == 'O') {
        enter(byte == '[' ? State::Csi : State::Ss3);
        alt_ = true;
        return;
    }
    keys.push(escKey);
    state_ = State::Escape;
    escape(byte, keys);
}

// A terminal sends a string whole, in one burst: a byte within the Esc wait
// of its opener carries it on. A person's Alt chord is followed by nothing so
// soon, and expire() makes it the key.
void KeyDecoder::stringOpener(std::uint8_t byte, Micros now) {
    const bool kept = opener_ == 'P' || opener_ == ']';
    enter(State::String);
    keptString_ = kept;
    string(byte, now);
}

// A byte that cannot be part of a sequence is a key typed while the sequence
// was still arriving, or the ESC of a new one: it ends the sequence unfinished.
void KeyDecoder::sequence(std::uint8_t byte, Micros now, KeyQueue& keys) {
    if (!isSequenceByte(byte)) {
        abandon(byte, keys);
        return;
    }
    const std::span<const std::uint8_t> body(body_, bodyLength_);
    if (state_ == State::Csi && body.empty() && byte == '[') {
        state_ = State::LinuxFunction;
    } else if (isFinalByte(byte) || (state_ == State::Csi && endsRxvtShiftKey(body, byte))) {
        finishSequence(byte, now, keys);
    } else if (bodyLength_ == bodyCapacity) {
        state_ = State::Oversized;
    } else {
        body_[bodyLength_++] = byte;
    }
}

void KeyDecoder::linuxFunction(std::uint8_t byte, KeyQueue& keys) {
    if (!isSequenceByte(byte)) {
        abandon(byte, keys);
        return;
    }
    const std::optional<Key> key =
        sequenceKey(Introducer::LinuxFunction, {}, byte, alt_ ? alt : Mods{0}, contextOf(keyboardProtocol_, host_));
    reset();
    if (key) keys.push(*key);
}

void KeyDecoder::oversized(std::uint8_t byte, KeyQueue& keys) {
    if (!isSequenceByte(byte)) {
        abandon(byte, keys);
    } else if (isFinalByte(byte)) {
        reset();
    }
}

// Strings are replies and carry no keys: only their terminators end them, BEL
// or ESC \, and CAN or SUB cut them off. Of a DCS or an OSC only its first
// bytes are kept, to read a cursor's shape or colour out of it, so any
// length passes without growing anything.
void KeyDecoder::string(std::uint8_t byte, Micros now) {
    constexpr std::uint8_t cancel = 0x18;
    constexpr std::uint8_t substitute = 0x1a;
    if (byte == bell) {
        finishString(now);
    } else if (byte == cancel || byte == substitute) {
        reset();
    } else if (byte == escByte) {
        state_ = State::StringEsc;
    } else if (keptString_ && bodyLength_ < bodyCapacity) {
        body_[bodyLength_++] = byte;
    }
}

// An ESC followed by anything other than '\' does not end the string: the
// string goes on, spoilt, and tells nothing.
void KeyDecoder::stringEsc(std::uint8_t byte, Micros now) {
    if (byte == '\\') {
        finishString(now);
        return;
    }
    state_ = State::String;
    keptString_ = false;
    string(byte, now);
}

// DECRQSS answers "1 $ r n SP q" for a valid request; DECSCUSR has the
// shapes 0 to 6, and no other may ever be sent back. OSC 12 answers with the
// cursor's colour after "12;". A body that filled up is no whole reply: it
// is longer than either.
void KeyDecoder::finishString(Micros now) {
    if (keptString_ && expectingReplies(now)) {
        const std::string_view text(reinterpret_cast<const char*>(body_), bodyLength_);
        if (opener_ == 'P') noteCursorShape(text);
        if (opener_ == ']' && text.starts_with(cursorColourReply))
            if (const auto colour = ReportedColour::parse(text.substr(cursorColourReply.size())))
                replies_.cursorColour = colour;
    }
    reset();
}

void KeyDecoder::noteCursorShape(std::string_view text) {
    constexpr int mostShape = 6;
    constexpr std::string_view valid = "1$r";
    constexpr std::string_view shapeEnd = " q";
    if (text.size() == valid.size() + 1 + shapeEnd.size() && text.starts_with(valid) && text.ends_with(shapeEnd)) {
        const char digit = text[valid.size()];
        if (digit >= '0' && digit <= '0' + mostShape) replies_.cursorShape = digit - '0';
    }
}

void KeyDecoder::abandon(std::uint8_t byte, KeyQueue& keys) {
    reset();
    ground(byte, keys);
}

void KeyDecoder::finishSequence(std::uint8_t final, Micros now, KeyQueue& keys) {
    const Introducer introducer = state_ == State::Ss3 ? Introducer::Ss3 : Introducer::Csi;
    if (introducer == Introducer::Csi) noteReply(final, now);
    const std::optional<Key> key =
        sequenceKey(introducer, {body_, bodyLength_}, final, alt_ ? alt : Mods{0}, contextOf(keyboardProtocol_, host_));
    reset();
    if (key) keys.push(*key);
}

// CSI ? flags u answers the kitty query; CSI ? ... c is DA1, the last answer.
void KeyDecoder::noteReply(std::uint8_t final, Micros now) {
    if (bodyLength_ == 0 || body_[0] != '?' || !expectingReplies(now)) return;
    if (final == 'u') replies_.keyboardProtocol = true;
    if (final == 'c') noteAttributes();
}

// DA1's first parameter is the terminal's class: 1 and 6 a VT100's or a
// VT102's, which know no DCS, 62 and up a VT220's or a later one's.
void KeyDecoder::noteAttributes() {
    constexpr std::uint32_t vt220 = 62;
    std::uint32_t terminalClass = 0;
    for (std::size_t i = 1; i < bodyLength_ && isDigit(body_[i]) && terminalClass < vt220; ++i)
        terminalClass = terminalClass * 10 + (body_[i] - '0');
    if (terminalClass >= vt220) replies_.controlStrings = true;
    replies_.attributes = true;
    repliesOutstanding_ = false;
}

bool KeyDecoder::expectingReplies(Micros now) const { return repliesOutstanding_ && now < repliesDue_; }

void KeyDecoder::enter(State state) {
    state_ = state;
    bodyLength_ = 0;
}

void KeyDecoder::reset() {
    state_ = State::Ground;
    alt_ = false;
    opener_ = 0;
    keptString_ = false;
    bodyLength_ = 0;
    utf8Left_ = 0;
}

}  // namespace zuba
