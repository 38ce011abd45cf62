// The record of a screen: a screen built by any run of the screen's
// operations and a cursor look, then its snapshot. The input is a run of
// operations, each an operation byte and its arguments:
//
//   op % 9   0 printLine (a length byte, then the text); 1 moveCursor (row
//            1-25, column 1-81); 2 setColour (0-31); 3 clear; 4
//            writeCharacter; 5 toggleLabelLine; 6 scrollWindow; 7 endLine;
//            8 the cursor look (shape, row 1-25, column 1-81)
//
// The snapshot is appended after text already there, which must stay. It
// must be valid UTF-8 of 25 rows at most, each ended by a line feed, and the
// whole ended by a form feed and a line feed. Read back (glyphs through code
// page 437, marks as snapshot.hpp tells them), each row must give its cells
// up to its last that does not show blank, or up to the cursor, the colour
// of every cell that does not show blank, the cursor where it shows and
// nowhere else, and no mark that says nothing; the rows it leaves out at the
// bottom are blank and free of the cursor.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.hpp"
#include "console/cursor_look.hpp"
#include "console/screen.hpp"
#include "console/text_mode.hpp"
#include "fuzz/fuzz_input.hpp"
#include "record/snapshot.hpp"

namespace {

using zuba::Screen;
using zuba::screenColumns;
using zuba::screenRows;
using zuba::showsBlank;

// Strict UTF-8: no overlong form, no surrogate, nothing beyond U+10FFFF.
// Appends the characters; false on any malformed byte.
bool decodeUtf8(std::string_view text, std::vector<char32_t>& out) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        int length = 0;
        char32_t c = 0;
        char32_t smallest = 0;
        if (lead < 0x80) {
            length = 1;
            c = lead;
        } else if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
            c = lead & 0x1f;
            smallest = 0x80;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            c = lead & 0x0f;
            smallest = 0x800;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            c = lead & 0x07;
            smallest = 0x10000;
        } else {
            return false;
        }
        if (i + static_cast<std::size_t>(length) > text.size()) return false;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xc0) != 0x80) return false;
            c = (c << 6) | (next & 0x3f);
        }
        if (c < smallest || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return false;
        out.push_back(c);
        i += static_cast<std::size_t>(length);
    }
    return true;
}

int shownCursorColumn(zuba::CursorLook cursor, int row) {
    if (cursor.shape == zuba::CursorLook::Shape::Hidden || cursor.row != row) return 0;
    return cursor.column > screenColumns ? screenColumns : cursor.column;
}

int lastShownColumn(const Screen::Row& cells) {
    for (int c = screenColumns; c >= 1; --c)
        if (!showsBlank(cells[static_cast<std::size_t>(c - 1)].character)) return c;
    return 0;
}

// Reads one row of the record, its characters decoded, against the screen's
// row; `colour` is the colour in force, carried from row to row.
void checkRow(const Screen::Row& cells, const std::vector<char32_t>& row, int cursorColumn,
              zuba::CursorLook::Shape shape, int& colour) {
    std::size_t i = 0;
    const auto next = [&] {
        ZUBA_REQUIRE(i < row.size());
        return row[i++];
    };
    bool cursorSeen = false;
    int written = 0;  // the columns the row has shown
    while (i < row.size()) {
        const int c = written + 1;
        bool colourMarked = false;
        while (row[i] == U'{' && i + 1 < row.size() && row[i + 1] != U'{') {
            ++i;
            const char32_t kind = next();
            if (kind == U'_' || kind == U'#') {
                ZUBA_REQUIRE(!cursorSeen && !colourMarked);
                ZUBA_REQUIRE(c == cursorColumn);
                ZUBA_REQUIRE((kind == U'#') == (shape == zuba::CursorLook::Shape::Block));
                ZUBA_REQUIRE(next() == U'}');
                cursorSeen = true;
            } else {
                ZUBA_REQUIRE(!colourMarked);
                ZUBA_REQUIRE(kind >= U'0' && kind <= U'9');
                int number = static_cast<int>(kind - U'0');
                for (char32_t digit = next(); digit != U'}'; digit = next()) {
                    ZUBA_REQUIRE(digit >= U'0' && digit <= U'9' && number < 10);
                    number = number * 10 + static_cast<int>(digit - U'0');
                }
                ZUBA_REQUIRE(number != colour);  // a mark only where the colour changes
                colour = number;
                colourMarked = true;
            }
            if (i == row.size()) break;
        }
        if (i == row.size()) {  // only the cursor may stand past the row's last column
            ZUBA_REQUIRE(cursorSeen && !colourMarked && c == cursorColumn);
            break;
        }
        ZUBA_REQUIRE(c <= screenColumns);
        const zuba::Cell cell = cells[static_cast<std::size_t>(c - 1)];
        char32_t glyph = next();
        if (glyph == U'{') ZUBA_REQUIRE(next() == U'{');
        ZUBA_REQUIRE(glyph == zuba::cp437::unicode[cell.character]);
        if (showsBlank(cell.character))
            ZUBA_REQUIRE(!colourMarked);
        else
            ZUBA_REQUIRE(colour == cell.colour);
        written = c;
    }
    ZUBA_REQUIRE(cursorSeen == (cursorColumn != 0));
    ZUBA_REQUIRE(written == std::max(lastShownColumn(cells), cursorColumn - 1));
}

void checkSnapshot(const Screen& screen, zuba::CursorLook cursor, std::string_view snapshot) {
    ZUBA_REQUIRE(snapshot.size() >= 2);
    ZUBA_REQUIRE(snapshot.substr(snapshot.size() - 2) == "\f\n");
    const std::string_view body = snapshot.substr(0, snapshot.size() - 2);
    ZUBA_REQUIRE(body.empty() || body.back() == '\n');

    std::vector<std::string_view> rows;
    for (std::size_t from = 0; from < body.size();) {
        const std::size_t end = body.find('\n', from);
        rows.push_back(body.substr(from, end - from));
        from = end + 1;
    }
    ZUBA_REQUIRE(rows.size() <= static_cast<std::size_t>(screenRows));

    int colour = 7;
    int lastShown = 0;  // the last row with something to show: a character or the cursor
    for (int r = 1; r <= screenRows; ++r) {
        const Screen::Row& cells = screen.row(r);
        const int cursorColumn = shownCursorColumn(cursor, r);
        const bool blank = cursorColumn == 0 && lastShownColumn(cells) == 0;
        if (!blank) lastShown = r;
        if (r > static_cast<int>(rows.size())) {
            ZUBA_REQUIRE(blank);
            continue;
        }
        std::vector<char32_t> characters;
        ZUBA_REQUIRE(decodeUtf8(rows[static_cast<std::size_t>(r - 1)], characters));
        checkRow(cells, characters, cursorColumn, cursor.shape, colour);
    }
    ZUBA_REQUIRE(static_cast<int>(rows.size()) == lastShown);  // no empty row at the bottom
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zuba::fuzz::Input input(data, size);
    Screen screen;
    zuba::CursorLook cursor;
    while (!input.empty()) {
        const std::uint8_t op = input.byte();
        switch (op % 9) {
            case 0: {
                const auto text = input.bytes(input.byte());
                screen.printLine({reinterpret_cast<const char*>(text.data()), text.size()});
                break;
            }
            case 1: {
                const int row = 1 + input.byte() % screenRows;
                const int column = 1 + input.byte() % (screenColumns + 1);
                screen.moveCursor(row, column);
                break;
            }
            case 2: screen.setColour(static_cast<std::uint8_t>(input.byte() % 32)); break;
            case 3: screen.clear(); break;
            case 4: screen.writeCharacter(input.byte()); break;
            case 5: screen.toggleLabelLine(); break;
            case 6: screen.scrollWindow(); break;
            case 7: screen.endLine(); break;
            case 8: {
                cursor.shape = static_cast<zuba::CursorLook::Shape>(input.byte() % 3);
                cursor.row = 1 + input.byte() % screenRows;
                cursor.column = 1 + input.byte() % (screenColumns + 1);
                break;
            }
        }
    }

    const std::string before = "earlier record\n\f\n";
    std::string out = before;
    zuba::appendSnapshot(screen, cursor, out);
    ZUBA_REQUIRE(out.compare(0, before.size(), before) == 0);
    checkSnapshot(screen, cursor, std::string_view(out).substr(before.size()));
    return 0;
}
