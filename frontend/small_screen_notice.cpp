#include "frontend/small_screen_notice.hpp"

#include <cstdint>

namespace zuba {

namespace {

// How a count of one is written: "1 row" as a screen's size, "one row" as a
// person counts what is missing.
enum class One : std::uint8_t { AsDigit, InWords };

// "one row", "2 rows", "80 columns".
void appendCount(int count, std::string_view thing, One one, std::string& out) {
    if (count == 1 && one == One::InWords)
        out += "one";
    else
        out += std::to_string(count);
    out += ' ';
    out += thing;
    if (count != 1) out += 's';
}

}  // namespace

void appendSmallScreenNotice(TerminalSize size, std::string_view screen, std::string& out) {
    const int columnsShort = std::max(screenColumns - size.columns, 0);
    const int rowsShort = std::max(screenRows - size.rows, 0);
    out += "The game needs a ";
    out += screen;
    out += " of at least 80 columns and 25 rows.\nThis one has ";
    appendCount(size.columns, "column", One::AsDigit, out);
    out += " and ";
    appendCount(size.rows, "row", One::AsDigit, out);
    out += ": it needs ";
    if (columnsShort > 0) appendCount(columnsShort, "column", One::InWords, out);
    if (columnsShort > 0 && rowsShort > 0) out += " and ";
    if (rowsShort > 0) appendCount(rowsShort, "row", One::InWords, out);
    out += " more.\nCtrl-C ends the game.";
}

}  // namespace zuba
