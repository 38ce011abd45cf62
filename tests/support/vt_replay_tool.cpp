// Replays the bytes that a terminal was sent, read from the standard input,
// through the tests' VT interpreter, and prints the screen they leave, for the
// scripts that watch real terminals (tests/terminal/emulators/run): a line a
// fact ("cursor ROW COLUMN", "cursor-visible 0 or 1", "cursor-shape N",
// "cursor-colour R G B" or "none", "beeps N"), then each of the 25 rows as
// "row " and its 80 characters in UTF-8.
#include <array>
#include <charconv>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "console/cp437.hpp"
#include "console/screen.hpp"
#include "tests/support/vt_replay.hpp"

namespace {

// One channel of an X colour, one to four hex digits, in eight bits.
std::optional<unsigned> channel(std::string_view hex) {
    unsigned value = 0;
    const char* end = hex.data() + hex.size();
    if (hex.empty() || hex.size() > 4 || std::from_chars(hex.data(), end, value, 16).ptr != end) return std::nullopt;
    return value * 255 / ((1U << (4 * hex.size())) - 1);
}

// The channels of OSC 12's colour: "#RRGGBB" or "rgb:R/G/B".
std::optional<std::array<std::string_view, 3>> channelsOf(std::string_view colour) {
    if (colour.size() == 7 && colour.starts_with('#'))
        return {{colour.substr(1, 2), colour.substr(3, 2), colour.substr(5, 2)}};
    if (!colour.starts_with("rgb:")) return std::nullopt;
    colour.remove_prefix(4);
    const std::size_t first = colour.find('/');
    const std::size_t second = colour.find('/', first + 1);
    if (first == std::string_view::npos || second == std::string_view::npos) return std::nullopt;
    return {{colour.substr(0, first), colour.substr(first + 1, second - first - 1), colour.substr(second + 1)}};
}

// The colour as "R G B" in eight bits a channel, or "none" where it is no colour.
std::string rgbOf(std::string_view colour) {
    const auto channels = channelsOf(colour);
    if (!channels) return "none";
    std::string rgb;
    for (const std::string_view hex : *channels) {
        const auto value = channel(hex);
        if (!value) return "none";
        if (!rgb.empty()) rgb += ' ';
        rgb += std::to_string(*value);
    }
    return rgb;
}

void print(const zuba::testing::VtReplay& vt) {
    std::cout << "cursor " << vt.row << ' ' << vt.column << '\n'
              << "cursor-visible " << vt.cursorVisible << '\n'
              << "cursor-shape " << vt.cursorShape << '\n'
              << "cursor-colour " << rgbOf(vt.cursorColour) << '\n'
              << "beeps " << vt.beeps << '\n';
    for (int row = 1; row <= zuba::screenRows; ++row) {
        std::cout << "row ";
        for (int column = 1; column <= zuba::screenColumns; ++column)
            std::cout << zuba::cp437::glyph(vt.at(row, column).character);
        std::cout << '\n';
    }
}

}  // namespace

int main() {
    const std::string bytes{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    zuba::testing::VtReplay vt;
    vt.feed(bytes);
    print(vt);
}
