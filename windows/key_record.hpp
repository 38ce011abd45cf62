#pragma once

#include <cstdint>
#include <optional>

#include "console/key.hpp"

namespace zuba {

// One key event of a Windows console, as ReadConsoleInputW reports it, in
// plain types so that the rules below are tested on any system.
struct KeyRecord {
    bool keyDown = true;
    std::uint16_t repeatCount = 1;
    std::uint16_t virtualKey = 0;   // VK_*: which key, by the layout's name for it
    std::uint16_t scanCode = 0;     // where the key sits, as the PC numbers it
    char16_t character = 0;         // the UTF-16 unit typed, 0 where none
    std::uint32_t controlKeys = 0;  // the control-key state, bits of `controlKey`
};

// The control-key state's bits, as the console numbers them.
namespace controlKey {
inline constexpr std::uint32_t rightAlt = 0x0001;
inline constexpr std::uint32_t leftAlt = 0x0002;
inline constexpr std::uint32_t rightCtrl = 0x0004;
inline constexpr std::uint32_t leftCtrl = 0x0008;
inline constexpr std::uint32_t shift = 0x0010;
inline constexpr std::uint32_t numLock = 0x0020;
inline constexpr std::uint32_t enhanced = 0x0100;  // a key of the grey block, not of the keypad
}  // namespace controlKey

// The virtual keys that the rules tell apart, as Windows numbers them.
namespace virtualKey {
inline constexpr std::uint16_t cancel = 0x03;  // Pause with Ctrl: Break
inline constexpr std::uint16_t back = 0x08;
inline constexpr std::uint16_t tab = 0x09;
inline constexpr std::uint16_t clear = 0x0C;  // the keypad's 5 without Num Lock
inline constexpr std::uint16_t enter = 0x0D;
inline constexpr std::uint16_t pause = 0x13;
inline constexpr std::uint16_t escape = 0x1B;
inline constexpr std::uint16_t pageUp = 0x21;
inline constexpr std::uint16_t pageDown = 0x22;
inline constexpr std::uint16_t end = 0x23;
inline constexpr std::uint16_t home = 0x24;
inline constexpr std::uint16_t left = 0x25;
inline constexpr std::uint16_t up = 0x26;
inline constexpr std::uint16_t right = 0x27;
inline constexpr std::uint16_t down = 0x28;
inline constexpr std::uint16_t printScreen = 0x2C;
inline constexpr std::uint16_t insert = 0x2D;
inline constexpr std::uint16_t del = 0x2E;
inline constexpr std::uint16_t digit0 = 0x30;   // '0' to '9'
inline constexpr std::uint16_t letterA = 0x41;  // 'A' to 'Z'
inline constexpr std::uint16_t numpad0 = 0x60;  // the keypad's 0 to 9 with Num Lock
inline constexpr std::uint16_t multiply = 0x6A;
inline constexpr std::uint16_t add = 0x6B;
inline constexpr std::uint16_t subtract = 0x6D;
inline constexpr std::uint16_t decimal = 0x6E;
inline constexpr std::uint16_t divide = 0x6F;
inline constexpr std::uint16_t f1 = 0x70;  // F1 to F12
inline constexpr std::uint16_t f12 = 0x7B;
inline constexpr std::uint16_t oemPlus = 0xBB;   // '=' on the US layout
inline constexpr std::uint16_t oemMinus = 0xBD;  // '-'
}  // namespace virtualKey

// The PC key that a console's key event stands for, by the PC's key rules
// (console/pc_keys.hpp); none for a key release, a modifier alone, a dead key
// or a chord that gives the PC no key. AltGr, which the console reports as
// Right Alt with Left Ctrl, types its character as the layout makes it.
std::optional<Key> pcKeyOf(const KeyRecord& record);

}  // namespace zuba
