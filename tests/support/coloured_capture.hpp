#pragma once

// The colours of a captured screen, read from the SGR sequences in front of
// its text.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zuba::e2e {

// The colours that tmux's capture-pane -e puts in front of the text, as the
// PC's colour numbers: the game sends them as SGR 30-37 and 90-97, as
// entries of the 256-colour palette, or as exact RGB, by what the terminal
// can show. tmux sends only the changes from cell to cell, across rows too,
// so the colour of a cell is known only by following the whole capture.
class ColouredCapture {
public:
    static constexpr int terminalDefault = -1;  // SGR 39 or 49: the terminal's own colour
    static constexpr int notPcColour = -2;      // a colour that is none of the PC's sixteen

    struct Colour {
        int foreground = terminalDefault;  // 0 to 15
        int background = terminalDefault;
    };

    explicit ColouredCapture(std::string_view escaped) {
        rows_.emplace_back();
        Colour colour;
        for (std::size_t i = 0; i < escaped.size(); ++i) {
            if (escaped[i] == '\n') {
                rows_.emplace_back();
            } else if (escaped.substr(i, 2) == "\x1b[") {
                std::size_t end = i + 2;  // past the parameters, on the final byte
                while (end < escaped.size() && escaped[end] >= 0x20 && escaped[end] <= 0x3f) ++end;
                if (end == escaped.size()) break;
                if (escaped[end] == 'm') applySgr(escaped.substr(i + 2, end - i - 2), colour);
                i = end;
            } else {
                rows_.back().text += escaped[i];
                rows_.back().colours.push_back(colour);
            }
        }
    }

    // The colour of the first character of `text` on row n, or none when the row does not hold it.
    std::optional<Colour> colourOf(int row, std::string_view text) const {
        if (row < 1 || row > static_cast<int>(rows_.size())) return std::nullopt;
        const Row& r = rows_[row - 1];
        const std::size_t at = r.text.find(text);
        if (at == std::string::npos) return std::nullopt;
        return r.colours[at];
    }

private:
    struct Row {
        std::string text;
        std::vector<Colour> colours;  // one for each byte of text
    };

    // The PC's colours in SGR's order of numbers, red first.
    static constexpr int fromAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    // The PC's colours as RGB and as their nearest 256-colour entries.
    static constexpr int vga[16][3] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                                       {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                                       {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                                       {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
    static constexpr int nearest256[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};

    static int fromIndex(int index) {
        for (int c = 0; c < 16; ++c)
            if (nearest256[c] == index) return c;
        return notPcColour;
    }
    static int fromRgb(int r, int g, int b) {
        for (int c = 0; c < 16; ++c)
            if (vga[c][0] == r && vga[c][1] == g && vga[c][2] == b) return c;
        return notPcColour;
    }

    static void applySgr(std::string_view parameters, Colour& colour) {
        std::vector<int> numbers{0};
        for (char c : parameters) {
            if (c == ';')
                numbers.push_back(0);
            else if (c >= '0' && c <= '9')
                numbers.back() = numbers.back() * 10 + (c - '0');
        }
        const auto at = [&](std::size_t k) { return k < numbers.size() ? numbers[k] : -1; };
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            const int n = numbers[i];
            if (n == 0) {
                colour = {};
            } else if (n >= 30 && n <= 37) {
                colour.foreground = fromAnsi[n - 30];
            } else if (n >= 90 && n <= 97) {
                colour.foreground = 8 + fromAnsi[n - 90];
            } else if (n >= 40 && n <= 47) {
                colour.background = fromAnsi[n - 40];
            } else if (n == 39 || n == 49) {
                (n == 39 ? colour.foreground : colour.background) = terminalDefault;
            } else if ((n == 38 || n == 48) && at(i + 1) == 5) {
                (n == 38 ? colour.foreground : colour.background) = fromIndex(at(i + 2));
                i += 2;
            } else if ((n == 38 || n == 48) && at(i + 1) == 2) {
                (n == 38 ? colour.foreground : colour.background) = fromRgb(at(i + 2), at(i + 3), at(i + 4));
                i += 4;
            }
        }
    }

    std::vector<Row> rows_;
};

}  // namespace zuba::e2e
