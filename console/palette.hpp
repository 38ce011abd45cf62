#pragma once

#include <array>
#include <cstdint>

// The PC text display's sixteen colours by the numbers and names the PC
// gives them, in the order of their numbers.
namespace zuba::colour {
inline constexpr std::uint8_t black = 0;
inline constexpr std::uint8_t blue = 1;
inline constexpr std::uint8_t green = 2;
inline constexpr std::uint8_t cyan = 3;
inline constexpr std::uint8_t red = 4;
inline constexpr std::uint8_t magenta = 5;
inline constexpr std::uint8_t brown = 6;
inline constexpr std::uint8_t lightGrey = 7;
inline constexpr std::uint8_t darkGrey = 8;
inline constexpr std::uint8_t lightBlue = 9;
inline constexpr std::uint8_t lightGreen = 10;
inline constexpr std::uint8_t lightCyan = 11;
inline constexpr std::uint8_t lightRed = 12;
inline constexpr std::uint8_t lightMagenta = 13;
inline constexpr std::uint8_t yellow = 14;
inline constexpr std::uint8_t brightWhite = 15;
}  // namespace zuba::colour

// Those colours as the PC's display shows them, and their nearest entries
// in the 256-colour palette that most terminals share.
namespace zuba::palette {

struct Rgb {
    std::uint8_t r, g, b;
    friend constexpr bool operator==(Rgb, Rgb) = default;
};

inline constexpr std::array<Rgb, 16> vga = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// Entries 16 to 255 of the 256-colour palette: a 6x6x6 cube and 24 greys.
// Entries 0 to 15 are left out: each terminal chooses those itself.
constexpr Rgb entry256(int index) {
    constexpr std::uint8_t level[6] = {0, 95, 135, 175, 215, 255};
    if (index >= 232) {
        const auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
        return {grey, grey, grey};
    }
    const int cube = index - 16;
    return {level[cube / 36], level[cube / 6 % 6], level[cube % 6]};
}

constexpr int distance(Rgb a, Rgb b) {
    const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

inline constexpr std::array<std::uint8_t, 16> nearest256 = [] {
    std::array<std::uint8_t, 16> nearest{};
    for (std::size_t colour = 0; colour < vga.size(); ++colour) {
        int best = 16;
        for (int index = 17; index < 256; ++index)
            if (distance(entry256(index), vga[colour]) < distance(entry256(best), vga[colour])) best = index;
        nearest[colour] = static_cast<std::uint8_t>(best);
    }
    return nearest;
}();

}  // namespace zuba::palette
