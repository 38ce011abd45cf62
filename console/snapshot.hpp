#pragma once

#include <string>

#include "console/screen.hpp"

namespace zuba {

// The screen as plain text for a record of play: the 25 rows in UTF-8, each
// without its trailing blanks, trailing empty rows left out, and a line
// holding a single form feed to end it. Colours are not recorded.
void appendSnapshot(const Screen& screen, std::string& out);

}  // namespace zuba
