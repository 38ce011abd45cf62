#pragma once

#include <string>

#include "console/screen.hpp"

namespace zuba::testing {

// A row of the screen model as its code page 437 text, trailing blanks left out.
inline std::string rowText(const Screen& screen, int row) {
    std::string text;
    for (int c = 1; c <= screenColumns; ++c) text += static_cast<char>(screen.at(row, c).character);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace zuba::testing
