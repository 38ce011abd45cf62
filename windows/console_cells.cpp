#include "windows/console_cells.hpp"

#include <algorithm>

#include "console/cp437.hpp"
#include "console/small_screen_notice.hpp"
#include "console/text_mode.hpp"

namespace zuba {

namespace {

ConsoleCell cellOf(Cell cell, bool blinkShown) {
    const bool hidden = blinks(cell.colour) && !blinkShown;
    const char32_t glyph = hidden ? U' ' : cp437::unicode[cell.character];
    // Code page 437 has nothing beyond the basic plane: every glyph is one UTF-16 unit.
    return ConsoleCell{static_cast<char16_t>(glyph), textColourOf(cell.colour)};
}

}  // namespace

void composePicture(const Screen& screen, bool blinkShown, ConsolePicture& out) {
    for (int r = 1; r <= screenRows; ++r) {
        const Screen::Row& row = screen.row(r);
        std::transform(row.begin(), row.end(), out[r - 1].begin(), [&](Cell c) { return cellOf(c, blinkShown); });
    }
}

void composeNotice(std::string_view text, TerminalSize size, ConsolePicture& out) {
    for (ConsoleRow& row : out) row.fill(ConsoleCell{u' ', startColour});
    forEachNoticeRow(text, size, [&](int row, std::string_view line) {
        for (std::size_t c = 0; c < line.size(); ++c) out[row - 1][c].character = static_cast<char16_t>(line[c]);
    });
}

ConsoleCursor consoleCursorOf(CursorLook look) {
    const int column = std::min(look.column, screenColumns);
    switch (look.shape) {
        case CursorLook::Shape::Hidden: return {false, look.row, column, underlineCursorSize};
        case CursorLook::Shape::Underline: return {true, look.row, column, underlineCursorSize};
        case CursorLook::Shape::Block: return {true, look.row, column, halfCellCursorSize};
    }
    return {};
}

RowChange changeIn(const ConsoleRow& shown, const ConsoleRow& wanted) {
    const auto [firstShown, firstWanted] = std::mismatch(shown.begin(), shown.end(), wanted.begin());
    if (firstShown == shown.end()) return {};
    const auto [lastShown, lastWanted] = std::mismatch(shown.rbegin(), shown.rend(), wanted.rbegin());
    return {static_cast<int>(firstShown - shown.begin()) + 1, static_cast<int>(shown.rend() - lastShown)};
}

}  // namespace zuba
