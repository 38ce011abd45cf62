#include "vt/key_decoder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/keys.hpp"
#include "tests/support/printers.hpp"
#include "vt/key_sequences.hpp"

namespace zuba {

namespace {

using namespace std::string_literals;
// The tests tell the time in milliseconds, as the waits are reckoned.
using Millis = std::int64_t;
constexpr Micros inMicros(Millis ms) { return ms * 1000; }
using Keys = std::vector<Key>;

using testing::ch;
using testing::ext;
constexpr Key esc = Key::character(27);
constexpr Key foreign = Key::foreign();

// Shows control and non-ASCII bytes as C escapes, ESC as \e, so that a
// test's name and a failure say what the terminal sent.
std::string visible(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
            case 0x1b: out += "\\e"; break;
            case '\a': out += "\\a"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\\': out += "\\\\"; break;
            default:
                if (byte < 0x20 || byte >= 0x7f) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%02x", byte);
                    out += hex;
                } else {
                    out += c;
                }
        }
    }
    return out;
}

std::span<const std::uint8_t> asBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

Keys drain(KeyQueue& queue) {
    Keys keys;
    while (const std::optional<Key> key = queue.pop()) keys.push_back(*key);
    return keys;
}

Keys feed(KeyDecoder& decoder, std::string_view bytes, Millis now) {
    KeyQueue queue;
    decoder.feed(asBytes(bytes), inMicros(now), queue);
    return drain(queue);
}

Keys expire(KeyDecoder& decoder, Millis now) {
    KeyQueue queue;
    decoder.expire(inMicros(now), queue);
    return drain(queue);
}

Keys joined(Keys first, const Keys& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// How the decoder is set up for a case: on any terminal, with the kitty
// keyboard protocol in use, on the Linux console, or on a Mac's terminal.
enum class Where : std::uint8_t { AnyTerminal, KeyboardProtocol, LinuxConsole, Mac };

KeyDecoder::Host hostOf(Where setup) {
    switch (setup) {
        case Where::LinuxConsole: return KeyDecoder::Host::LinuxConsole;
        case Where::Mac: return KeyDecoder::Host::Mac;
        case Where::AnyTerminal:
        case Where::KeyboardProtocol: break;
    }
    return KeyDecoder::Host::AnyTerminal;
}

KeyDecoder decoderFor(Where setup) {
    KeyDecoder decoder(hostOf(setup));
    if (setup == Where::KeyboardProtocol) decoder.useKeyboardProtocol();
    return decoder;
}

struct Case {
    std::string bytes;
    Keys keys;
    Where setup = Where::AnyTerminal;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << visible(c.bytes);
    if (c.setup == Where::KeyboardProtocol) *out << " with the kitty protocol";
    if (c.setup == Where::LinuxConsole) *out << " on the Linux console";
    if (c.setup == Where::Mac) *out << " on a Mac";
}

Case onKittyProtocol(std::string bytes, Keys keys) {
    return {std::move(bytes), std::move(keys), Where::KeyboardProtocol};
}
Case onLinuxConsole(std::string bytes, Keys keys) { return {std::move(bytes), std::move(keys), Where::LinuxConsole}; }
Case onMac(std::string bytes, Keys keys) { return {std::move(bytes), std::move(keys), Where::Mac}; }

// A CSI of exactly `length` bytes that is Ctrl-Left, padded with leading zeros.
std::string ctrlLeftOfLength(std::size_t length) { return "\033[" + std::string(length - 6, '0') + "1;5D"; }

// What terminals send for keys, each read whole, written down from the
// terminals' own documentation and from key presses seen in them (not from
// the decoder's table). Every row is complete: it leaves nothing pending.
const std::vector<Case>& terminalCases() {
    static const std::vector<Case> cases = {
        // Plain bytes, the same on every terminal.
        {"k", {ch('k')}},
        {"Kk", {ch('K'), ch('k')}},
        {"\r", {ch(13)}},
        {"\t", {ch(9)}},
        {"\177", {ch(8)}},
        {"\b", {ch(8)}},
        {"\003", {ch(3)}},
        {"\001\032", {ch(1), ch(26)}},
        {"\034\037", {ch(28), ch(31)}},
        {"a\0b"s, {ch('a'), ch('b')}},

        // xterm: normal and application cursor mode, modifiers as "1;m".
        {"\033[A", {ext(72)}},
        {"\033[B", {ext(80)}},
        {"\033[C", {ext(77)}},
        {"\033[D", {ext(75)}},
        {"\033OA", {ext(72)}},
        {"\033OB", {ext(80)}},
        {"\033OC", {ext(77)}},
        {"\033OD", {ext(75)}},
        {"\033[H", {ext(71)}},
        {"\033[F", {ext(79)}},
        {"\033OH", {ext(71)}},
        {"\033OF", {ext(79)}},
        {"\033[2~", {ext(82)}},
        {"\033[3~", {ext(83)}},
        {"\033[5~", {ext(73)}},
        {"\033[6~", {ext(81)}},
        {"\033[1;5D", {ext(115)}},
        {"\033[1;5C", {ext(116)}},
        {"\033[1;5F", {ext(117)}},
        {"\033[6;5~", {ext(118)}},
        {"\033[1;5H", {ext(119)}},
        {"\033[5;5~", {ext(132)}},
        {"\033[1;6D", {ext(115)}},
        {"\033[1;2D", {ext(75)}},
        {"\033[1;2A", {ext(72)}},
        {"\033[1;5A", {}},
        {"\033[1;5B", {}},
        {"\033[2;5~", {}},
        {"\033[3;5~", {}},
        {"\033[1;3D", {}},
        {"\033[1;7C", {}},
        {"\033[5;3~", {}},
        {"\033[1;9D", {}},
        {"\033OP", {ext(59)}},
        {"\033OQ", {ext(60)}},
        {"\033OR", {ext(61)}},
        {"\033OS", {ext(62)}},
        {"\033[15~", {ext(63)}},
        {"\033[17~", {ext(64)}},
        {"\033[18~", {ext(65)}},
        {"\033[19~", {ext(66)}},
        {"\033[20~", {ext(67)}},
        {"\033[21~", {ext(68)}},
        {"\033[23~", {ext(133)}},
        {"\033[24~", {ext(134)}},
        {"\033[1;2P", {ext(84)}},
        {"\033[1;2R", {ext(86)}},
        {"\033[1;5R", {ext(96)}},
        {"\033[R", {}},
        {"\033[1;2S", {ext(87)}},
        {"\033[15;2~", {ext(88)}},
        {"\033[21;2~", {ext(93)}},
        {"\033[1;5P", {ext(94)}},
        {"\033[1;5Q", {ext(95)}},
        {"\033[21;5~", {ext(103)}},
        {"\033[1;3P", {ext(104)}},
        {"\033[21;3~", {ext(113)}},
        {"\033[1;7P", {ext(104)}},
        {"\033[1;6S", {ext(97)}},
        {"\033[23;2~", {ext(135)}},
        {"\033[24;2~", {ext(136)}},
        {"\033[23;5~", {ext(137)}},
        {"\033[24;5~", {ext(138)}},
        {"\033[23;3~", {ext(139)}},
        {"\033[24;3~", {ext(140)}},
        {"\033[24;7~", {ext(140)}},
        {"\033[Z", {ext(15)}},
        {"\033[E", {}},
        {"\033OE", {}},
        {"\033[1;5E", {}},
        {"\033q", {ext(16)}},
        {"\033a", {ext(30)}},
        {"\033A", {ext(30)}},
        {"\033m", {ext(50)}},
        {"\033z", {ext(44)}},
        {"\0331", {ext(120)}},
        {"\0339", {ext(128)}},
        {"\0330", {ext(129)}},
        {"\033-", {ext(130)}},
        {"\033=", {ext(131)}},
        {"\033\033OP", {ext(104)}},

        // VTE: as xterm; Backspace may be configured to send 0x08.
        {"\033[1;5D\033[1;5C", {ext(115), ext(116)}},
        {"\033OH\033OF", {ext(71), ext(79)}},
        {"\033[1;2Q", {ext(85)}},
        {"\033x", {ext(45)}},
        {"\b\177", {ch(8), ch(8)}},

        // tmux: Home and End as VT220 numbers, keypad Enter as a line feed.
        {"\033[1~", {ext(71)}},
        {"\033[4~", {ext(79)}},
        {"\033[1;5~", {ext(119)}},
        {"\033[4;5~", {ext(117)}},
        {"\n", {ch(13)}},
        {"\033[1;3A", {}},
        {"\033[Z\t", {ext(15), ch(9)}},

        // kitty: its protocol's "code;mods u" and its own F1 to F4.
        {"\033[27u", {esc}},
        {"\033[97;5u", {ch(1)}},
        {"\033[99;5u", {ch(3)}},
        {"\033[122;5u", {ch(26)}},
        {"\033[97;6u", {ch(1)}},
        {"\033[92;5u", {ch(28)}},
        {"\033[91;5u", {ch(27)}},
        {"\033[97;133u", {ch(1)}},
        {"\033[97;3u", {ext(30)}},
        {"\033[97;7u", {ext(30)}},
        {"\033[49;3u", {ext(120)}},
        {"\033[61;3u", {ext(131)}},
        {"\033[97;2u", {ch('A')}},
        {"\033[97u", {ch('a')}},
        {"\033[228u", {ch(132)}},
        {"\033[57362;5u", {Key::ctrlBreak()}},
        {"\033[57361;5u", {ext(114)}},
        {"\033[57362u", {}},
        {"\033[57361u", {}},
        {"\033[57362;3u", {}},
        {"\033[13u", {ch(13)}},
        {"\033[13;5u", {ch(10)}},  // Ctrl+Enter: the PC's line feed
        {"\033[9u", {ch(9)}},
        {"\033[9;2u", {ext(15)}},
        {"\033[9;5u", {}},
        {"\033[127u", {ch(8)}},
        {"\033[27;3u", {}},
        {"\033[27;5u", {esc}},
        {"\033[97;9u", {}},
        {"\033[97;5:3u", {}},
        {"\033[97;5:1u", {ch(1)}},
        {"\033[8364u", {foreign}},
        {"\033[57376u", {}},
        {"\033[57363u", {}},

        // kitty with its protocol on: the keypad's own codes, Num Lock on (the
        // lock's bit 128 in the modifiers) or off.
        {"\033[57399u", {ch('0')}},
        {"\033[57400u", {ch('1')}},
        {"\033[57401u", {ch('2')}},
        {"\033[57402u", {ch('3')}},
        {"\033[57403u", {ch('4')}},
        {"\033[57403;129u", {ch('4')}},
        {"\033[57404u", {ch('5')}},
        {"\033[57405u", {ch('6')}},
        {"\033[57406u", {ch('7')}},
        {"\033[57407u", {ch('8')}},
        {"\033[57408u", {ch('9')}},
        {"\033[57409u", {ch('.')}},
        {"\033[57410u", {ch('/')}},
        {"\033[57411u", {ch('*')}},
        {"\033[57412u", {ch('-')}},
        {"\033[57413u", {ch('+')}},
        {"\033[57414u", {ch(13)}},
        {"\033[57414;5u", {ch(10)}},
        {"\033[57415u", {ch('=')}},
        {"\033[57408;2u", {ch('9')}},
        {"\033[57400;3u", {}},
        {"\033[57400;5u", {ch('1')}},
        {"\033[57417u", {ext(75)}},
        {"\033[57418u", {ext(77)}},
        {"\033[57419u", {ext(72)}},
        {"\033[57420u", {ext(80)}},
        {"\033[57421u", {ext(73)}},
        {"\033[57422u", {ext(81)}},
        {"\033[57423u", {ext(71)}},
        {"\033[57424u", {ext(79)}},
        {"\033[57425u", {ext(82)}},
        {"\033[57426u", {ext(83)}},
        {"\033[57417;5u", {ext(115)}},
        {"\033[57424;5u", {ext(117)}},
        {"\033[57419;5u", {}},
        {"\033[57417;3u", {}},
        {"\033[57417;1:3u", {}},
        {"\033[57427u", {}},
        {"\033[1u", {}},
        {"\033[55296u", {}},
        {"\033[1114112u", {}},
        {"\033[49;2u", {}},
        {"\033[97;5;97;1u", {}},
        {"\033[?1u", {}},
        {"\033[13~", {ext(61)}},
        {"\033[13;2~", {ext(86)}},
        {"\033[13;5~", {ext(96)}},
        {"\033[Q", {ext(60)}},
        {"\033[S", {ext(62)}},

        // rxvt: F1 to F4 numbered, modifiers in the last byte, an ESC in front for Alt.
        {"\033[7~", {ext(71)}},
        {"\033[8~", {ext(79)}},
        {"\033[11~", {ext(59)}},
        {"\033[12~", {ext(60)}},
        {"\033[14~", {ext(62)}},
        {"\033[7^", {ext(119)}},
        {"\033[8^", {ext(117)}},
        {"\033[5^", {ext(132)}},
        {"\033[6^", {ext(118)}},
        {"\033[3^", {}},
        {"\033[2$", {ext(82)}},
        {"\033[11^", {ext(94)}},
        {"\033[21^", {ext(103)}},
        {"\033[23$", {ext(135)}},
        {"\033[24$", {ext(136)}},
        {"\033[23^", {ext(137)}},
        {"\033[25^", {ext(96)}},
        {"\033[11@", {ext(94)}},
        {"\033[8@", {ext(117)}},
        {"\033Oa", {}},
        {"\033Ob", {}},
        {"\033Oc", {ext(116)}},
        {"\033Od", {ext(115)}},
        {"\033[a", {ext(72)}},
        {"\033[b", {ext(80)}},
        {"\033[c", {ext(77)}},
        {"\033[d", {ext(75)}},
        {"\033\033[11~", {ext(104)}},
        {"\033\033[21~", {ext(113)}},
        {"\033\033[23~", {ext(139)}},
        {"\033\033[24~", {ext(140)}},
        {"\033\033[25~", {ext(106)}},
        {"\033\033[A", {}},
        {"\033\033[Z", {}},
        {"\033\033[7^", {}},

        // Linux console: F1 to F5 after "ESC [ [", Shift-F3 to F10 numbered.
        {"\033[[A", {ext(59)}},
        {"\033[[B", {ext(60)}},
        {"\033[[C", {ext(61)}},
        {"\033[[D", {ext(62)}},
        {"\033[[E", {ext(63)}},
        {"\033[25~", {ext(86)}},
        {"\033[26~", {ext(87)}},
        {"\033[28~", {ext(88)}},
        {"\033[29~", {ext(89)}},
        {"\033[31~", {ext(90)}},
        {"\033[32~", {ext(91)}},
        {"\033[33~", {ext(92)}},
        {"\033[34~", {ext(93)}},
        {"\033\t", {ext(15)}},
        {"\033[G", {}},
        {"\033\033[[A", {ext(104)}},

        // st 0.9, TERM st-256color, seen in its default numeric keypad mode.
        {"\033[4h", {ext(82)}},
        {"\033[4l", {ext(82)}},
        // Its End CSI 4~ is tmux's above; its Ctrl-Home is CSI H, the same as Home.
        {"\033[P", {ext(83)}},
        {"\033[J", {ext(117)}},
        {"\033[K", {ext(79)}},
        {"\033[2J", {ext(71)}},
        {"\033[L", {}},
        {"\033[M", {}},
        {"\033[4;5h", {}},
        {"\033[3J", {}},

        // konsole 22.12: F1 to F4 with a modifier as SS3 and the modifier digit.
        {"\033O2P", {ext(84)}},
        {"\033O5P", {ext(94)}},
        {"\033O5Q", {ext(95)}},
        {"\033O5R", {ext(96)}},
        {"\033O5S", {ext(97)}},
        {"\033O3S", {ext(107)}},
        {"\033O6R", {ext(96)}},
        {"\033O9P", {}},
    };
    return cases;
}

// Input that is not a key, broken, or at the limits. Every row is complete too.
const std::vector<Case>& hardCases() {
    static const std::vector<Case> cases = {
        // Replies and reports that carry no key: consumed whole, whatever follows still decodes.
        {"\033[I\033[O", {}},
        {"\033[?1;2c", {}},
        {"\033[?62;22c"
         "k",
         {ch('k')}},
        {"\033[?1u\033[?62c", {}},
        {"\033[12;40R", {}},
        {"\033[24;1R", {}},
        {"\033[5;2R", {}},
        {"\033[1;2c", {}},
        {"\033[4294967393;5u", {}},
        {"\033[4294967298~", {}},
        {"\033[<0;10;20M", {}},
        {"\033[1;2;3;4A", {}},
        {"\033[99~", {}},
        {"\033[1 q", {}},
        {"\033[2;2$y", {}},
        {"\033]11;rgb:0000/0000/0000\033\\", {}},
        {"\033]11;rgb:0000/0000/0000\007"
         "k",
         {ch('k')}},
        {"\033P1$r2 q\033\\"
         "k",
         {ch('k')}},
        {"\033_Gi=1;OK\033\\\033[A", {ext(72)}},
        // Inside a string an ESC that does not end it stays in it.
        {"\033]0;title\033[A\007\033[B", {ext(80)}},
        {"\033P1$r\0334 q\033\\k", {ch('k')}},
        {"\033P1$r2 q\033\033\\k", {ch('k')}},
        {"\033]0;title\030k", {ch('k')}},
        {"\033_Gi=1;\003\032k", {ch('k')}},

        // A byte that cannot belong to a sequence ends it and counts as typed.
        {"\033[1;\003", {ch(3)}},
        {"\033[1;5\177", {ch(8)}},
        {"\033[1\033[B", {ext(80)}},
        {"\033O\033OP", {ext(59)}},
        {"\033[[\rk", {ch(13), ch('k')}},
        {"\033[\xc3\xa4", {ch(132)}},

        // ESC with a byte that gives no Alt key: the pair is dropped.
        {"\033 k", {ch('k')}},
        {"\033\rk", {ch('k')}},
        {"\033\177k", {ch('k')}},
        {"\033\\k", {ch('k')}},
        {"\033\xc3\xa4k", {ch('k')}},
        {"\033\033\033[B", {esc}},
        {"\033\033k", {esc, ext(37)}},

        // UTF-8: code page 437 letters, characters it lacks (refused, not
        // dropped, so a typed line can beep), and broken forms, dropped.
        {"\xc3\xa4\xc3\xb6\xc3\x84\xc3\x96", {ch(132), ch(148), ch(142), ch(153)}},
        {"\xc3\xa1\xc3\x9f", {ch(160), ch(225)}},
        {"\xe2\x82\xa7", {ch(158)}},
        {"\xe2\x82\xac"
         "k",
         {foreign, ch('k')}},
        {"\xe4\xb8\xad"
         "k",
         {foreign, ch('k')}},
        {"\xf0\x9f\x98\x80"
         "k",
         {foreign, ch('k')}},
        {"\xc2\x85"
         "k",
         {foreign, ch('k')}},
        {"a\x80"
         "b",
         {ch('a'), ch('b')}},
        {"\xbf\xbf"
         "k",
         {ch('k')}},
        {"\xc0\xaf"
         "k",
         {ch('k')}},
        {"\xc1\xbf"
         "k",
         {ch('k')}},
        {"\xe0\x80\xaf"
         "k",
         {ch('k')}},
        {"\xe0\x83\xa4"
         "k",
         {ch('k')}},
        {"\xf0\x80\x83\xa4"
         "k",
         {ch('k')}},
        {"\xf0\x80\x80\xaf"
         "k",
         {ch('k')}},
        {"\xed\xa0\x80"
         "k",
         {ch('k')}},
        {"\xf4\x90\x80\x80"
         "k",
         {ch('k')}},
        {"\xf5\x80\x80\x80"
         "k",
         {ch('k')}},
        {"\xff\xfe"
         "k",
         {ch('k')}},
        {"\xc3k", {ch('k')}},
        {"\xe2\x82k", {ch('k')}},
        {"\xc3\033[A", {ext(72)}},
        {"\xc3\xc3\xa4", {ch(132)}},

        // The longest sequence kept, and one byte more.
        {ctrlLeftOfLength(KeyDecoder::longestSequence), {ext(115)}},
        {ctrlLeftOfLength(KeyDecoder::longestSequence + 1) + "k", {ch('k')}},
        {"\033[" + std::string(KeyDecoder::longestSequence, ';') + "u\033[B", {ext(80)}},
        {ctrlLeftOfLength(100).substr(0, 80) + "\003", {ch(3)}},
        {ctrlLeftOfLength(100).substr(0, 80) + "\033[B", {ext(80)}},
    };
    return cases;
}

// Where the same bytes are another key: with the kitty protocol in use, and
// on the Linux console.
const std::vector<Case>& setupCases() {
    static const std::vector<Case> cases = {
        // kitty 0.26 with its protocol on: F1 to F4 without their SS3.
        onKittyProtocol("\033[P", {ext(59)}),
        onKittyProtocol("\033[Q", {ext(60)}),
        onKittyProtocol("\033[R", {ext(61)}),
        onKittyProtocol("\033[S", {ext(62)}),
        onKittyProtocol("\033[1;5P", {ext(94)}),
        onKittyProtocol("\033[4h", {ext(82)}),
        // The Linux console: its Pause key, and no key of st's.
        onLinuxConsole("\033[P", {}),
        onLinuxConsole("\033[R", {}),
        onLinuxConsole("\033[[A", {ext(59)}),
        onLinuxConsole("\033[3~", {ext(83)}),
        // A Mac's Option+Left and Option+Right move by words: Terminal.app's
        // and iTerm2's "Natural Text Editing" ESC b and ESC f, iTerm2's
        // default ESC ESC [ D and ESC ESC [ C, and xterm's form of Alt with
        // them. The other Alt chords and Option keys stay as they are.
        onMac("\033b", {ext(115)}),
        onMac("\033f", {ext(116)}),
        onMac("\033\033[D", {ext(115)}),
        onMac("\033\033[C", {ext(116)}),
        onMac("\033[1;3D", {ext(115)}),
        onMac("\033[1;3C", {ext(116)}),
        onMac("\033[1;5D", {ext(115)}),
        onMac("\033a", {ext(30)}),
        onMac("\033[1;3A", {}),
        onMac("\033[1;7D", {}),
        {"\033b", {ext(48)}},
        {"\033f", {ext(33)}},
        {"\033\033[D", {}},
    };
    return cases;
}

std::vector<Case> allCases() {
    std::vector<Case> cases = terminalCases();
    cases.insert(cases.end(), hardCases().begin(), hardCases().end());
    cases.insert(cases.end(), setupCases().begin(), setupCases().end());
    return cases;
}

class KeyDecoderCase : public ::testing::TestWithParam<Case> {};

TEST_P(KeyDecoderCase, DecodesInOneRead) {
    const Case& c = GetParam();
    KeyDecoder decoder = decoderFor(c.setup);
    EXPECT_EQ(feed(decoder, c.bytes, 0), c.keys);
    EXPECT_FALSE(decoder.deadline().has_value()) << "left pending";
}

INSTANTIATE_TEST_SUITE_P(Terminals, KeyDecoderCase, ::testing::ValuesIn(terminalCases()));
INSTANTIATE_TEST_SUITE_P(RepliesBrokenInputAndLimits, KeyDecoderCase, ::testing::ValuesIn(hardCases()));
INSTANTIATE_TEST_SUITE_P(Setups, KeyDecoderCase, ::testing::ValuesIn(setupCases()));

// The bytes that a row of the table stands for, with Ctrl where it takes a
// modifier: what a terminal sends for that key.
std::string bytesOfRow(const KeySequence& row) {
    std::string bytes = row.introducer == Introducer::Ss3             ? "\033O"
                        : row.introducer == Introducer::LinuxFunction ? "\033[["
                                                                      : "\033[";
    if (row.form == Form::XtermModifiers) bytes += "1;5";
    if (row.form == Form::ModifierAlone) bytes += "5";
    if (row.form == Form::Numbered || row.form == Form::Exactly) bytes += std::to_string(row.number);
    bytes += static_cast<char>(row.final);
    return bytes;
}

Where setupOfRow(const KeySequence& row) {
    switch (row.when) {
        case When::Always: return Where::AnyTerminal;
        case When::KeyboardProtocol: return Where::KeyboardProtocol;
        case When::LinuxConsole: return Where::LinuxConsole;
    }
    return Where::AnyTerminal;
}

// Each row of the table is met by a sequence of the hand-written cases above,
// whose key was written down apart from the table, and decodes to that key:
// a row that an earlier one hides, or a row without a real sequence to
// check it, fails here.
TEST(KeySequenceTable, EveryRowDecodesAsARealSequenceOfTheCases) {
    const std::vector<Case> cases = allCases();
    for (const KeySequence& row : keySequences) {
        const std::string bytes = bytesOfRow(row);
        const Where setup = setupOfRow(row);
        const auto found = std::find_if(cases.begin(), cases.end(),
                                        [&](const Case& c) { return c.bytes == bytes && c.setup == setup; });
        if (found == cases.end()) {
            ADD_FAILURE() << "no case for the row of " << visible(bytes) << " (" << row.source << ")";
            continue;
        }
        KeyDecoder decoder = decoderFor(setup);
        EXPECT_EQ(feed(decoder, bytes, 0), found->keys) << visible(bytes) << " (" << row.source << ")";
    }
}

// Reads may end anywhere; within a sequence's wait the pieces join.
TEST(KeyDecoder, JoinsInputTornAtAnyByte) {
    for (const Case& c : allCases()) {
        for (std::size_t split = 1; split < c.bytes.size(); ++split) {
            KeyDecoder decoder = decoderFor(c.setup);
            const std::string_view bytes = c.bytes;
            const Keys before = feed(decoder, bytes.substr(0, split), 0);
            const Keys after = feed(decoder, bytes.substr(split), 10);
            EXPECT_EQ(joined(before, after), c.keys) << "bytes " << visible(c.bytes) << " torn after byte " << split;
        }
    }
}

TEST(KeyDecoder, JoinsInputReadOneByteAtATime) {
    for (const Case& c : allCases()) {
        KeyDecoder decoder = decoderFor(c.setup);
        Keys keys;
        for (std::size_t i = 0; i < c.bytes.size(); ++i)
            keys = joined(keys, feed(decoder, c.bytes.substr(i, 1), static_cast<Millis>(i)));
        EXPECT_EQ(keys, c.keys) << "bytes " << visible(c.bytes);
    }
}

// One read may hold several keys, of any kinds, back to back.
TEST(KeyDecoder, DecodesEveryPairOfInputsInOneRead) {
    std::vector<Case> cases = terminalCases();
    cases.insert(cases.end(), hardCases().begin(), hardCases().end());
    for (const Case& first : cases) {
        for (const Case& second : cases) {
            KeyDecoder decoder;
            const std::string bytes = first.bytes + second.bytes;
            EXPECT_EQ(feed(decoder, bytes, 0), joined(first.keys, second.keys)) << "bytes " << visible(bytes);
        }
    }
}

TEST(KeyDecoder, SkipsHugeSequencesAndStrings) {
    const std::vector<Case> cases = {
        {"\033[" + std::string(100'000, '1') + "~k", {ch('k')}},
        {"\033[" + std::string(100'000, '9') + ";5u", {}},
        {"\033]" + std::string(100'000, 'x') + "\033\\k", {ch('k')}},
        {"\033P" + std::string(100'000, '\xc3') + "\007k", {ch('k')}},
    };
    for (const Case& c : cases) {
        KeyDecoder decoder;
        EXPECT_EQ(feed(decoder, c.bytes, 0), c.keys) << "bytes " << visible(c.bytes.substr(0, 8)) << "...";
        EXPECT_FALSE(decoder.deadline().has_value());
    }
}

// A timed script: bytes read, or only time passing, then the keys that must
// come out and the deadline that must be left.
struct Step {
    Millis at;
    std::optional<std::string> bytes;  // none: only expire() is called
    Keys keys;
    std::optional<Millis> deadline;
};

Step readAt(Millis at, std::string bytes, Keys keys, std::optional<Millis> deadline = std::nullopt) {
    return {at, std::move(bytes), std::move(keys), deadline};
}

Step idleUntil(Millis at, Keys keys, std::optional<Millis> deadline = std::nullopt) {
    return {at, std::nullopt, std::move(keys), deadline};
}

struct Script {
    std::string name;
    std::vector<Step> steps;
};

void play(const Script& script) {
    KeyDecoder decoder;
    for (std::size_t i = 0; i < script.steps.size(); ++i) {
        const Step& step = script.steps[i];
        const Keys keys = step.bytes ? feed(decoder, *step.bytes, step.at) : expire(decoder, step.at);
        const std::string where = script.name + ", step " + std::to_string(i + 1) + " at " + std::to_string(step.at) +
                                  " ms" + (step.bytes ? ", bytes " + visible(*step.bytes) : std::string(", no bytes"));
        EXPECT_EQ(keys, step.keys) << where;
        EXPECT_EQ(decoder.deadline(), step.deadline ? std::optional(inMicros(*step.deadline)) : std::nullopt) << where;
    }
}

TEST(KeyDecoder, ResolvesPendingInputAsTimePasses) {
    const std::vector<Script> scripts = {
        // A lone ESC is the Esc key once 50 ms pass without another byte.
        {"Esc resolves after its wait", {readAt(0, "\033", {}, 50), idleUntil(49, {}, 50), idleUntil(51, {esc})}},
        {"Esc resolves exactly at its deadline", {readAt(0, "\033", {}, 50), idleUntil(50, {esc})}},
        {"Esc waits from when it came", {readAt(100, "\033", {}, 150), idleUntil(149, {}, 150), idleUntil(150, {esc})}},
        {"Esc then Esc", {readAt(0, "\033\033", {}, 50), idleUntil(50, {esc, esc})}},
        {"Esc then Esc read apart", {readAt(0, "\033", {}, 50), readAt(30, "\033", {}, 80), idleUntil(80, {esc, esc})}},
        {"Esc then a pending Esc", {readAt(0, "\033\033\033", {esc}, 50), idleUntil(50, {esc, esc})}},
        {"Esc then Alt-k", {readAt(0, "\033\033", {}, 50), readAt(10, "k", {esc, ext(37)})}},
        {"a letter after the wait is no Alt key", {readAt(0, "\033", {}, 50), readAt(60, "k", {esc, ch('k')})}},
        {"a bracket after the wait starts no sequence",
         {readAt(0, "\033", {}, 50), readAt(60, "[A", {esc, ch('['), ch('A')})}},
        {"an Esc key read with time to spare",
         {readAt(0, "\033", {}, 50), idleUntil(5000, {esc}), idleUntil(6000, {})}},

        // A started sequence waits up to 1 s, counted from its last byte.
        {"CSI torn 200 ms apart", {readAt(0, "\033[1;", {}, 1000), readAt(200, "5D", {ext(115)})}},
        {"CSI torn into many reads",
         {readAt(0, "\033", {}, 50), readAt(30, "[", {}, 1030), readAt(400, "1;5", {}, 1400),
          readAt(1300, "D", {ext(115)})}},
        {"Alt-F1 torn after its ESC ESC [", {readAt(0, "\033\033[", {}, 1000), readAt(200, "11~", {ext(104)})}},
        {"CSI that never completes",
         {readAt(0, "\033[1;5", {}, 1000), idleUntil(999, {}, 1000), idleUntil(1000, {}),
          readAt(1001, "k", {ch('k')})}},
        {"SS3 that never completes", {readAt(0, "\033O", {}, 1000), idleUntil(1000, {}), readAt(1001, "k", {ch('k')})}},
        {"Linux function key that never completes", {readAt(0, "\033[[", {}, 1000), idleUntil(1000, {})}},
        {"oversized sequence that never ends",
         {readAt(0, ctrlLeftOfLength(100).substr(0, 90), {}, 1000), idleUntil(1000, {}), readAt(1000, "k", {ch('k')})}},
        {"a fragment past its wait joins no later bytes",
         {readAt(0, "\033[1;5", {}, 1000), readAt(1500, "D", {ch('D')})}},

        // Strings wait like sequences; their terminator may be torn too.
        {"string that never ends",
         {readAt(0, "\033]11;rgb:00", {}, 1000), idleUntil(1000, {}), readAt(1000, "k", {ch('k')})}},
        {"string terminator torn",
         {readAt(0, "\033]11;rgb:0000/0000/0000\033", {}, 1000), readAt(5, "\\", {}), readAt(6, "k", {ch('k')})}},
        {"DCS reply torn", {readAt(0, "\033P1$r", {}, 1000), readAt(300, "2 q\033\\", {})}},
        {"DCS reply torn after its opener",
         {readAt(0, "\033P", {}, 50), readAt(30, "1$r2 q\033\\", {}), readAt(40, "k", {ch('k')})}},
        {"DCS reply torn between ESC and P", {readAt(0, "\033", {}, 50), readAt(20, "P1$r2 q\033\\k", {ch('k')})}},

        // An unfinished UTF-8 character waits without a deadline.
        {"two-byte character torn", {readAt(0, "\xc3", {}), readAt(5, "\xa4", {ch(132)})}},
        {"three-byte character torn twice",
         {readAt(0, "\xe2", {}), readAt(1, "\x82", {}), readAt(2, "\xa7", {ch(158)})}},
        {"character torn long ago",
         {readAt(0, "\xc3", {}), idleUntil(100'000, {}), readAt(100'000, "\x96", {ch(153)})}},
    };
    for (const Script& script : scripts) play(script);
}

// Alt with Shift+P, Shift+X, ], _ or ^ sends the bytes that open a string.
// A terminal sends a string in one burst; what follows a person's chord comes
// later, and is keys, the chord itself too where the PC has it.
TEST(KeyDecoder, KeepsEveryKeyAfterAnAltChordThatOpensAString) {
    const std::vector<Script> scripts = {
        {"Alt+Shift+P then Ctrl-C",
         {readAt(0, "\033P", {}, 50), idleUntil(50, {ext(25)}), readAt(100, "\003", {ch(3)})}},
        {"Alt+Shift+X then a key read after the wait",
         {readAt(0, "\033X", {}, 50), readAt(60, "k", {ext(45), ch('k')})}},
        {"Alt+] then keys", {readAt(0, "\033]", {}, 50), readAt(70, "1\r", {ch('1'), ch(13)})}},
        {"Alt+_ then Ctrl-C", {readAt(0, "\033_", {}, 50), readAt(51, "\003", {ch(3)})}},
        {"Alt+^ then a key", {readAt(0, "\033^", {}, 50), idleUntil(50, {}), readAt(300, "k", {ch('k')})}},
        {"Alt+Shift+P twice",
         {readAt(0, "\033P", {}, 50), readAt(200, "\033P", {ext(25)}, 250), idleUntil(250, {ext(25)})}},
        {"Esc then Alt+Shift+P", {readAt(0, "\033\033P", {esc}, 50), idleUntil(50, {ext(25)})}},
        {"a string that goes on at once", {readAt(0, "\033P", {}, 50), readAt(49, "x", {}, 1049)}},
    };
    for (const Script& script : scripts) play(script);
}

// A sequence or string that keeps coming is dropped whole however long it
// takes; keys typed after one that has died still come, after the wait.
TEST(KeyDecoder, DropsLongAndSlowSequencesAndStringsWhole) {
    const std::vector<Script> scripts = {
        {"CSI arriving over seconds",
         {readAt(0, "\033[1", {}, 1000), readAt(800, "1", {}, 1800), readAt(1600, "1", {}, 2600),
          readAt(2400, ";5", {}, 3400), readAt(3200, "~", {}), readAt(3300, "k", {ch('k')})}},
        {"oversized CSI arriving over seconds",
         {readAt(0, "\033[" + std::string(100, '1'), {}, 1000), readAt(900, std::string(100, '2'), {}, 1900),
          readAt(1800, "3~", {}), readAt(1801, "k", {ch('k')})}},
        {"OSC arriving over seconds",
         {readAt(0, "\033]11;", {}, 1000), readAt(600, "rgb:00", {}, 1600), readAt(1200, "00/0000", {}, 2200),
          readAt(2100, "/0000\a", {}), readAt(2101, "k", {ch('k')})}},
        {"DCS whose terminator comes late",
         {readAt(0, "\033P1$r2 q\033", {}, 1000), readAt(999, "\\", {}), readAt(1000, "k", {ch('k')})}},
        {"a malformed reply with an ESC inside",
         {readAt(0, "\033P1$r\0334 q", {}, 1000), readAt(10, "\033\\", {}), readAt(20, "k", {ch('k')})}},
        {"keys after a dead fragment",
         {readAt(0, "\033[1", {}, 1000), readAt(500, "2", {}, 1500), idleUntil(1500, {}),
          readAt(1600, "k1", {ch('k'), ch('1')})}},
        {"keys after a dead string",
         {readAt(0, "\033]0;ti", {}, 1000), idleUntil(1000, {}), readAt(1000, "\003", {ch(3)})}},
    };
    for (const Script& script : scripts) play(script);

    // Megabytes of an unterminated string in reads of 64 KiB, 100 ms apart.
    KeyDecoder decoder;
    EXPECT_EQ(feed(decoder, "\033]0;", 0), Keys{});
    const std::string chunk(std::size_t{64} * 1024, 'x');
    Millis at = 0;
    for (int i = 0; i < 48; ++i) EXPECT_EQ(feed(decoder, chunk, at += 100), Keys{}) << "read " << i;
    EXPECT_EQ(feed(decoder, "\a", at += 100), Keys{});
    EXPECT_FALSE(decoder.deadline().has_value());
}

}  // namespace
}  // namespace zuba

namespace zuba {
namespace {

// The answers to the console's queries at the start: they carry no keys, and
// what they tell is kept for the console.
TEST(KeyDecoderReplies, TellTheKittyProtocolTheCursorShapeAndTheLastAnswer) {
    struct ReplyCase {
        std::string bytes;
        bool keyboardProtocol;
        bool attributes;
        std::optional<int> cursorShape;
        std::string_view cursorColour = {};
    };
    const ReplyCase cases[] = {
        {"\x1b[?1u", true, false, std::nullopt},
        {"\x1b[?0u", true, false, std::nullopt},
        {"\x1b[?62;22c", false, true, std::nullopt},
        {"\x1b[?6c", false, true, std::nullopt},  // the Linux console
        {"\x1bP1$r2 q\x1b\\", false, false, 2},   // DECRQSS: steady block
        {"\x1bP1$r4 q\x1b\\", false, false, 4},
        {"\x1bP0$r\x1b\\", false, false, std::nullopt},                  // a request the terminal refused
        {"\x1bP1$r2 m\x1b\\", false, false, std::nullopt},               // some other setting
        {"\x1b]11;rgb:0000/0000/0000\x07", false, false, std::nullopt},  // the background's colour
        {"\x1b]12;rgb:0000/0000/0000\x07", false, false, std::nullopt, "rgb:0000/0000/0000"},  // xterm
        {"\x1b]12;rgb:ff/80/0\x1b\\", false, false, std::nullopt, "rgb:ff/80/0"},
        {"\x1b]12;#000000\x07", false, false, std::nullopt},  // a form that is no report
        {"\x1b]12;rgb:0000/0000/0000;\x07", false, false, std::nullopt},
        {"\x1b]12;rgb:0000/00\x1b[A0/0000\x07", false, false, std::nullopt},  // spoilt by an ESC
        {"\x1b]112;rgb:0000/0000/0000\x07", false, false, std::nullopt},
        {"\x1b[1;5u", false, false, std::nullopt},  // a key, no reply
    };
    for (const ReplyCase& c : cases) {
        KeyDecoder decoder;
        decoder.expectReplies(0);
        const Keys keys = feed(decoder, c.bytes, 10);
        EXPECT_EQ(decoder.replies().keyboardProtocol, c.keyboardProtocol) << visible(c.bytes);
        EXPECT_EQ(decoder.replies().attributes, c.attributes) << visible(c.bytes);
        EXPECT_EQ(decoder.replies().cursorShape, c.cursorShape) << visible(c.bytes);
        const std::optional<ReportedColour>& colour = decoder.replies().cursorColour;
        EXPECT_EQ(colour ? colour->text() : "", c.cursorColour) << visible(c.bytes);
        if (c.bytes != "\x1b[1;5u") {
            EXPECT_TRUE(keys.empty()) << visible(c.bytes);
        }
    }
}

// DA1's first number is the terminal's class: a VT220 or later (62 on)
// parses DCS, a VT100 (Terminal.app's 1) or a VT102 (6) does not.
TEST(KeyDecoderReplies, DA1TellsWhetherTheTerminalParsesDcs) {
    const std::pair<std::string, bool> cases[] = {
        {"\x1b[?1;2c", false},           // Terminal.app, tmux
        {"\x1b[?6c", false},             // the Linux console, st, alacritty
        {"\x1b[?61c", false},            // a VT100 of the later numbering
        {"\x1b[?62;4c", true},           // iTerm2, kitty
        {"\x1b[?64;1;2;6;9;15c", true},  // xterm
        {"\x1b[?65;1;9c", true},         // VTE
        {"\x1b[?c", false},
        {"\x1b[?620c", true},
    };
    for (const auto& [bytes, parses] : cases) {
        KeyDecoder decoder;
        decoder.expectReplies(0);
        EXPECT_EQ(feed(decoder, bytes, 10), Keys{}) << visible(bytes);
        EXPECT_TRUE(decoder.replies().attributes) << visible(bytes);
        EXPECT_EQ(decoder.replies().controlStrings, parses) << visible(bytes);
    }
}

// A second round of queries, asked once the first has told the terminal
// parses DCS, is awaited by its own DA1.
TEST(KeyDecoderReplies, ASecondRoundIsAwaitedByItsOwnDA1) {
    KeyDecoder decoder;
    decoder.expectReplies(0);
    feed(decoder, "\x1b[?64c", 10);
    decoder.expectReplies(inMicros(20));
    EXPECT_FALSE(decoder.replies().attributes) << "the second round is outstanding";
    feed(decoder, "\x1bP1$r1 q\x1b\\", 30);
    EXPECT_EQ(decoder.replies().cursorShape, 1);
    feed(decoder, "\x1b[?64c", 40);
    EXPECT_TRUE(decoder.replies().attributes);
    EXPECT_TRUE(decoder.replies().controlStrings);
}

// Replies count only while the start's queries are outstanding: from when
// they went out until the DA1 answer or the reply wait, whichever is first.
// Past that, the same bytes are someone typing them: no key, and no answer.
TEST(KeyDecoderReplies, CountOnlyWhileTheQueriesAreOutstanding) {
    struct WindowCase {
        const char* name;
        Millis sentAt;
        std::vector<std::pair<Millis, std::string>> reads;
        bool keyboardProtocol;
        bool attributes;
        std::optional<int> cursorShape;
        bool cursorColour = false;
    };
    const std::string kitty = "\x1b[?1u";
    const std::string da1 = "\x1b[?62;22c";
    const std::string shape = "\x1bP1$r3 q\x1b\\";
    const std::string colour = "\x1b]12;rgb:0000/0000/0000\x07";
    const WindowCase cases[] = {
        {"all in one burst", 1000, {{1030, shape + kitty + da1}}, true, true, 3},
        {"each in a read of its own", 1000, {{1010, shape}, {1020, kitty}, {1999, da1}}, true, true, 3},
        {"a terminal that never answered, typed long after", 1000, {{5000, kitty + shape + da1}}, false, false, {}},
        {"just past the wait", 1000, {{1000 + KeyDecoder::replyWait / 1000, kitty}}, false, false, {}},
        {"after the DA1 answer", 1000, {{1010, da1}, {1020, kitty + shape}}, false, true, {}},
        {"a second DA1 after the first", 1000, {{1010, da1}, {9000, "\x1b[?6c"}}, false, true, {}},
        {"a cursor colour with the others", 1000, {{1010, colour + da1}}, false, true, {}, true},
        {"a cursor colour typed long after", 1000, {{5000, colour}}, false, false, {}},
    };
    for (const WindowCase& c : cases) {
        KeyDecoder decoder;
        decoder.expectReplies(inMicros(c.sentAt));
        for (const auto& [at, bytes] : c.reads) EXPECT_EQ(feed(decoder, bytes, at), Keys{}) << c.name;
        EXPECT_EQ(decoder.replies().keyboardProtocol, c.keyboardProtocol) << c.name;
        EXPECT_EQ(decoder.replies().attributes, c.attributes) << c.name;
        EXPECT_EQ(decoder.replies().cursorShape, c.cursorShape) << c.name;
        EXPECT_EQ(decoder.replies().cursorColour.has_value(), c.cursorColour) << c.name;
    }
}

// DECSCUSR knows the shapes 0 to 6; any other reported shape would be sent
// back to the terminal at the end, so none is taken.
TEST(KeyDecoderReplies, TakeOnlyACursorShapeFromZeroToSix) {
    const std::pair<std::string, std::optional<int>> cases[] = {
        {"0", 0}, {"1", 1}, {"6", 6}, {"7", {}}, {"9", {}}, {"99", {}}, {"06", {}}, {"", {}}, {"2;3", {}},
    };
    for (const auto& [digits, shape] : cases) {
        KeyDecoder decoder;
        decoder.expectReplies(0);
        EXPECT_EQ(feed(decoder, "\x1bP1$r" + digits + " q\x1b\\", 10), Keys{}) << digits;
        EXPECT_EQ(decoder.replies().cursorShape, shape) << "shape " << digits;
    }
}

// Only a colour in the form that a terminal reports ever goes back to it.
TEST(ReportedColour, TakesRgbWithOneToFourHexDigitsInEachOfThreeChannels) {
    const std::pair<std::string_view, bool> cases[] = {
        {"rgb:0000/0000/0000", true},
        {"rgb:f/ff/fff", true},
        {"rgb:FFFF/aBcD/09", true},
        {"rgb:00000/0/0", false},
        {"rgb:0/0", false},
        {"rgb:0/0/0/0", false},
        {"rgb:/0/0", false},
        {"rgb:0/0/", false},
        {"rgb:g/0/0", false},
        {"#000000", false},
        {"rgba:0/0/0/0", false},
        {"rgb:0/0/0\x07", false},
        {"", false},
        {"rgb:", false},
        {"rgb:0 /0/0", false},
    };
    for (const auto& [text, valid] : cases) {
        const std::optional<ReportedColour> colour = ReportedColour::parse(text);
        EXPECT_EQ(colour.has_value(), valid) << visible(std::string(text));
        if (colour) {
            EXPECT_EQ(colour->text(), text);
        }
    }
}

}  // namespace
}  // namespace zuba
