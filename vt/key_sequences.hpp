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

// The key that a sequence stands for, before the held modifiers are
// applied: a key that the PC names, or a character typed on the keypad. What
// each gives with its modifiers is the PC's rule (pc_keys.hpp), the same for
// every front end.
struct SequenceKey {
    enum class Kind : std::uint8_t { Named, Keypad };
    Kind kind = Kind::Named;
    NamedKey name = NamedKey::KeypadFive;
    std::uint8_t character = 0;  // what a keypad key types
    Mods implied = 0;            // modifiers that the sequence itself stands for
};

namespace named {
constexpr SequenceKey key(NamedKey name) { return {SequenceKey::Kind::Named, name, 0, 0}; }
constexpr SequenceKey function(int number, Mods implied = 0) {
    return {SequenceKey::Kind::Named, functionKey(number), 0, implied};
}
constexpr SequenceKey keypad(std::uint8_t character) {
    return {SequenceKey::Kind::Keypad, NamedKey::KeypadFive, character, 0};
}
constexpr SequenceKey with(SequenceKey key, Mods implied) {
    key.implied = implied;
    return key;
}

inline constexpr SequenceKey enter = key(NamedKey::Enter);
inline constexpr SequenceKey tab = key(NamedKey::Tab);
inline constexpr SequenceKey up = key(NamedKey::Up);
inline constexpr SequenceKey down = key(NamedKey::Down);
inline constexpr SequenceKey right = key(NamedKey::Right);
inline constexpr SequenceKey left = key(NamedKey::Left);
inline constexpr SequenceKey home = key(NamedKey::Home);
inline constexpr SequenceKey end = key(NamedKey::End);
inline constexpr SequenceKey pageUp = key(NamedKey::PageUp);
inline constexpr SequenceKey pageDown = key(NamedKey::PageDown);
inline constexpr SequenceKey insert = key(NamedKey::Insert);
inline constexpr SequenceKey del = key(NamedKey::Delete);
inline constexpr SequenceKey pause = key(NamedKey::Pause);
inline constexpr SequenceKey printScreen = key(NamedKey::PrintScreen);
inline constexpr SequenceKey keypadFive = key(NamedKey::KeypadFive);
}  // namespace named

// The bytes that open a sequence.
enum class Introducer : std::uint8_t {
    Csi,            // ESC [
    Ss3,            // ESC O
    LinuxFunction,  // ESC [ [, which the Linux console puts before F1 to F5
};

// What may stand between the introducer and the final byte.
enum class Form : std::uint8_t {
    Bare,                  // nothing
    BareOrXtermModifiers,  // nothing, or xterm's modifiers "1;m"
    XtermModifiers,        // xterm's modifiers "1;m", never bare
    ModifierAlone,         // a modifier parameter alone, "m"
    Numbered,              // the row's number, alone or with a modifier: "n" or "n;m"
    Exactly,               // the row's number and nothing else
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
    SequenceKey key;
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
    KeySequence{Csi, BareOrXtermModifiers, 0, 'A', up,        Always, "xterm, VTE, rxvt, kitty, tmux, Linux"},
    KeySequence{Csi, BareOrXtermModifiers, 0, 'B', down,      Always, "xterm, VTE, rxvt, kitty, tmux, Linux"},
    KeySequence{Csi, BareOrXtermModifiers, 0, 'C', right,     Always, "xterm, VTE, rxvt, kitty, tmux, Linux"},
    KeySequence{Csi, BareOrXtermModifiers, 0, 'D', left,      Always, "xterm, VTE, rxvt, kitty, tmux, Linux"},
    KeySequence{Csi, BareOrXtermModifiers, 0, 'H', home,      Always, "xterm, VTE, kitty, st"},
    KeySequence{Csi, BareOrXtermModifiers, 0, 'F', end,       Always, "xterm, VTE, kitty"},
    KeySequence{Ss3, BareOrXtermModifiers, 0, 'A', up,        Always, "application cursor mode"},
    KeySequence{Ss3, BareOrXtermModifiers, 0, 'B', down,      Always, "application cursor mode"},
    KeySequence{Ss3, BareOrXtermModifiers, 0, 'C', right,     Always, "application cursor mode"},
    KeySequence{Ss3, BareOrXtermModifiers, 0, 'D', left,      Always, "application cursor mode"},
    KeySequence{Ss3, BareOrXtermModifiers, 0, 'H', home,      Always, "xterm, VTE, kitty in application mode"},
    KeySequence{Ss3, BareOrXtermModifiers, 0, 'F', end,       Always, "xterm, VTE, kitty in application mode"},
    KeySequence{Csi, Bare,                 0, 'a', with(up, modifier::shift),    Always, "rxvt Shift-Up"},
    KeySequence{Csi, Bare,                 0, 'b', with(down, modifier::shift),  Always, "rxvt Shift-Down"},
    KeySequence{Csi, Bare,                 0, 'c', with(right, modifier::shift), Always, "rxvt Shift-Right"},
    KeySequence{Csi, Bare,                 0, 'd', with(left, modifier::shift),  Always, "rxvt Shift-Left"},
    KeySequence{Ss3, BareOrXtermModifiers, 0, 'a', with(up, modifier::ctrl),     Always, "rxvt Ctrl-Up"},
    KeySequence{Ss3, BareOrXtermModifiers, 0, 'b', with(down, modifier::ctrl),   Always, "rxvt Ctrl-Down"},
    KeySequence{Ss3, BareOrXtermModifiers, 0, 'c', with(right, modifier::ctrl),  Always, "rxvt Ctrl-Right"},
    KeySequence{Ss3, BareOrXtermModifiers, 0, 'd', with(left, modifier::ctrl),   Always, "rxvt Ctrl-Left"},

    // Keypad 5 without Num Lock.
    KeySequence{Csi, BareOrXtermModifiers, 0, 'E', keypadFive, Always, "xterm, VTE, kitty"},
    KeySequence{Ss3, BareOrXtermModifiers, 0, 'E', keypadFive, Always, "xterm in application mode"},
    KeySequence{Csi, Bare,                 0, 'G', keypadFive, Always, "Linux"},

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
    KeySequence{Csi, Bare,    0, 'J', with(end, modifier::ctrl), Always, "st Ctrl-End"},
    KeySequence{Csi, Bare,    0, 'K', end,      Always, "st Shift-End"},
    KeySequence{Csi, Exactly, 2, 'J', home,     Always, "st Shift-Home"},
    KeySequence{Csi, Bare,    0, 'L', with(insert, modifier::ctrl), Always, "st Ctrl-Insert"},
    KeySequence{Csi, Bare,    0, 'M', with(del, modifier::ctrl),    Always, "st Ctrl-Delete"},

    // A bare CSI P: kitty's F1, the Linux console's Pause, st's Delete.
    KeySequence{Csi, Bare,     0, 'P', function(1), KeyboardProtocol, "kitty with its protocol on"},
    KeySequence{Csi, Bare,     0, 'P', pause,       LinuxConsole,     "Linux Pause"},
    KeySequence{Csi, Bare,     0, 'P', del,         Always,           "st Delete"},

    // F1 to F4.
    KeySequence{Ss3, BareOrXtermModifiers, 0, 'P', function(1), Always, "xterm, VTE, kitty, tmux"},
    KeySequence{Ss3, BareOrXtermModifiers, 0, 'Q', function(2), Always, "xterm, VTE, kitty, tmux"},
    KeySequence{Ss3, BareOrXtermModifiers, 0, 'R', function(3), Always, "xterm, VTE, kitty, tmux"},
    KeySequence{Ss3, BareOrXtermModifiers, 0, 'S', function(4), Always, "xterm, VTE, kitty, tmux"},
    KeySequence{Ss3, ModifierAlone,        0, 'P', function(1), Always, "konsole with a modifier"},
    KeySequence{Ss3, ModifierAlone,        0, 'Q', function(2), Always, "konsole with a modifier"},
    KeySequence{Ss3, ModifierAlone,        0, 'R', function(3), Always, "konsole with a modifier"},
    KeySequence{Ss3, ModifierAlone,        0, 'S', function(4), Always, "konsole with a modifier"},
    KeySequence{Csi, XtermModifiers,       0, 'P', function(1), Always, "xterm, VTE, kitty, tmux with a modifier"},
    KeySequence{Csi, BareOrXtermModifiers, 0, 'Q', function(2), Always, "kitty; xterm, VTE, tmux with a modifier"},
    KeySequence{Csi, Bare,                 0, 'R', function(3), KeyboardProtocol, "kitty with its protocol on"},
    // Never a cursor position report, as the game never asks for one.
    KeySequence{Csi, XtermModifiers,       0, 'R', function(3), Always, "xterm, VTE, tmux with a modifier"},
    KeySequence{Csi, BareOrXtermModifiers, 0, 'S', function(4), Always, "kitty; xterm, VTE, tmux with a modifier"},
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
    KeySequence{Csi, Numbered, 15, '~', function(5),  Always, "every terminal except Linux"},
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

    KeySequence{Csi, BareOrXtermModifiers, 0, 'Z', with(tab, modifier::shift), Always, "xterm, VTE, rxvt, kitty, tmux"},

    // kitty's keys without a character, in the private use area: Pause and
    // PrintScreen even without its protocol, the keypad with it.
    KeySequence{Csi, Numbered, 57361, 'u', printScreen, Always, "kitty"},
    KeySequence{Csi, Numbered, 57362, 'u', pause,       Always, "kitty"},
    KeySequence{Csi, Numbered, 57399, 'u', keypad('0'), Always, "kitty keypad"},
    KeySequence{Csi, Numbered, 57400, 'u', keypad('1'), Always, "kitty keypad"},
    KeySequence{Csi, Numbered, 57401, 'u', keypad('2'), Always, "kitty keypad"},
    KeySequence{Csi, Numbered, 57402, 'u', keypad('3'), Always, "kitty keypad"},
    KeySequence{Csi, Numbered, 57403, 'u', keypad('4'), Always, "kitty keypad"},
    KeySequence{Csi, Numbered, 57404, 'u', keypad('5'), Always, "kitty keypad"},
    KeySequence{Csi, Numbered, 57405, 'u', keypad('6'), Always, "kitty keypad"},
    KeySequence{Csi, Numbered, 57406, 'u', keypad('7'), Always, "kitty keypad"},
    KeySequence{Csi, Numbered, 57407, 'u', keypad('8'), Always, "kitty keypad"},
    KeySequence{Csi, Numbered, 57408, 'u', keypad('9'), Always, "kitty keypad"},
    KeySequence{Csi, Numbered, 57409, 'u', keypad('.'), Always, "kitty keypad"},
    KeySequence{Csi, Numbered, 57410, 'u', keypad('/'), Always, "kitty keypad"},
    KeySequence{Csi, Numbered, 57411, 'u', keypad('*'), Always, "kitty keypad"},
    KeySequence{Csi, Numbered, 57412, 'u', keypad('-'), Always, "kitty keypad"},
    KeySequence{Csi, Numbered, 57413, 'u', keypad('+'), Always, "kitty keypad"},
    KeySequence{Csi, Numbered, 57414, 'u', enter,          Always, "kitty keypad Enter"},
    KeySequence{Csi, Numbered, 57415, 'u', keypad('='), Always, "kitty keypad"},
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
    KeySequence{Csi, Numbered, 57427, 'u', keypadFive, Always, "kitty keypad 5 without Num Lock"},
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
