// The typed-line editor fed any keys. The input: a start row, a start column
// and a set-up byte, then keys of two bytes each, a kind and a code:
//
//   kind % 8     0-3 a character key, 4-5 an extended key, 6 a character
//                that code page 437 lacks, 7 Ctrl-Break
//   set-up       bit 0 the label line is on (the line then starts on rows
//                1 to 24, as LOCATE allows); bits 3-7 the colour
//
// The screen starts filled with letters, so that a cell the editor wrongly
// writes or wrongly leaves shows. When a line ends (Enter, Ctrl-C or
// Ctrl-Break) the cursor goes to its end and one line down, as the console
// does, and the next line starts there.
//
// After every key (the cells outside the line after every sixteenth key, at
// the end of each line and at the end of the input):
//   - the text holds at most 255 characters and the position lies within it;
//   - the cursor stands in rows 1 to 25 and columns 1 to 81;
// and for a line that began on rows 1 to 24:
//   - where the line begins follows from the cursor: it stands at the cell of
//     the editing position, counted in cells from row 1, column 1 (column 81
//     of a row is column 1 of the next); the beginning moves only up, by
//     whole rows, and only when the line would otherwise reach past row 24,
//     and then no further than needed;
//   - the echo: each character of the line is in its cell; the cells the
//     line covered before and covers no more are blanks; every other cell of
//     rows 1 to 24 is what the screen held when the line began, moved up by
//     the rows scrolled, with blank rows come in at the bottom; row 25 is
//     unchanged unless Ctrl-T switched the label line.
// A line that begins on row 25 stands outside the text window, and no scene
// of the game begins one there; for it only the first two checks apply.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "console/key.hpp"
#include "console/line_editor.hpp"
#include "console/screen.hpp"
#include "fuzz/fuzz_input.hpp"

namespace {

using zuba::Cell;
using zuba::Key;
using zuba::LineEditor;
using zuba::Screen;
using zuba::screenColumns;

constexpr int windowCells = zuba::windowLastRow * screenColumns;  // rows 1 to 24
constexpr std::uint8_t ctrlT = 20;

int offsetOf(int row, int column) { return (row - 1) * screenColumns + (column - 1); }
const Cell& cellAt(const Screen& screen, int offset) {
    return screen.at(offset / screenColumns + 1, offset % screenColumns + 1);
}

Key keyFrom(std::uint8_t kind, std::uint8_t code) {
    switch (kind % 8) {
        case 4:
        case 5: return Key::extended(code);
        case 6: return Key::foreign();
        case 7: return Key::ctrlBreak();
        default: return Key::character(code);
    }
}

// What is known of the line being edited.
struct Line {
    Screen before;            // the screen when it began
    int firstOffset = 0;      // the cell of its first character when it began
    int offset = 0;           // the cell of its first character now
    std::size_t shown = 0;    // its length after the key before
    std::size_t longest = 0;  // the longest it has been
    bool labelSwitched = false;
    bool inWindow = true;  // it began on rows 1 to 24

    void begin(const Screen& screen) {
        before = screen;
        firstOffset = offsetOf(screen.cursorRow(), screen.cursorColumn());
        offset = firstOffset;
        shown = 0;
        longest = 0;
        labelSwitched = false;
        inWindow = screen.cursorRow() <= zuba::windowLastRow;
    }
};

void check(const LineEditor& editor, const Screen& screen, Line& line, bool wholeScreen) {
    const std::size_t length = editor.text().size();
    const std::size_t position = editor.position();
    ZUBA_REQUIRE(length <= LineEditor::maxLength);
    ZUBA_REQUIRE(position <= length);
    ZUBA_REQUIRE(screen.cursorRow() >= 1 && screen.cursorRow() <= zuba::screenRows);
    ZUBA_REQUIRE(screen.cursorColumn() >= 1 && screen.cursorColumn() <= screenColumns + 1);
    if (!line.inWindow) return;

    const int start = offsetOf(screen.cursorRow(), screen.cursorColumn()) - static_cast<int>(position);
    ZUBA_REQUIRE(start <= line.offset);
    ZUBA_REQUIRE((line.offset - start) % screenColumns == 0);
    const int covered = static_cast<int>(std::max(length, line.shown));
    if (start < line.offset) ZUBA_REQUIRE(start + covered - 1 >= windowCells - screenColumns);
    ZUBA_REQUIRE(length == 0 || start + static_cast<int>(length) <= windowCells);
    line.offset = start;
    line.shown = length;
    line.longest = std::max(line.longest, length);

    const Cell blank{' ', screen.colour()};
    const int longest = static_cast<int>(line.longest);
    for (int index = std::max(0, -start); index < longest && start + index < windowCells; ++index) {
        const Cell& cell = cellAt(screen, start + index);
        if (index < static_cast<int>(length)) {
            ZUBA_REQUIRE(cell.character == static_cast<std::uint8_t>(editor.text()[static_cast<std::size_t>(index)]));
            ZUBA_REQUIRE(cell.colour == screen.colour());
        } else {
            ZUBA_REQUIRE(cell == blank);
        }
    }
    if (!wholeScreen) return;

    // Every cell outside the line, which costs a look at the whole window:
    // not after every key.
    const int scrolled = line.firstOffset - start;  // a whole number of rows' cells
    for (int o = 0; o < windowCells; ++o) {
        if (o >= start && o < start + longest) continue;
        const int was = o + scrolled;
        ZUBA_REQUIRE(cellAt(screen, o) == (was < windowCells ? cellAt(line.before, was) : blank));
    }
    if (!line.labelSwitched) ZUBA_REQUIRE(screen.row(zuba::labelRow) == line.before.row(zuba::labelRow));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zuba::fuzz::Input input(data, size);
    const std::uint8_t rowByte = input.byte();
    const std::uint8_t columnByte = input.byte();
    const std::uint8_t setUp = input.byte();

    Screen screen;
    screen.setColour(static_cast<std::uint8_t>(setUp >> 3));
    for (int r = 1; r <= zuba::screenRows; ++r) {
        for (int c = 1; c <= screenColumns; ++c) {
            screen.moveCursor(r, c);
            screen.writeCharacter(static_cast<std::uint8_t>('A' + (r * 7 + c) % 26));
        }
    }
    const bool labelLine = (setUp & 1) != 0;
    if (labelLine) screen.toggleLabelLine();
    const int rows = labelLine ? zuba::windowLastRow : zuba::screenRows;
    screen.moveCursor(1 + rowByte % rows, 1 + columnByte % (screenColumns + 1));

    LineEditor editor;
    Line line;
    line.begin(screen);
    editor.start(screen);
    check(editor, screen, line, true);

    for (unsigned keys = 1; !input.empty(); ++keys) {
        const std::uint8_t kind = input.byte();
        const Key key = keyFrom(kind, input.byte());
        if (key == Key::character(ctrlT)) line.labelSwitched = true;
        const LineEditor::Step step = editor.feed(key, screen);
        const bool ends = step.outcome != LineEditor::Outcome::Editing;
        check(editor, screen, line, ends || input.empty() || keys % 16 == 0);
        if (ends) {
            const std::size_t length = editor.text().size();
            editor.moveToEnd(screen);
            ZUBA_REQUIRE(editor.position() == length);
            check(editor, screen, line, true);
            screen.endLine();
            line.begin(screen);
            editor.start(screen);
            check(editor, screen, line, true);
        }
    }
    return 0;
}
