#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.hpp"
#include "console/palette.hpp"
#include "console/screen.hpp"

namespace zuba::testing {

// A test-only interpreter of the few sequences the renderer sends, rebuilding
// the terminal's grid from the bytes, so that frames are checked by their
// effect rather than byte for byte. Anything it does not know fails the test
// through `unknown`.
class VtReplay {
public:
    // What the terminal makes of DCS and OSC strings.
    enum class Strings : std::uint8_t {
        Parsed,  // taken whole, as xterm-like terminals take them
        // Terminal.app's way: it parses no DCS and shows a DCS's body as text
        // (neovim PRs #28453 and #28776, vim #20038, FTXUI issue #1217: "$q q"
        // on the screen), and shows the body of an OSC other than its
        // titles' 0, 1 and 2 and its document's and directory's 6 and 7. A
        // CSI with the intermediate '$' ends there, and its final byte shows
        // (the "p" of DECRQM in neovim #28453).
        ShownAsText,
    };

    explicit VtReplay(Strings strings = Strings::Parsed) : stringsShown_(strings == Strings::ShownAsText) {}

    // The defaults are a blank light grey cell that nothing has drawn. `colour` is the foreground
    // number with 16 added while blink is on, so blinking 14 is kept as 30.
    struct Shown {
        std::uint8_t character = ' ';
        std::uint8_t colour = 7;
        bool blackBackground = false;  // false: the terminal's own background
        bool underlined = false;       // SGR 4
        bool reversed = false;         // SGR 7
    };

    // Each handler returns the index just past what it consumed, and the loop goes on from there.
    // Bytes below 0x20 other than ESC, BEL, CR and LF have no case here and reach glyph().
    void feed(std::string_view bytes) {
        std::size_t i = 0;
        while (i < bytes.size()) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x1b) {
                i = control(bytes, i);
            } else if (b == '\a') {
                ++beeps;
                ++i;
            } else if (b == '\r') {
                column = 1;
                ++i;
            } else if (b == '\n') {
                // A line feed keeps the column and stops at the bottom row: the model does not
                // scroll.
                row = std::min(row + 1, screenRows);
                ++i;
            } else {
                i = glyph(bytes, i);
            }
        }
    }

    // Rows and columns count from 1, as in cursor addressing, and are not range-checked here.
    const Shown& at(int row, int column) const { return grid_[row - 1][column - 1]; }
    // A row's characters as code page 437 codes, without its trailing blanks.
    std::string text(int row) const {
        std::string characters;
        for (const Shown& cell : grid_[row - 1]) characters += static_cast<char>(cell.character);
        // In a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the text comes
        // out empty.
        return characters.substr(0, characters.find_last_not_of(' ') + 1);
    }
    // Whether a cell has been written or erased since the last forgetTouches().
    bool touched(int row, int column) const { return touched_[row - 1][column - 1]; }
    // Called between two frames, this lets a test see which cells the second one wrote; the grid
    // itself keeps its contents.
    void forgetTouches() {
        for (auto& r : touched_) r.fill(false);
    }

    int row = 1;
    int column = 1;
    bool cursorVisible = true;
    bool autowrap = true;
    int cursorShape = 0;
    int beeps = 0;
    int foreground = 7;  // a PC colour number, 0 to 15
    bool blink = false;
    bool underline = false;
    bool reverse = false;
    bool blackBackground = false;
    bool synchronized = false;             // inside CSI ? 2026 h
    int frames = 0;                        // synchronized frames completed
    char metaSendsEscape = 0;              // the last of 1036 s, h and r
    std::string keyboardFlags;             // the last kitty keyboard sequence: "?", ">1" or "<"
    int linuxCursor = -1;                  // the last Linux console cursor shape
    std::vector<std::string> strings;      // DCS strings, such as queries
    std::string cursorColour;              // "#RRGGBB" or "rgb:..." from OSC 12; empty: the terminal's own
    int cursorColourQueries = 0;           // OSC 12 ; ? received
    std::vector<std::string> windowSizes;  // the sizes asked for by CSI 8 ; rows ; columns t, as "rows;columns"
    std::string unknown;                   // sequences it could not interpret
    std::string strayText;                 // what a terminal that shows strings as text showed of them

private:
    std::size_t control(std::string_view bytes, std::size_t i) {
        if (i + 1 < bytes.size() && bytes[i + 1] == 'P') {
            const std::size_t end = bytes.find("\x1b\\", i + 2);
            if (end == std::string_view::npos) {
                unknown += "unfinished DCS; ";
                return bytes.size();
            }
            strings.emplace_back(bytes.substr(i + 2, end - i - 2));
            if (stringsShown_) showAsText(strings.back());
            return end + 2;
        }
        if (i + 1 < bytes.size() && bytes[i + 1] == ']') return osc(bytes, i);
        if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
            unknown += "ESC without [; ";
            return i + 1;
        }
        std::size_t j = i + 2;
        std::string params;
        while (j < bytes.size() && (static_cast<unsigned char>(bytes[j]) < 0x40 || bytes[j] == ' '))
            params += bytes[j++];
        if (j >= bytes.size()) {
            unknown += "unfinished CSI; ";
            return j;
        }
        const char final = bytes[j];
        if (stringsShown_ && params.find('$') != std::string::npos) {
            showAsText(std::string_view(&bytes[j], 1));
            return j + 1;
        }
        csi(params, final);
        return j + 1;
    }

    static bool takenByTerminalApp(std::string_view osc) {
        for (const std::string_view number : {"0;", "1;", "2;", "6;", "7;"})
            if (osc.starts_with(number)) return true;
        return false;
    }

    // Shown as printed text, in the colours in force, wherever the cursor is.
    void showAsText(std::string_view text) {
        for (const char c : text) {
            strayText += c;
            grid_[row - 1][column - 1] = Shown{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(foreground),
                                               blackBackground, underline, reverse};
            touched_[row - 1][column - 1] = true;
            if (column < screenColumns) ++column;
        }
    }

    // OSC strings end with BEL or ST.
    std::size_t osc(std::string_view bytes, std::size_t i) {
        const std::size_t bel = bytes.find('\a', i + 2);
        const std::size_t st = bytes.find("\x1b\\", i + 2);
        const std::size_t end = std::min(bel, st);
        if (end == std::string_view::npos) {
            unknown += "unfinished OSC; ";
            return bytes.size();
        }
        const std::string_view text = bytes.substr(i + 2, end - i - 2);
        if (stringsShown_ && !takenByTerminalApp(text))
            showAsText(text);
        else if ((text.starts_with("12;#") && text.size() == 10) || text.starts_with("12;rgb:"))
            cursorColour = text.substr(3);
        else if (text == "12;?")
            ++cursorColourQueries;
        else if (text == "112")
            cursorColour.clear();
        else
            unknown += "OSC " + std::string(text) + "; ";
        return end + (end == bel ? 1 : 2);
    }

    // Terminals differ in what an erase takes of underline and reverse video.
    void erase(int row, int fromColumn) {
        if (underline || reverse) unknown += "an erase with SGR 4 or 7 in force; ";
        for (int c = fromColumn; c <= screenColumns; ++c) {
            // An erased cell takes the background in force but not the foreground, which goes back
            // to 7.
            grid_[row - 1][c - 1] = Shown{' ', 7, blackBackground};
            touched_[row - 1][c - 1] = true;
        }
    }

    // Splits parameters at the semicolons, counting an empty one as 0: "1;;5" gives 1, 0, 5 and a
    // count of 3. Empty input still gives one 0, which is how a bare CSI m comes to be a reset.
    // Characters such as ? are skipped, and values past the sixteenth are dropped.
    static std::array<int, 16> numbers(std::string_view params, int& count) {
        std::array<int, 16> values{};
        count = 0;
        int value = -1;
        for (char c : params) {
            if (c >= '0' && c <= '9') {
                value = (value < 0 ? 0 : value * 10) + (c - '0');
            } else if (c == ';') {
                if (count < 16) values[count++] = value < 0 ? 0 : value;
                value = -1;
            }
        }
        // The last number has no semicolon behind it, so it is stored here.
        if (count < 16) values[count++] = value < 0 ? 0 : value;
        return values;
    }

    void csi(std::string_view params, char final) {
        int count = 0;
        if (final == 'H') {
            // A place past the screen's edge is its edge, as on a terminal.
            const auto v = numbers(params, count);
            row = std::clamp(v[0], 1, screenRows);
            column = count > 1 ? std::clamp(v[1], 1, screenColumns) : 1;
        } else if (final == 'K' && params.empty()) {
            erase(row, column);
        } else if (final == 'J' && params == "2") {
            for (int r = 1; r <= screenRows; ++r) erase(r, 1);
        } else if (final == 'J' && params.empty()) {
            erase(row, column);
            for (int r = row + 1; r <= screenRows; ++r) erase(r, 1);
        } else if ((final == 'B' || final == 'C' || final == 'D') &&
                   params.find_first_not_of("0123456789") == std::string_view::npos) {
            const int n = numbers(params, count)[0];
            const int by = n == 0 ? 1 : n;
            if (final == 'B') row = std::min(row + by, screenRows);
            if (final == 'C') column = std::min(column + by, screenColumns);
            if (final == 'D') column = std::max(column - by, 1);
        } else if (final == 'm') {
            sgr(params);
        } else if (final == 'l' && params == "?25") {
            cursorVisible = false;
        } else if (final == 'h' && params == "?25") {
            cursorVisible = true;
        } else if (final == 'l' && params == "?7") {
            autowrap = false;
        } else if (final == 'h' && params == "?7") {
            autowrap = true;
        } else if (final == 'q' && !params.empty() && params.back() == ' ') {
            cursorShape = params[0] - '0';
        } else if ((final == 'h' || final == 'l') && params == "?2026") {
            synchronized = final == 'h';
            if (!synchronized) ++frames;
        } else if (params == "?1036" && (final == 's' || final == 'h' || final == 'r')) {
            metaSendsEscape = final;
        } else if (final == 'u' && (params == "?" || params == ">1" || params == "<")) {
            keyboardFlags = params;
        } else if (final == 't' && params.starts_with("8;")) {
            windowSizes.emplace_back(params.substr(2));
        } else if (final == 'c' && (params.empty() || params == "?0" || params == "?2" || params == "?4")) {
            if (!params.empty()) linuxCursor = params[1] - '0';
        } else {
            unknown += "CSI " + std::string(params) + final + "; ";
        }
    }

    // Looks for an exact match in the palette; -1 means there is none, which glyph() reports once
    // something is drawn in that colour.
    static int pcColourOf(palette::Rgb rgb) {
        for (int c = 0; c < 16; ++c)
            if (palette::vga[c] == rgb) return c;
        return -1;
    }
    static int pcColourOf256(int index) {
        for (int c = 0; c < 16; ++c)
            if (palette::nearest256[c] == index) return c;
        return -1;
    }

    void sgr(std::string_view params) {
        int count = 0;
        const auto v = numbers(params, count);
        // ANSI and the PC number their colours with red and blue swapped: SGR 31 is PC colour 4
        // and SGR 34 is 1. The bright range adds 8, so 91 becomes 12.
        constexpr int fromAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        for (int k = 0; k < count; ++k) {
            const int p = v[k];
            // The extended forms have to be tried first and their arguments skipped, or in 38;5;7
            // the 5 would be taken for blink and the 7 for reverse video.
            if ((p == 38 || p == 48) && k + 2 < count && v[k + 1] == 5) {
                const int colour = pcColourOf256(v[k + 2]);
                if (p == 38) foreground = colour;
                // Only black counts as a background; with any other colour the flag is cleared,
                // and the next glyph is reported.
                if (p == 48) blackBackground = colour == 0;
                k += 2;
            } else if ((p == 38 || p == 48) && k + 4 < count && v[k + 1] == 2) {
                const auto channel = [&](int n) { return static_cast<std::uint8_t>(v[k + n]); };
                const int colour = pcColourOf({channel(2), channel(3), channel(4)});
                if (p == 38) foreground = colour;
                if (p == 48) blackBackground = colour == 0;
                k += 4;
            } else if (p == 0) {
                foreground = 7;
                blink = false;
                underline = false;
                reverse = false;
                blackBackground = false;
            } else if (p == 5) {
                blink = true;
            } else if (p == 25) {
                blink = false;
            } else if (p == 4 || p == 24) {
                underline = p == 4;
            } else if (p == 7 || p == 27) {
                reverse = p == 7;
            } else if (p >= 30 && p <= 37) {
                foreground = fromAnsi[p - 30];
            } else if (p >= 90 && p <= 97) {
                foreground = 8 + fromAnsi[p - 90];
            } else if (p == 40) {
                blackBackground = true;
            } else {
                unknown += "SGR " + std::to_string(p) + "; ";
            }
        }
    }

    // Decodes one UTF-8 character of up to three bytes. For C3 A4 the lead gives 3, and 3 * 64 +
    // 0x24 is 0xE4, the letter ä, which is then looked up in code page 437.
    std::size_t glyph(std::string_view bytes, std::size_t i) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
        char32_t c = length == 1 ? lead : lead & (length == 2 ? 0x1F : 0x0F);
        for (std::size_t k = 1; k < length && i + k < bytes.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        const auto code = c == U' ' ? std::optional<std::uint8_t>(' ') : cp437::fromUnicode(c);
        if (!code) unknown += "a glyph outside code page 437; ";
        if (!blackBackground) unknown += "a glyph without the black background; ";
        if (foreground < 0) unknown += "a colour outside the PC's sixteen; ";
        // A character with no code page 437 code is drawn as ?, so the columns after it still line
        // up.
        grid_[row - 1][column - 1] = Shown{code.value_or('?'), static_cast<std::uint8_t>(foreground + (blink ? 16 : 0)),
                                           blackBackground, underline, reverse};
        touched_[row - 1][column - 1] = true;
        // At the last column the cursor stays put, so a further glyph overwrites that cell instead
        // of wrapping.
        if (column < screenColumns) ++column;
        return i + length;
    }

    bool stringsShown_;
    std::array<std::array<Shown, screenColumns>, screenRows> grid_{};
    std::array<std::array<bool, screenColumns>, screenRows> touched_{};
};

}  // namespace zuba::testing
