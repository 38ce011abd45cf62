#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/cursor_look.hpp"
#include "console/screen.hpp"
#include "console/terminal_io.hpp"

namespace zuba {

// Brings a terminal from what it shows to what the screen model holds, by
// diff against a copy of the terminal's picture. Pure: it appends bytes to a
// buffer and never writes them itself.
//
// Sequences it sends:
//   CSI ? 2026 h / l          synchronized output around each frame
//   CSI ? 1036 s / h / r      save, set and restore meta-sends-escape, so Alt keys arrive as ESC and the key
//   ESC P $ q SP q ESC \      DECRQSS: asks for the cursor shape in use, to give it back at the end
//   CSI ? u                   asks whether the kitty keyboard protocol is there
//   CSI c                     DA1, which every terminal answers: the queries' replies end with it
//   CSI > 1 u / CSI < u       push and pop the kitty keyboard protocol's flag 1 where it is there
//   CSI ? 25 l / CSI ? 25 h   hide / show the cursor
//   CSI ? 7 l / CSI ? 7 h     autowrap off for the run, so that column 80 of row 25 never scrolls the terminal
//   CSI r ; c H               CUP, cursor to row r, column c; CR, CSI n C (CUF), CSI n D (CUB) and
//                             CSI n B (CUD) where they are shorter
//   CSI J                     ED 0, erase from the cursor to the end of the display (black background)
//   CSI K                     EL, erase to the end of the row (black background)
//   CSI 2 J                   ED, erase the display (black background)
//   CSI ... m                 SGR: 0 reset, 5 and 25 blink on and off, and the colours: 30-37 and 90-97 on
//                             40; 38;5;n on 48;5;16; or 38;2;r;g;b on 48;2;0;0;0
//   CSI n SP q                DECSCUSR: 4 underline, 2 block, and the shape from before at the end
//   CSI ? n c                 the Linux console's cursor: 2 underline, 4 half block, 0 its own
class Renderer {
public:
    // The terminal is asked about itself only where its answers can be read,
    // that is where the keys come from it too; elsewhere they would reach
    // the shell.
    explicit Renderer(TerminalFeatures features = {}, bool askTerminal = true)
        : features_(features), queriesSent_(!askTerminal) {
        fresh_.reserve(std::size_t{16} * 1024);
    }

    // Appends one frame: what makes the terminal show `screen` and `cursor`.
    void frame(const Screen& screen, CursorLook cursor, std::string& out);
    // Appends a frame that shows `text` alone, in place of the game, broken
    // into rows of at most `columns` at its blanks.
    void notice(std::string_view text, int columns, std::string& out);
    // The terminal's picture may be lost: the next frame draws everything.
    void invalidate() {
        pictureKnown_ = false;
        noticeShown_ = false;
    }
    // Appends what gives the terminal back as it was before the run, the
    // cursor shown at `place`. A later frame takes the terminal again.
    void leave(CursorLook place, std::string& out);
    // Appends what undoes the modes the run has set, changing nothing here:
    // for a program that dies by a signal and cannot go through leave().
    void appendModesUndone(std::string& out) const;
    // Changes whenever what appendModesUndone() gives changes.
    std::uint32_t modesVersion() const { return modesVersion_; }

    // The terminal has the kitty keyboard protocol: its flag is pushed with the next frame.
    void useKeyboardProtocol() { keyboardProtocol_ = true; }
    // The cursor shape that the terminal reported, given back at the end.
    void rememberCursorShape(int shape) { originalShape_ = shape; }

private:
    // What the terminal shows and where it stands, as far as the renderer knows.
    struct Shown {
        std::array<Screen::Row, screenRows> cells{};
        int row = 0;  // where the terminal's cursor stands; 0 when unknown
        int column = 0;
        std::uint8_t colour = 7;  // the colour the terminal writes in
    };

    template <typename Draw>
    void synchronized(std::string& out, Draw draw);
    void enterModes(std::string& out);
    void clearPicture(std::string& out);
    void drawCheapest(const Screen& screen, std::string& out);
    void drawDiff(Shown& shown, const Screen& screen, std::string& out) const;
    void drawRow(Shown& shown, const Screen::Row& row, int rowNumber, std::string& out) const;
    void moveTo(Shown& shown, int row, int column, std::string& out) const;
    void setColour(Shown& shown, std::uint8_t colour, std::string& out) const;
    void putCell(Shown& shown, Cell cell, std::string& out) const;
    void appendForeground(std::uint8_t colour, std::string& out) const;
    void appendBackground(std::string& out) const;
    void placeCursor(CursorLook cursor, std::string& out);
    void setShape(CursorLook::Shape shape, std::string& out);
    void restoreShape(std::string& out) const;

    TerminalFeatures features_;
    Shown shown_;        // valid once pictureKnown_
    std::string fresh_;  // the other way to draw a frame, kept to reuse its storage
    bool pictureKnown_ = false;
    bool noticeShown_ = false;   // the terminal shows the notice, not the game
    bool modesEntered_ = false;  // 1036 is set and the kitty flag pushed where known
    bool queriesSent_ = false;
    bool keyboardProtocol_ = false;  // the terminal answered the kitty query
    bool flagsPushed_ = false;
    std::optional<int> originalShape_;  // the DECSCUSR shape from before the run, where reported
    CursorLook::Shape shape_ = CursorLook::Shape::Hidden;
    CursorLook::Shape visibleShape_ = CursorLook::Shape::Hidden;  // the last shape set while shown
    bool shapeChanged_ = false;                                   // a shape was set and must be given back at the end
    std::uint32_t modesVersion_ = 0;
};

}  // namespace zuba
