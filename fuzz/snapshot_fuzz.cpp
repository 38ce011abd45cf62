// The record of a screen: a screen built by any run of the screen's
// operations, then its snapshot. The input is a run of operations, each an
// operation byte and its arguments:
//
//   op % 8   0 printLine (a length byte, then the text); 1 moveCursor (row
//            1-25, column 1-81); 2 setColour (0-31); 3 clear; 4
//            writeCharacter; 5 toggleLabelLine; 6 scrollWindow; 7 endLine
//
// The snapshot is appended after text already there, which must stay. It
// must be valid UTF-8 of 25 rows at most, each ended by a line feed, none
// ending in a blank, and the whole ended by a form feed and a line feed. Read
// back through code page 437, its rows are the screen's rows without their
// trailing blanks (code 0 shows as a blank), and the rows it leaves out at the
// bottom are blank.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.hpp"
#include "console/screen.hpp"
#include "console/snapshot.hpp"
#include "fuzz/fuzz_input.hpp"

namespace {

using zuba::Screen;
using zuba::screenColumns;
using zuba::screenRows;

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

bool showsBlank(std::uint8_t character) { return character == ' ' || character == 0; }

void checkSnapshot(const Screen& screen, std::string_view snapshot) {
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
    ZUBA_REQUIRE(rows.empty() || !rows.back().empty());  // no empty row at the bottom

    for (int r = 1; r <= screenRows; ++r) {
        const Screen::Row& cells = screen.row(r);
        int last = 0;
        for (int c = 1; c <= screenColumns; ++c)
            if (!showsBlank(cells[static_cast<std::size_t>(c - 1)].character)) last = c;
        if (r > static_cast<int>(rows.size())) {
            ZUBA_REQUIRE(last == 0);
            continue;
        }
        const std::string_view row = rows[static_cast<std::size_t>(r - 1)];
        ZUBA_REQUIRE(row.empty() || row.back() != ' ');
        ZUBA_REQUIRE(row.find('\f') == std::string_view::npos);
        std::vector<char32_t> characters;
        ZUBA_REQUIRE(decodeUtf8(row, characters));
        ZUBA_REQUIRE(characters.size() == static_cast<std::size_t>(last));
        for (int c = 1; c <= last; ++c) {
            const std::uint8_t code = cells[static_cast<std::size_t>(c - 1)].character;
            ZUBA_REQUIRE(characters[static_cast<std::size_t>(c - 1)] == zuba::cp437::unicode[code]);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zuba::fuzz::Input input(data, size);
    Screen screen;
    while (!input.empty()) {
        const std::uint8_t op = input.byte();
        switch (op % 8) {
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
        }
    }

    const std::string before = "earlier record\n\f\n";
    std::string out = before;
    zuba::appendSnapshot(screen, out);
    ZUBA_REQUIRE(out.compare(0, before.size(), before) == 0);
    checkSnapshot(screen, std::string_view(out).substr(before.size()));
    return 0;
}
