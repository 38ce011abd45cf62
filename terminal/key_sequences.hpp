#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "console/key.hpp"
#include "console/pc_keys.hpp"

namespace zuba {

// What the decoder knows of the escape sequences that terminals send for
// keys: one row per sequence, read by the decoder's state machine. A
// terminal's new key is a new row here (and a new row in the decoder's test).

// A key that a sequence names, before the held modifiers are applied.
struct NamedKey {
    enum class Kind : std::uint8_t {
        None,         // a sequence known to be no PC key: dropped
        Cursor,       // code: its scan code; ctrlCode: its scan code with Ctrl, 0 where the PC has none
        Function,     // code: F1 to F12
        BackTab,      // Shift-Tab
        Character,    // code: the character a keypad key types
        Pause,        // Ctrl-Break with Ctrl, else no key
        PrintScreen,  // Ctrl+PrintScreen with Ctrl, else no key
    };
    Kind kind = Kind::None;
    std::uint8_t code = 0;
    std::uint8_t ctrlCode = 0;
    Mods implied = 0;  // modifiers that the sequence itself stands for
};

namespace named {
constexpr NamedKey cursor(std::uint8_t scanCode, std::uint8_t ctrlScan = 0) {
    return {NamedKey::Kind::Cursor, scanCode, ctrlScan, 0};
}
constexpr NamedKey function(std::uint8_t number, Mods implied = 0) {
    return {NamedKey::Kind::Function, number, 0, implied};
}
constexpr NamedKey character(std::uint8_t code) { return {NamedKey::Kind::Character, code, 0, 0}; }
constexpr NamedKey with(NamedKey key, Mods implied) {
    key.implied = implied;
    return key;
}

inline constexpr NamedKey none = {};
inline constexpr NamedKey up = cursor(scan::up);
inline constexpr NamedKey down = cursor(scan::down);
inline constexpr NamedKey right = cursor(scan::right, scan::ctrlRight);
inline constexpr NamedKey left = cursor(scan::left, scan::ctrlLeft);
inline constexpr NamedKey home = cursor(scan::home, scan::ctrlHome);
inline constexpr NamedKey end = cursor(scan::end, scan::ctrlEnd);
inline constexpr NamedKey pageUp = cursor(scan::pageUp, scan::ctrlPageUp);
inline constexpr NamedKey pageDown = cursor(scan::pageDown, scan::ctrlPageDown);
inline constexpr NamedKey insert = cursor(scan::insert);
inline constexpr NamedKey del = cursor(scan::del);
inline constexpr NamedKey backTab = {NamedKey::Kind::BackTab};
inline constexpr NamedKey pause = {NamedKey::Kind::Pause};
inline constexpr NamedKey printScreen = {NamedKey::Kind::PrintScreen};
}  // namespace named

// The bytes that open a sequence.
enum class Introducer : std::uint8_t {
    Csi,            // ESC [
    Ss3,            // ESC O
    LinuxFunction,  // ESC [ [, which the Linux console puts before F1 to F5
};

// What may stand between the introducer and the final byte.
enum class Form : std::uint8_t {
    Bare,      // nothing
    Letter,    // nothing, or xterm's modifiers "1;m"
    Modified,  // xterm's modifiers "1;m", nothing else
    Modifier,  // a modifier parameter alone, "m"
    Numbered,  // the row's number, alone or with a modifier: "n" or "n;m"
    Exactly,   // the row's number and nothing else
};

// Where a row holds: some bytes mean one key on one terminal and another
// elsewhere. The first row that matches and holds wins.
enum class When : std::uint8_t {
    Always,
    KeyboardProtocol,  // the kitty keyboard protocol is in use
    LinuxConsole,      // the game runs on the Linux console
};

struct KeySequence {
    Introducer introducer;
    Form form;
    std::uint32_t number;  // the number of a Numbered or Exactly row, else 0
    std::uint8_t final;    // the last byte; rxvt's ^ $ @ count as '~' with modifiers
    NamedKey key;
    When when;
    std::string_view source;  // which terminals send it
};

namespace rows {
using enum Introducer;
using enum Form;
using enum When;
using namespace named;

// clang-format off
inline constexpr std::array keySequences = {
    // Cursor keys: normal and application cursor mode.
    KeySequence{Csi, Letter, 0, 'A', up,        Always, "xterm, VTE, rxvt, kitty, tmux, Linux"},
    KeySequence{Csi, Letter, 0, 'B', down,      Always, "xterm, VTE, rxvt, kitty, tmux, Linux"},
    KeySequence{Csi, Letter, 0, 'C', right,     Always, "xterm, VTE, rxvt, kitty, tmux, Linux"},
    KeySequence{Csi, Letter, 0, 'D', left,      Always, "xterm, VTE, rxvt, kitty, tmux, Linux"},
    KeySequence{Csi, Letter, 0, 'H', home,      Always, "xterm, VTE, kitty, st"},
    KeySequence{Csi, Letter, 0, 'F', end,       Always, "xterm, VTE, kitty"},
    KeySequence{Ss3, Letter, 0, 'A', up,        Always, "application cursor mode"},
    KeySequence{Ss3, Letter, 0, 'B', down,      Always, "application cursor mode"},
    KeySequence{Ss3, Letter, 0, 'C', right,     Always, "application cursor mode"},
    KeySequence{Ss3, Letter, 0, 'D', left,      Always, "application cursor mode"},
    KeySequence{Ss3, Letter, 0, 'H', home,      Always, "xterm, VTE, kitty in application mode"},
    KeySequence{Ss3, Letter, 0, 'F', end,       Always, "xterm, VTE, kitty in application mode"},
    KeySequence{Csi, Bare,   0, 'a', with(up, modifier::shift),    Always, "rxvt Shift-Up"},
    KeySequence{Csi, Bare,   0, 'b', with(down, modifier::shift),  Always, "rxvt Shift-Down"},
    KeySequence{Csi, Bare,   0, 'c', with(right, modifier::shift), Always, "rxvt Shift-Right"},
    KeySequence{Csi, Bare,   0, 'd', with(left, modifier::shift),  Always, "rxvt Shift-Left"},
    KeySequence{Ss3, Letter, 0, 'a', with(up, modifier::ctrl),     Always, "rxvt Ctrl-Up"},
    KeySequence{Ss3, Letter, 0, 'b', with(down, modifier::ctrl),   Always, "rxvt Ctrl-Down"},
    KeySequence{Ss3, Letter, 0, 'c', with(right, modifier::ctrl),  Always, "rxvt Ctrl-Right"},
    KeySequence{Ss3, Letter, 0, 'd', with(left, modifier::ctrl),   Always, "rxvt Ctrl-Left"},

    // Keypad 5 without Num Lock: no PC key.
    KeySequence{Csi, Letter, 0, 'E', none, Always, "xterm, VTE, kitty"},
    KeySequence{Ss3, Letter, 0, 'E', none, Always, "xterm in application mode"},
    KeySequence{Csi, Bare,   0, 'G', none, Always, "Linux"},

    // Editing keys, numbered as on the VT220.
    KeySequence{Csi, Numbered, 1, '~', home,     Always, "tmux, Linux, VT220"},
    KeySequence{Csi, Numbered, 2, '~', insert,   Always, "every terminal"},
    KeySequence{Csi, Numbered, 3, '~', del,      Always, "every terminal"},
    KeySequence{Csi, Numbered, 4, '~', end,      Always, "tmux, Linux, VT220, st"},
    KeySequence{Csi, Numbered, 5, '~', pageUp,   Always, "every terminal"},
    KeySequence{Csi, Numbered, 6, '~', pageDown, Always, "every terminal"},
    KeySequence{Csi, Numbered, 7, '~', home,     Always, "rxvt"},
    KeySequence{Csi, Numbered, 8, '~', end,      Always, "rxvt"},

    // st's own editing keys, in its default numeric keypad mode.
    KeySequence{Csi, Exactly, 4, 'h', insert,   Always, "st Insert"},
    KeySequence{Csi, Exactly, 4, 'l', insert,   Always, "st Shift-Insert"},
    KeySequence{Csi, Bare,    0, 'J', cursor(scan::ctrlEnd), Always, "st Ctrl-End"},
    KeySequence{Csi, Bare,    0, 'K', end,      Always, "st Shift-End"},
    KeySequence{Csi, Exactly, 2, 'J', home,     Always, "st Shift-Home"},
    KeySequence{Csi, Bare,    0, 'L', none,     Always, "st Ctrl-Insert"},
    KeySequence{Csi, Bare,    0, 'M', none,     Always, "st Ctrl-Delete"},

    // A bare CSI P: kitty's F1, the Linux console's Pause, st's Delete.
    KeySequence{Csi, Bare,     0, 'P', function(1), KeyboardProtocol, "kitty with its protocol on"},
    KeySequence{Csi, Bare,     0, 'P', none,        LinuxConsole,     "Linux Pause"},
    KeySequence{Csi, Bare,     0, 'P', del,         Always,           "st Delete"},

    // F1 to F4.
    KeySequence{Ss3, Letter,   0, 'P', function(1), Always, "xterm, VTE, kitty, tmux"},
    KeySequence{Ss3, Letter,   0, 'Q', function(2), Always, "xterm, VTE, kitty, tmux"},
    KeySequence{Ss3, Letter,   0, 'R', function(3), Always, "xterm, VTE, kitty, tmux"},
    KeySequence{Ss3, Letter,   0, 'S', function(4), Always, "xterm, VTE, kitty, tmux"},
    KeySequence{Ss3, Modifier, 0, 'P', function(1), Always, "konsole with a modifier"},
    KeySequence{Ss3, Modifier, 0, 'Q', function(2), Always, "konsole with a modifier"},
    KeySequence{Ss3, Modifier, 0, 'R', function(3), Always, "konsole with a modifier"},
    KeySequence{Ss3, Modifier, 0, 'S', function(4), Always, "konsole with a modifier"},
    KeySequence{Csi, Modified, 0, 'P', function(1), Always, "xterm, VTE, kitty, tmux with a modifier"},
    KeySequence{Csi, Letter,   0, 'Q', function(2), Always, "kitty; xterm, VTE, tmux with a modifier"},
    KeySequence{Csi, Bare,     0, 'R', function(3), KeyboardProtocol, "kitty with its protocol on"},
    // Never a cursor position report, as the game never asks for one.
    KeySequence{Csi, Modified, 0, 'R', function(3), Always, "xterm, VTE, tmux with a modifier"},
    KeySequence{Csi, Letter,   0, 'S', function(4), Always, "kitty; xterm, VTE, tmux with a modifier"},
    KeySequence{LinuxFunction, Bare, 0, 'A', function(1), Always, "Linux"},
    KeySequence{LinuxFunction, Bare, 0, 'B', function(2), Always, "Linux"},
    KeySequence{LinuxFunction, Bare, 0, 'C', function(3), Always, "Linux"},
    KeySequence{LinuxFunction, Bare, 0, 'D', function(4), Always, "Linux"},
    KeySequence{LinuxFunction, Bare, 0, 'E', function(5), Always, "Linux"},
    KeySequence{Csi, Numbered, 11, '~', function(1), Always, "rxvt"},
    KeySequence{Csi, Numbered, 12, '~', function(2), Always, "rxvt"},
    KeySequence{Csi, Numbered, 13, '~', function(3), Always, "rxvt; kitty with a modifier"},
    KeySequence{Csi, Numbered, 14, '~', function(4), Always, "rxvt"},

    // F5 to F12: the same on every terminal. F11 and F12 are also Shift-F1
    // and Shift-F2 on Linux and rxvt, which cannot be told apart.
    KeySequence{Csi, Numbered, 15, '~', function(5),  Always, "every terminal but Linux"},
    KeySequence{Csi, Numbered, 17, '~', function(6),  Always, "every terminal"},
    KeySequence{Csi, Numbered, 18, '~', function(7),  Always, "every terminal"},
    KeySequence{Csi, Numbered, 19, '~', function(8),  Always, "every terminal"},
    KeySequence{Csi, Numbered, 20, '~', function(9),  Always, "every terminal"},
    KeySequence{Csi, Numbered, 21, '~', function(10), Always, "every terminal"},
    KeySequence{Csi, Numbered, 23, '~', function(11), Always, "every terminal"},
    KeySequence{Csi, Numbered, 24, '~', function(12), Always, "every terminal"},
    KeySequence{Csi, Numbered, 25, '~', function(3, modifier::shift),  Always, "Linux, rxvt Shift-F3"},
    KeySequence{Csi, Numbered, 26, '~', function(4, modifier::shift),  Always, "Linux, rxvt Shift-F4"},
    KeySequence{Csi, Numbered, 28, '~', function(5, modifier::shift),  Always, "Linux, rxvt Shift-F5"},
    KeySequence{Csi, Numbered, 29, '~', function(6, modifier::shift),  Always, "Linux, rxvt Shift-F6"},
    KeySequence{Csi, Numbered, 31, '~', function(7, modifier::shift),  Always, "Linux, rxvt Shift-F7"},
    KeySequence{Csi, Numbered, 32, '~', function(8, modifier::shift),  Always, "Linux, rxvt Shift-F8"},
    KeySequence{Csi, Numbered, 33, '~', function(9, modifier::shift),  Always, "Linux, rxvt Shift-F9"},
    KeySequence{Csi, Numbered, 34, '~', function(10, modifier::shift), Always, "Linux, rxvt Shift-F10"},

    KeySequence{Csi, Letter, 0, 'Z', backTab, Always, "xterm, VTE, rxvt, kitty, tmux"},

    // kitty's keys without a character, in the private use area: Pause and
    // PrintScreen even without its protocol, the keypad with it.
    KeySequence{Csi, Numbered, 57361, 'u', printScreen, Always, "kitty"},
    KeySequence{Csi, Numbered, 57362, 'u', pause,       Always, "kitty"},
    KeySequence{Csi, Numbered, 57399, 'u', character('0'), Always, "kitty keypad"},
    KeySequence{Csi, Numbered, 57400, 'u', character('1'), Always, "kitty keypad"},
    KeySequence{Csi, Numbered, 57401, 'u', character('2'), Always, "kitty keypad"},
    KeySequence{Csi, Numbered, 57402, 'u', character('3'), Always, "kitty keypad"},
    KeySequence{Csi, Numbered, 57403, 'u', character('4'), Always, "kitty keypad"},
    KeySequence{Csi, Numbered, 57404, 'u', character('5'), Always, "kitty keypad"},
    KeySequence{Csi, Numbered, 57405, 'u', character('6'), Always, "kitty keypad"},
    KeySequence{Csi, Numbered, 57406, 'u', character('7'), Always, "kitty keypad"},
    KeySequence{Csi, Numbered, 57407, 'u', character('8'), Always, "kitty keypad"},
    KeySequence{Csi, Numbered, 57408, 'u', character('9'), Always, "kitty keypad"},
    KeySequence{Csi, Numbered, 57409, 'u', character('.'), Always, "kitty keypad"},
    KeySequence{Csi, Numbered, 57410, 'u', character('/'), Always, "kitty keypad"},
    KeySequence{Csi, Numbered, 57411, 'u', character('*'), Always, "kitty keypad"},
    KeySequence{Csi, Numbered, 57412, 'u', character('-'), Always, "kitty keypad"},
    KeySequence{Csi, Numbered, 57413, 'u', character('+'), Always, "kitty keypad"},
    KeySequence{Csi, Numbered, 57414, 'u', character(13),  Always, "kitty keypad Enter"},
    KeySequence{Csi, Numbered, 57415, 'u', character('='), Always, "kitty keypad"},
    KeySequence{Csi, Numbered, 57417, 'u', left,     Always, "kitty keypad without Num Lock"},
    KeySequence{Csi, Numbered, 57418, 'u', right,    Always, "kitty keypad without Num Lock"},
    KeySequence{Csi, Numbered, 57419, 'u', up,       Always, "kitty keypad without Num Lock"},
    KeySequence{Csi, Numbered, 57420, 'u', down,     Always, "kitty keypad without Num Lock"},
    KeySequence{Csi, Numbered, 57421, 'u', pageUp,   Always, "kitty keypad without Num Lock"},
    KeySequence{Csi, Numbered, 57422, 'u', pageDown, Always, "kitty keypad without Num Lock"},
    KeySequence{Csi, Numbered, 57423, 'u', home,     Always, "kitty keypad without Num Lock"},
    KeySequence{Csi, Numbered, 57424, 'u', end,      Always, "kitty keypad without Num Lock"},
    KeySequence{Csi, Numbered, 57425, 'u', insert,   Always, "kitty keypad without Num Lock"},
    KeySequence{Csi, Numbered, 57426, 'u', del,      Always, "kitty keypad without Num Lock"},
    KeySequence{Csi, Numbered, 57427, 'u', none,     Always, "kitty keypad 5 without Num Lock"},
};
// clang-format on

// A row with the same bytes and condition as an earlier one could never be
// reached; a number belongs to the forms that carry one.
consteval bool everyRowReachable() {
    for (std::size_t i = 0; i < keySequences.size(); ++i) {
        const KeySequence& row = keySequences[i];
        if ((row.form == Numbered || row.form == Exactly) != (row.number != 0)) return false;
        for (std::size_t j = 0; j < i; ++j) {
            const KeySequence& earlier = keySequences[j];
            if (earlier.introducer == row.introducer && earlier.form == row.form && earlier.number == row.number &&
                earlier.final == row.final && earlier.when == row.when)
                return false;
        }
    }
    return true;
}
static_assert(everyRowReachable(), "a key sequence row repeats an earlier one or has a number it cannot match");
}  // namespace rows

using rows::keySequences;

}  // namespace zuba
