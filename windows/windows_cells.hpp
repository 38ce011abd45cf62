#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "console/cursor_look.hpp"
#include "console/screen.hpp"
#include "console/text_mode.hpp"

namespace zuba {

// One cell as a Windows console holds it: a UTF-16 character and the
// attributes whose low four bits are the colour of the text, numbered as
// the PC numbers its colours, and whose next four are the background.
struct WindowsCell {
    char16_t character = u' ';
    std::uint16_t attributes = startColour;
    friend constexpr bool operator==(WindowsCell, WindowsCell) = default;
};

using WindowsRow = std::array<WindowsCell, screenColumns>;
using WindowsPicture = std::array<WindowsRow, screenRows>;

// The console's own cursor: its place (1-based, within the 80 by 25 screen),
// whether it shows, and how much of the cell it fills, in percent.
struct WindowsCursor {
    bool visible = false;
    int row = 1;
    int column = 1;
    int size = 25;
    friend constexpr bool operator==(WindowsCursor, WindowsCursor) = default;
};

// The PC's cursor: a thin underline in overwrite mode, the lower half of the
// cell in insert mode.
inline constexpr int underlineCursorSize = 15;
inline constexpr int halfCellCursorSize = 50;

// The screen model as console cells, blinking text shown or blanked by the
// blink's phase, since a console cannot blink text itself; the background is
// always black.
void composePicture(const Screen& screen, BlinkPhase phase, WindowsPicture& out);
// A text of the console's own in place of the game (the notice of a console
// too small for it): in light grey, in the rows that a console of `size` shows.
void composeNotice(std::string_view text, TerminalSize size, WindowsPicture& out);
// The console's cursor for the console's cursor look.
WindowsCursor windowsCursorOf(CursorLook look);

// The part of a row that differs between two pictures: columns `first` to
// `last`, 1-based; none where the row is the same.
struct RowChange {
    int first = 0;
    int last = 0;
    bool changed() const { return first != 0; }
};
RowChange changeIn(const WindowsRow& shown, const WindowsRow& wanted);

}  // namespace zuba
