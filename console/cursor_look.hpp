#pragma once

#include <cstdint>

#include "console/text_mode.hpp"

namespace zuba {

// How the cursor should look: hidden for the whole run except while a typed
// line is read, then an underline in overwrite mode and a block in insert
// mode, drawn as the PC draws it, in the colour of the text being typed.
struct CursorLook {
    enum class Shape : std::uint8_t { Hidden, Underline, Block };
    Shape shape = Shape::Hidden;
    int row = 1;
    int column = 1;                     // 81 shows in column 80, the last one there is
    std::uint8_t colour = startColour;  // the colour number (0 to 31) of the text being typed
    friend constexpr bool operator==(CursorLook, CursorLook) = default;
};

}  // namespace zuba
