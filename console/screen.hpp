#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "console/text_mode.hpp"

namespace zuba {

inline constexpr int screenRows = 25;
inline constexpr int screenColumns = 80;
inline constexpr int windowLastRow = 24;  // rows 1 to 24 scroll; row 25 stands outside the text window
inline constexpr int labelRow = 25;

// The size of what shows the screen, in cells: a terminal, a console window.
struct TerminalSize {
    int rows = screenRows;
    int columns = screenColumns;
    friend constexpr bool operator==(TerminalSize, TerminalSize) = default;
};

// Whether a view of `size` shows the whole game; a larger one shows it at its top left.
constexpr bool fitsTheGame(TerminalSize size) { return size.rows >= screenRows && size.columns >= screenColumns; }

// One character cell: a code page 437 code and the colour number (0 to 31)
// it was written in.
struct Cell {
    std::uint8_t character = ' ';
    std::uint8_t colour = startColour;
    friend constexpr bool operator==(Cell, Cell) = default;
};

// The 80 by 25 text display as plain data: cells, cursor, current colour and
// the function-key label line. Every console operation that draws changes only
// this model; the terminal is brought up to date from it.
class Screen {
public:
    using Row = std::array<Cell, screenColumns>;

    Screen();

    const Cell& at(int row, int column) const { return rows_[row - 1][column - 1]; }
    const Row& row(int row) const { return rows_[row - 1]; }
    int cursorRow() const { return cursorRow_; }
    int cursorColumn() const { return cursorColumn_; }  // 81 after a character written in column 80
    std::uint8_t colour() const { return colour_; }
    bool labelLineOn() const { return labelLineOn_; }

    // Rows 1 to 24 blank in the current colour, row 25 blank or the label line, cursor home.
    void clear();
    void setColour(std::uint8_t colour) { colour_ = colour; }
    void moveCursor(int row, int column);
    // Puts the character at the cursor, going to the next row first from column 81.
    void writeCharacter(std::uint8_t character);
    // To column 1 of the next row; on row 24 or 25 the window scrolls instead.
    void endLine();
    // Writes the text, starting a new row first if it does not fit the rest of this one, and ends the line.
    void printLine(std::string_view text);
    // Switches the function-key label line on row 25 on or off.
    void toggleLabelLine();
    void blankLabelRow();
    // Moves rows 2 to 24 up by one and blanks row 24; row 25 stays.
    void scrollWindow();

    static constexpr bool validColour(int colour) { return colour >= 0 && colour <= 31; }
    // Whether the cursor may be placed there: row 25 only while the label line is off.
    bool validPlace(int row, int column) const;

private:
    void drawLabelLine();
    void blankRow(int row);

    std::array<Row, screenRows> rows_{};
    int cursorRow_ = 1;
    int cursorColumn_ = 1;
    std::uint8_t colour_ = startColour;
    bool labelLineOn_ = false;
};

// Whether a cell shows a character in a blinking colour: only then does a
// screen whose front end blinks the cells itself need the time to pass.
bool hasBlinkingCell(const Screen& screen);

}  // namespace zuba
