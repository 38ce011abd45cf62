/*
 * Appends a screen and its cursor to the caller's string as text. It first searches up from the
 * bottom for the last row to write, then goes down the rows, cutting each after its last visible
 * character or just before the cursor, whichever is further. The colour in force carries over from
 * row to row, so the rows must be written in order.
 */
#include "record/snapshot.hpp"

#include <algorithm>
#include <charconv>

#include "console/cp437.hpp"
#include "console/text_mode.hpp"

namespace zuba {

namespace {

int lastShownColumn(const Screen::Row& row) {
    for (int c = screenColumns; c >= 1; --c)
        if (!showsBlank(row[c - 1].character)) return c;
    return 0;
}

// The column the cursor shows in, or 0 where it is hidden: from column 81,
// past the edge, it shows in the last one.
int shownCursorColumn(CursorLook cursor, int row) {
    if (cursor.shape == CursorLook::Shape::Hidden || cursor.row != row) return 0;
    return cursor.column > screenColumns ? screenColumns : cursor.column;
}

void appendColourMark(std::uint8_t colour, std::string& out) {
    // Three digits hold any 8-bit number, so the conversion cannot run out of room.
    char digits[4];
    const auto end = std::to_chars(digits, digits + sizeof digits, colour).ptr;
    out += '{';
    out.append(digits, end);
    out += '}';
}

void appendCursorMark(CursorLook::Shape shape, std::string& out) {
    out += shape == CursorLook::Shape::Block ? "{#}" : "{_}";
}

}  // namespace

void appendSnapshot(const Screen& screen, CursorLook cursor, std::string& out, Marks marks) {
    const bool marked = marks == Marks::Kept;
    int lastRow = cursor.shape == CursorLook::Shape::Hidden ? 0 : cursor.row;
    // The first row found with text raises lastRow to r, which also ends the loop.
    for (int r = screenRows; r > lastRow; --r)
        if (lastShownColumn(screen.row(r)) > 0) lastRow = r;
    std::uint8_t colour = startColour;
    for (int r = 1; r <= lastRow; ++r) {
        const Screen::Row& row = screen.row(r);
        const int cursorColumn = shownCursorColumn(cursor, r);
        // The blanks before the cursor are kept, so that it stands where it shows.
        const int last = std::max(lastShownColumn(row), cursorColumn - 1);
        for (int c = 1; c <= last; ++c) {
            const Cell& cell = row[c - 1];
            if (c == cursorColumn && marked) appendCursorMark(cursor.shape, out);
            if (!showsBlank(cell.character) && cell.colour != colour) {
                colour = cell.colour;
                if (marked) appendColourMark(colour, out);
            }
            if (cell.character == '{' && marked) out += '{';
            out += cp437::glyph(cell.character);
        }
        // The loop never reached the cursor: with "AB" and the cursor in column 5, last is 4 and
        // the row becomes "AB  {_}". A hidden cursor gives 0, which is never greater than last.
        if (cursorColumn > last && marked) appendCursorMark(cursor.shape, out);
        out += '\n';
    }
    out += "\f\n";
}

}  // namespace zuba
