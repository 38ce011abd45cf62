#pragma once

#include <cstdint>
#include <optional>

#include "console/key.hpp"

namespace zuba {

// The PC keyboard's rules for keys held with Shift, Ctrl and Alt, whatever
// way the key came in: a terminal's bytes, a browser's key event, a
// console's key record. Each front end tells which key was pressed and what
// was held; the PC key it gives is decided here alone.

// Modifier bits as xterm and kitty number them: their parameter is 1 plus these.
using Mods = std::uint8_t;
namespace modifier {
inline constexpr Mods shift = 1;
inline constexpr Mods alt = 2;
inline constexpr Mods ctrl = 4;
}  // namespace modifier

// The keys that the PC names rather than types.
enum class NamedKey : std::uint8_t {
    Enter,
    Esc,
    Tab,
    Backspace,
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Pause,        // Pause, which is Break with Ctrl held
    PrintScreen,  // Print Screen, which the PC takes for itself except with Ctrl
    KeypadFive,   // the keypad's 5 without Num Lock
};

// F1 to F12 by number.
constexpr NamedKey functionKey(int number) {
    return static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + number - 1);
}

// The PC key of a named key with the modifiers held, as the PC reports it:
// where several are held, Alt wins over Ctrl and Ctrl over Shift. None where
// the PC gives that key no key text.
std::optional<Key> pcKey(NamedKey key, Mods mods);

// Alt gives a PC key only with a letter, a digit, minus or equals.
std::optional<Key> altKey(std::uint32_t c);
// Ctrl with a letter, '[', '\' or ']' gives its control code, 1 to 29.
std::optional<Key> ctrlKey(std::uint32_t c);
// A typed character as its code page 437 code; one that the code page lacks
// has no key text, but a typed line must still refuse it with a beep.
Key typedCharacter(char32_t c);
// A character typed on the keypad (a digit with Num Lock, an operator): as
// it is with Shift or Ctrl, as a terminal can only send it, and nothing with
// Alt, which on the PC types a character by its code and no terminal passes on.
std::optional<Key> keypadCharacter(char32_t c, Mods mods);

}  // namespace zuba
