#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "console/screen.hpp"

namespace zuba {

// What stands in for the game on a screen smaller than its 80 by 25: what
// it needs, what this `screen` ("terminal", "console") has and lacks, and
// how to leave. Each line ends in '\n' except the last.
void appendSmallScreenNotice(TerminalSize size, std::string_view screen, std::string& out);

// The notice's rows on a screen of `size`: its lines broken at blanks to the
// screen's width, and the rows the screen lacks left out. `row(number, text)`
// is called for each, from row 1 on.
template <class Row>
void forEachNoticeRow(std::string_view text, TerminalSize size, Row row) {
    const auto columns = static_cast<std::size_t>(std::clamp(size.columns, 1, screenColumns));
    const int rows = std::min(size.rows, screenRows);
    int number = 1;
    while (!text.empty() && number <= rows) {
        std::string_view line = text.substr(0, text.find('\n'));
        text.remove_prefix(std::min(text.size(), line.size() + 1));
        while (!line.empty() && number <= rows) {
            std::size_t cut = line.size();
            if (cut > columns) {
                cut = line.rfind(' ', columns);
                if (cut == std::string_view::npos || cut == 0) cut = columns;
            }
            row(number++, line.substr(0, cut));
            line.remove_prefix(cut);
            while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        }
    }
}

}  // namespace zuba
