#include "console/screen.hpp"

#include <algorithm>

namespace zuba {

Screen::Screen() {
    for (Row& r : rows_) r.fill(Cell{' ', startColour});
}

void Screen::clear() {
    for (int r = 1; r <= windowLastRow; ++r) blankRow(r);
    if (labelLineOn_)
        drawLabelLine();
    else
        blankRow(labelRow);
    moveCursor(1, 1);
}

void Screen::moveCursor(int row, int column) {
    cursorRow_ = row;
    cursorColumn_ = column;
}

bool Screen::validPlace(int row, int column) const {
    const int lastRow = labelLineOn_ ? windowLastRow : labelRow;
    return row >= 1 && row <= lastRow && column >= 1 && column <= screenColumns;
}

void Screen::writeCharacter(std::uint8_t character) {
    if (cursorColumn_ > screenColumns) endLine();
    rows_[cursorRow_ - 1][cursorColumn_ - 1] = Cell{character, colour_};
    ++cursorColumn_;
}

// Row 25 never scrolls: a line ended on it scrolls the window above it and
// leaves the cursor on row 24, as the PC's text window does.
void Screen::endLine() {
    cursorColumn_ = 1;
    if (cursorRow_ >= windowLastRow) {
        scrollWindow();
        cursorRow_ = windowLastRow;
    } else {
        ++cursorRow_;
    }
}

void Screen::printLine(std::string_view text) {
    const int cellsLeft = screenColumns + 1 - cursorColumn_;
    if (cursorColumn_ != 1 && static_cast<int>(text.size()) > cellsLeft) endLine();
    for (char c : text) writeCharacter(static_cast<std::uint8_t>(c));
    endLine();
}

void Screen::toggleLabelLine() {
    labelLineOn_ = !labelLineOn_;
    if (labelLineOn_)
        drawLabelLine();
    else
        blankRow(labelRow);
}

void Screen::blankLabelRow() { blankRow(labelRow); }

void Screen::scrollWindow() {
    std::copy(rows_.begin() + 1, rows_.begin() + windowLastRow, rows_.begin());
    blankRow(windowLastRow);
}

// Ten fields of eight columns, "1" to "10", each its number and blanks.
void Screen::drawLabelLine() {
    blankRow(labelRow);
    Row& r = rows_[labelRow - 1];
    for (int field = 1; field <= 10; ++field) {
        const int column = (field - 1) * 8;
        if (field == 10) {
            r[column] = Cell{'1', colour_};
            r[column + 1] = Cell{'0', colour_};
        } else {
            r[column] = Cell{static_cast<std::uint8_t>('0' + field), colour_};
        }
    }
}

void Screen::blankRow(int row) { rows_[row - 1].fill(Cell{' ', colour_}); }

bool hasBlinkingCell(const Screen& screen) {
    for (int r = 1; r <= screenRows; ++r)
        for (const Cell& cell : screen.row(r))
            if (blinks(cell.colour) && !showsBlank(cell.character)) return true;
    return false;
}

}  // namespace zuba
