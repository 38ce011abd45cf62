#include "console/renderer.hpp"

#include <charconv>

#include "console/cp437.hpp"

namespace zuba {

namespace {

// Code 0, the blank and code 255 all show as an empty cell; on the black
// background the colour of an empty cell cannot be seen.
constexpr bool looksBlank(Cell cell) { return cell.character == ' ' || cell.character == 0; }

constexpr bool looksTheSame(Cell a, Cell b) {
    if (looksBlank(a) && looksBlank(b)) return true;
    return a == b;
}

void appendNumber(int value, std::string& out) {
    char digits[12];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

constexpr int sgrForeground(std::uint8_t colour) {
    const int pc = colour & 15;
    // The PC numbers its colours blue first; SGR numbers them red first.
    constexpr int toAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return (pc < 8 ? 30 : 90) + toAnsi[pc & 7];
}

constexpr bool blinks(std::uint8_t colour) { return colour >= 16; }

}  // namespace

void Renderer::begin(std::string& out) {
    out += "\x1b[?7l\x1b[?25l\x1b[0;37;40m\x1b[2J";
    for (Screen::Row& r : shown_) r.fill(Cell{' ', 7});
    row_ = 0;
    column_ = 0;
    colour_ = 7;
    shape_ = CursorLook::Shape::Hidden;
}

void Renderer::render(const Screen& screen, CursorLook cursor, std::string& out) {
    for (int r = 1; r <= screenRows; ++r) drawRow(screen.row(r), r, out);
    placeCursor(cursor, out);
}

void Renderer::drawRow(const Screen::Row& row, int rowNumber, std::string& out) {
    Screen::Row& shown = shown_[rowNumber - 1];
    int lastText = 0;  // last column that must show a character
    for (int c = screenColumns; c >= 1; --c) {
        if (!looksBlank(row[c - 1])) {
            lastText = c;
            break;
        }
    }
    for (int c = 1; c <= lastText; ++c) {
        if (looksTheSame(row[c - 1], shown[c - 1])) continue;
        moveTo(rowNumber, c, out);
        putCell(row[c - 1], out);
        shown[c - 1] = row[c - 1];
    }
    for (int c = lastText + 1; c <= screenColumns; ++c) {
        if (looksBlank(shown[c - 1])) continue;
        moveTo(rowNumber, c, out);
        out += "\x1b[K";
        for (int e = c; e <= screenColumns; ++e) shown[e - 1] = row[e - 1];
        break;
    }
}

// A short run of unchanged cells in the current colour is cheaper to write
// again than to jump over.
void Renderer::moveTo(int row, int column, std::string& out) {
    if (row == row_ && column == column_) return;
    if (row == row_ && column > column_ && column_ > 0 && column - column_ <= 3) {
        const Screen::Row& shown = shown_[row - 1];
        bool cheap = true;
        for (int c = column_; c < column && cheap; ++c)
            cheap = shown[c - 1].colour == colour_ || looksBlank(shown[c - 1]);
        if (cheap) {
            for (int c = column_; c < column; ++c) {
                const Cell cell = shown[c - 1];
                out += looksBlank(cell) ? std::string_view(" ") : cp437::glyph(cell.character);
            }
            column_ = column;
            return;
        }
    }
    out += "\x1b[";
    appendNumber(row, out);
    if (column > 1) {
        out += ';';
        appendNumber(column, out);
    }
    out += 'H';
    row_ = row;
    column_ = column;
}

void Renderer::setColour(std::uint8_t colour, std::string& out) {
    if (colour == colour_) return;
    out += "\x1b[";
    const bool foregroundChanges = (colour & 15) != (colour_ & 15);
    if (blinks(colour) != blinks(colour_)) {
        out += blinks(colour) ? "5" : "25";
        if (foregroundChanges) out += ';';
    }
    if (foregroundChanges) appendNumber(sgrForeground(colour), out);
    out += 'm';
    colour_ = colour;
}

void Renderer::putCell(Cell cell, std::string& out) {
    if (looksBlank(cell)) {
        out += ' ';
    } else {
        setColour(cell.colour, out);
        out += cp437::glyph(cell.character);
    }
    // With autowrap off the terminal's cursor stays on column 80.
    column_ = column_ < screenColumns ? column_ + 1 : 0;
}

void Renderer::placeCursor(CursorLook cursor, std::string& out) {
    if (cursor.shape == CursorLook::Shape::Hidden) {
        if (shape_ != CursorLook::Shape::Hidden) out += "\x1b[?25l";
        shape_ = cursor.shape;
        return;
    }
    moveTo(cursor.row, std::min(cursor.column, screenColumns), out);
    if (cursor.shape != shape_) {
        out += cursor.shape == CursorLook::Shape::Underline ? "\x1b[4 q" : "\x1b[2 q";
        if (shape_ == CursorLook::Shape::Hidden) out += "\x1b[?25h";
        shape_ = cursor.shape;
        shapeChanged_ = true;
    }
}

void Renderer::end(CursorLook place, std::string& out) {
    moveTo(place.row, std::min(place.column, screenColumns), out);
    out += "\x1b[0m\x1b[?7h";
    if (shapeChanged_) out += "\x1b[0 q";
    out += "\x1b[?25h";
}

}  // namespace zuba
