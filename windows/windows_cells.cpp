/*
 * Turns the game's screen, or a notice in its place, into a whole picture of console cells, and
 * works out the cursor to match. Two such pictures can then be compared row by row, to find the
 * columns that differ. Nothing here calls Windows or keeps state between calls.
 */
#include "windows/windows_cells.hpp"

#include <algorithm>

#include "console/cp437.hpp"
#include "console/text_mode.hpp"
#include "frontend/small_screen_notice.hpp"

namespace zuba {

namespace {

WindowsCell cellOf(Cell cell, BlinkPhase phase) {
    // A hidden cell keeps its attributes and loses only its character.
    const bool hidden = blinks(cell.colour) && phase == BlinkPhase::Hidden;
    const char32_t glyph = hidden ? U' ' : cp437::unicode[cell.character];
    // Code page 437 has nothing beyond the basic plane: every glyph is one UTF-16 unit.
    return WindowsCell{static_cast<char16_t>(glyph), textColourOf(cell.colour)};
}

}  // namespace

void composePicture(const Screen& screen, BlinkPhase phase, WindowsPicture& out) {
    for (int r = 1; r <= screenRows; ++r) {
        const Screen::Row& row = screen.row(r);
        std::transform(row.begin(), row.end(), out[r - 1].begin(), [&](Cell c) { return cellOf(c, phase); });
    }
}

void composeNotice(std::string_view text, TerminalSize size, WindowsPicture& out) {
    // Every cell is reset first, so nothing of an earlier picture stays around the notice.
    for (WindowsRow& row : out) row.fill(WindowsCell{u' ', startColour});
    forEachNoticeRow(text, size, [&](int row, std::string_view line) {
        for (std::size_t c = 0; c < line.size(); ++c) out[row - 1][c].character = static_cast<char16_t>(line[c]);
    });
}

WindowsCursor windowsCursorOf(CursorLook look) {
    // A cursor past the last column, at 81 say, stands on column 80.
    const int column = std::min(look.column, screenColumns);
    switch (look.shape) {
        case CursorLook::Shape::Hidden: return {false, look.row, column, underlineCursorSize};
        case CursorLook::Shape::Underline: return {true, look.row, column, underlineCursorSize};
        case CursorLook::Shape::Block: return {true, look.row, column, halfCellCursorSize};
    }
    return {};
}

RowChange changeIn(const WindowsRow& shown, const WindowsRow& wanted) {
    const auto [firstShown, firstWanted] = std::mismatch(shown.begin(), shown.end(), wanted.begin());
    if (firstShown == shown.end()) return {};
    // Scanning from the end finds the last difference: cells differing at indices 4 and 9 give
    // columns 5 to 10, equal ones between included.
    const auto [lastShown, lastWanted] = std::mismatch(shown.rbegin(), shown.rend(), wanted.rbegin());
    return {static_cast<int>(firstShown - shown.begin()) + 1, static_cast<int>(shown.rend() - lastShown)};
}

}  // namespace zuba
