#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/screen.hpp"

namespace zuba {

// How the terminal's cursor should look: hidden for the whole run except
// while a typed line is read, underline in overwrite mode, block in insert.
struct CursorLook {
    enum class Shape : std::uint8_t { Hidden, Underline, Block };
    Shape shape = Shape::Hidden;
    int row = 1;
    int column = 1;  // 81 shows in column 80, the last the terminal has
    friend constexpr bool operator==(CursorLook, CursorLook) = default;
};

// Brings a terminal from what it shows to what the screen model holds, by
// diff against a copy of the terminal's picture. Pure: it appends bytes to a
// buffer and never writes them itself.
//
// Sequences it sends:
//   CSI ? 25 l / CSI ? 25 h   hide / show the cursor
//   CSI ? 7 l / CSI ? 7 h     autowrap off for the run, so that column 80 of
//                             row 25 never scrolls the terminal; on again at the end
//   CSI r ; c H               CUP, cursor to row r, column c
//   CSI K                     EL, erase to the end of the row (black background)
//   CSI 2 J                   ED, erase the display (black background)
//   CSI ... m                 SGR: 0 reset, 30-37 and 90-97 colours, 40 black
//                             background, 5 and 25 blink on and off
//   CSI n SP q                DECSCUSR: 4 underline, 2 block, 0 the terminal's own
//   BEL                       the beep
class Renderer {
public:
    // The first frame's preamble: autowrap off, cursor hidden, black display.
    void begin(std::string& out);
    // Appends the bytes that make the terminal show `screen` and `cursor`.
    void render(const Screen& screen, CursorLook cursor, std::string& out);
    // The end of the run: cursor shown at its place with the terminal's own
    // shape, colours and autowrap as they were.
    void end(CursorLook place, std::string& out);

private:
    void drawRow(const Screen::Row& row, int rowNumber, std::string& out);
    void moveTo(int row, int column, std::string& out);
    void setColour(std::uint8_t colour, std::string& out);
    void putCell(Cell cell, std::string& out);
    void placeCursor(CursorLook cursor, std::string& out);

    std::array<Screen::Row, screenRows> shown_{};  // what the terminal shows
    int row_ = 0;     // where the terminal's cursor stands; 0 when unknown
    int column_ = 0;
    std::uint8_t colour_ = 7;  // the colour the terminal writes in
    CursorLook::Shape shape_ = CursorLook::Shape::Hidden;
    bool shapeChanged_ = false;  // a shape was set and must be given back at the end
};

}  // namespace zuba
