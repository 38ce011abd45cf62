#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zuba {

// One key as the PC keyboard reports it: an ordinary character, an extended
// key (code 0 followed by the scan code), Ctrl-Break, which has no key text
// but still breaks a typed line, or a typed character that code page 437
// lacks, which has no key text either but is refused with a beep in a line.
struct Key {
    enum class Kind : std::uint8_t { Character, Extended, Break, Foreign };

    Kind kind = Kind::Character;
    std::uint8_t code = 0;  // code page 437 code, or the scan code of an extended key

    static constexpr Key character(std::uint8_t c) { return {Kind::Character, c}; }
    static constexpr Key extended(std::uint8_t scan) { return {Kind::Extended, scan}; }
    static constexpr Key ctrlBreak() { return {Kind::Break, 0}; }
    static constexpr Key foreign() { return {Kind::Foreign, 0}; }

    // Whether pollKey gives this key a text; the others it drops.
    constexpr bool hasText() const { return kind == Kind::Character || kind == Kind::Extended; }

    friend constexpr bool operator==(Key, Key) = default;
};

// PC keyboard scan codes of the extended keys.
namespace scan {
inline constexpr std::uint8_t shiftTab = 15;
inline constexpr std::uint8_t f1 = 59;  // F1 to F10 are 59 to 68
inline constexpr std::uint8_t f10 = 68;
inline constexpr std::uint8_t home = 71;
inline constexpr std::uint8_t up = 72;
inline constexpr std::uint8_t pageUp = 73;
inline constexpr std::uint8_t left = 75;
inline constexpr std::uint8_t right = 77;
inline constexpr std::uint8_t end = 79;
inline constexpr std::uint8_t down = 80;
inline constexpr std::uint8_t pageDown = 81;
inline constexpr std::uint8_t insert = 82;
inline constexpr std::uint8_t del = 83;
// 84 to 113: F1 to F10 with Shift, then with Ctrl, then with Alt
inline constexpr std::uint8_t ctrlPrintScreen = 114;
inline constexpr std::uint8_t ctrlLeft = 115;
inline constexpr std::uint8_t ctrlRight = 116;
inline constexpr std::uint8_t ctrlEnd = 117;
inline constexpr std::uint8_t ctrlPageDown = 118;
inline constexpr std::uint8_t ctrlHome = 119;
inline constexpr std::uint8_t alt1 = 120;  // Alt-1..Alt-9, Alt-0, Alt-minus, Alt-equals: 120-131
inline constexpr std::uint8_t ctrlPageUp = 132;
inline constexpr std::uint8_t f11 = 133;
inline constexpr std::uint8_t f12 = 134;
// 135 to 140: F11 and F12 with Shift, then with Ctrl, then with Alt
inline constexpr std::uint8_t altF11 = 139;

// The PC keyboard numbers its letter keys by where they sit, A to Z.
inline constexpr std::array<std::uint8_t, 26> letters = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                         49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
}  // namespace scan

// The text that pollKey gives: empty, one character, or code 0 and a scan
// code. Held inline so that taking a key never allocates.
class KeyText {
public:
    constexpr KeyText() = default;
    constexpr explicit KeyText(Key key) {
        if (key.kind == Key::Kind::Character) {
            chars_[0] = static_cast<char>(key.code);
            size_ = 1;
        } else if (key.kind == Key::Kind::Extended) {
            chars_[0] = '\0';
            chars_[1] = static_cast<char>(key.code);
            size_ = 2;
        }
    }

    constexpr std::string_view view() const { return {chars_, size_}; }
    constexpr bool empty() const { return size_ == 0; }
    constexpr std::size_t size() const { return size_; }

    friend constexpr bool operator==(const KeyText& a, const KeyText& b) { return a.view() == b.view(); }
    friend constexpr bool operator==(const KeyText& a, std::string_view b) { return a.view() == b; }

private:
    char chars_[2] = {};
    std::size_t size_ = 0;
};

}  // namespace zuba
