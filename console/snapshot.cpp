#include "console/snapshot.hpp"

#include "console/cp437.hpp"

namespace zuba {

namespace {

constexpr bool showsBlank(std::uint8_t character) { return character == ' ' || character == 0; }

int lastShownColumn(const Screen::Row& row) {
    for (int c = screenColumns; c >= 1; --c)
        if (!showsBlank(row[c - 1].character)) return c;
    return 0;
}

}  // namespace

void appendSnapshot(const Screen& screen, std::string& out) {
    int lastRow = 0;
    for (int r = screenRows; r >= 1 && lastRow == 0; --r)
        if (lastShownColumn(screen.row(r)) > 0) lastRow = r;
    for (int r = 1; r <= lastRow; ++r) {
        const Screen::Row& row = screen.row(r);
        const int last = lastShownColumn(row);
        for (int c = 1; c <= last; ++c) out += cp437::glyph(row[c - 1].character);
        out += '\n';
    }
    out += "\f\n";
}

}  // namespace zuba
