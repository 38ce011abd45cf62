#pragma once

#include <cstdint>
#include <string>

#include "console/cursor_look.hpp"
#include "console/screen.hpp"

namespace zuba {

// The screen as text for a record of play: one line per row in UTF-8, each
// without its trailing blanks, the empty rows at the bottom left out, and a
// line holding a single form feed to end it. Marks in braces tell what the
// text alone cannot:
//
//   {N}   the colour number N (0 to 31, 16 to 31 blinking) from the next
//         character on. Each screen begins in 7, the colour the PC starts
//         in, and carries its colour from row to row; a mark stands only
//         before a character that does not show blank and whose colour
//         differs from the one in force, since blanks show no colour on the
//         black background.
//   {_}   the cursor, an underline, stands on the next column; a row goes
//         on to the cursor, blanks and all, even past its text or its last
//         row.
//   {#}   the same for a block cursor.
//   {{    a "{" on the screen.
//
// A hidden cursor is not recorded. Trailing blanks are left out rather than
// shown up to a mark of the right edge, so that the rows fit the 80 columns
// of a terminal that shows the record.
//
// Without its marks, the snapshot is plain text for a person to read: the
// same text, the blanks before the cursor's column included, with neither
// the marks nor the doubled brace.
enum class Marks : std::uint8_t { Kept, LeftOut };
void appendSnapshot(const Screen& screen, CursorLook cursor, std::string& out, Marks marks = Marks::Kept);

}  // namespace zuba
