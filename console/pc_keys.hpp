#pragma once

#include <cstdint>
#include <optional>

#include "console/key.hpp"

namespace zuba {

// The PC keyboard's rules for keys held with Shift, Ctrl and Alt, whatever
// way the key came in: a terminal's bytes or a browser's key event.

// Modifier bits as xterm and kitty number them: their parameter is 1 plus these.
using Mods = std::uint8_t;
namespace modifier {
inline constexpr Mods shift = 1;
inline constexpr Mods alt = 2;
inline constexpr Mods ctrl = 4;
}  // namespace modifier

// Alt gives a PC key only with a letter, a digit, minus or equals.
std::optional<Key> altKey(std::uint32_t c);
// Ctrl with a letter, '[', '\' or ']' gives its control code, 1 to 29.
std::optional<Key> ctrlKey(std::uint32_t c);
// A typed character as its code page 437 code; one that the code page lacks
// has no key text, but a typed line must still refuse it with a beep.
Key typedCharacter(char32_t c);
// F1 to F12 with the modifiers held: Alt wins over Ctrl and Ctrl over Shift,
// as the PC reports them.
Key functionKeyWith(std::uint8_t number, Mods mods);

}  // namespace zuba
