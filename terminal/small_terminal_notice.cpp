#include "terminal/small_terminal_notice.hpp"

#include <algorithm>

#include "console/screen.hpp"
#include "terminal/control_sequences.hpp"

namespace zuba {

namespace {

void appendCount(int count, std::string_view thing, bool inWords, std::string& out) {
    if (count == 1 && inWords)
        out += "one";
    else
        control::number(count, out);
    out += ' ';
    out += thing;
    if (count != 1) out += 's';
}

}  // namespace

void appendSmallTerminalNotice(TerminalSize size, std::string& out) {
    const int columnsShort = std::max(screenColumns - size.columns, 0);
    const int rowsShort = std::max(screenRows - size.rows, 0);
    out += "The game needs a terminal of at least 80 columns and 25 rows.\nThis one has ";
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
