#include "console/small_screen_notice.hpp"

namespace zuba {

namespace {

// "one row" in words, as a person counts what is missing; "2 rows", "80 columns".
void appendCount(int count, std::string_view thing, bool oneInWords, std::string& out) {
    if (count == 1 && oneInWords)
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
    appendCount(size.columns, "column", false, out);
    out += " and ";
    appendCount(size.rows, "row", false, out);
    out += ": it needs ";
    if (columnsShort > 0) appendCount(columnsShort, "column", true, out);
    if (columnsShort > 0 && rowsShort > 0) out += " and ";
    if (rowsShort > 0) appendCount(rowsShort, "row", true, out);
    out += " more.\nCtrl-C ends the game.";
}

}  // namespace zuba
