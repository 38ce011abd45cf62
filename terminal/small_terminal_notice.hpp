#pragma once

#include <string>

#include "console/terminal_io.hpp"

namespace zuba {

// What stands in for the game on a terminal smaller than its 80 by 25: what
// it needs, what this terminal has and lacks, and how to leave. Each line
// ends in '\n' but the last.
void appendSmallTerminalNotice(TerminalSize size, std::string& out);

}  // namespace zuba
