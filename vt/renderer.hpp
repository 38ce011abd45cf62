#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/cursor_look.hpp"
#include "console/screen.hpp"
#include "console/text_mode.hpp"
#include "vt/control_sequences.hpp"
#include "vt/reported_colour.hpp"
#include "vt/terminal_features.hpp"
#include "vt/terminal_modes.hpp"

namespace zuba {

// Brings a terminal from what it shows to what the screen model holds, by
// diff against a copy of the terminal's picture. Pure: it appends bytes to a
// buffer and never writes them itself. What it sends, and why, is listed in
// control_sequences.hpp, whose emitters are its only source of them.
class Renderer {
public:
    using Queries = TerminalModes::Queries;

    explicit Renderer(TerminalFeatures features = {}, Queries queries = Queries::Asked)
        : features_(features), modes_(features, queries) {
        fresh_.reserve(std::size_t{16} * 1024);
    }

    // Appends one frame: what makes the terminal show `screen` and `cursor`.
    void frame(const Screen& screen, CursorLook cursor, std::string& out);
    // Appends a frame that shows `text` alone, in place of the game, on a
    // terminal of `size`: each of its lines (ended by '\n') begins a row, and
    // is broken into rows of at most the terminal's columns at its blanks;
    // rows the terminal lacks are left out.
    void notice(std::string_view text, TerminalSize size, std::string& out);
    // Whether the game draws on the terminal's alternate screen, and prints
    // its last picture on the terminal's own at the end.
    bool drawsOnAlternateScreen() const { return features_.buffer == TerminalFeatures::Buffer::Alternate; }
    // Whether the terminal shows the notice now, so that it need not be drawn again.
    bool showsNotice() const { return noticeShown_; }

    // The terminal's picture may be lost: the next frame draws everything.
    void invalidate() {
        pictureKnown_ = false;
        noticeShown_ = false;
    }
    // Appends what restores the terminal as it was before the run: the
    // last picture stays, its blinking text shown, and the rows below its
    // text are erased in the terminal's own colours, so that the shell goes
    // on on its own background; a cursor that the game drew in its cell
    // goes, and the terminal's own is shown at `place`, in its own shape and
    // colour, or below the notice where that stands in for the game. A
    // later frame takes the terminal again.
    void leave(CursorLook place, std::string& out);
    // Appends the screen's picture printed as text, row after row from the
    // cursor on, as after leaving the alternate screen at the end, so that the
    // last picture stays on the terminal's own screen below the shell's
    // text: its blinking text shown, and the cursor at `place` in it.
    void printPicture(const Screen& screen, CursorLook place, std::string& out);
    // Appends the notice's rows, as notice() lays them out, printed likewise:
    // the cursor below them.
    void printNotice(std::string_view text, TerminalSize size, std::string& out);
    // The modes the run sets on the terminal besides its picture; the
    // terminal's size is told to them before every frame.
    TerminalModes& modes() { return modes_; }

    // Whether blinking cells are drawn by the game, in the phase given to
    // setBlinkPhase(), rather than marked with SGR 5 for the terminal to blink.
    bool emulatesBlink() const { return features_.blink == TerminalFeatures::Blink::Emulated; }
    // Where the game blinks: the next frame draws the blinking cells as
    // their text (shown) or as blanks (hidden), and sends nothing else for a
    // change of phase alone.
    void setBlinkPhase(BlinkPhase phase) { blinkPhase_ = phase; }

private:
    using Picture = std::array<Screen::Row, screenRows>;

    // What the terminal shows and where it stands, as far as the renderer knows.
    struct Shown {
        Picture cells{};
        int row = 0;  // where the terminal's cursor stands; 0 when unknown
        int column = 0;
        std::uint8_t colour = startColour;  // the colour the terminal writes in, with the drawn cursor's look
    };

    template <typename Draw>
    void synchronized(std::string& out, Draw draw);
    void clearPicture(std::string& out);
    void eraseDisplay(Shown& shown, std::string& out);
    void takeModel(const Screen& screen);
    void composeWanted(CursorLook cursor);
    void drawCheapest(std::string& out);
    void drawDiff(Shown& shown, const Picture& wanted, std::string& out) const;
    void drawRow(Shown& shown, const Screen::Row& row, int rowNumber, std::string& out) const;
    // The ways to move the terminal's cursor.
    enum class Move : std::uint8_t { Cup, Forward, Rewrite, Back, Return, Down, ReturnDown, NewLines };
    void moveTo(Shown& shown, int row, int column, std::string& out) const;
    Move cheapestMove(const Shown& shown, int row, int column) const;
    void writeMove(Move way, Shown& shown, int row, int column, std::string& out) const;
    void setColour(Shown& shown, std::uint8_t colour, std::string& out) const;
    void putCell(Shown& shown, Cell cell, std::string& out) const;
    void dropCursorMarks(Shown& shown, std::string& out) const;
    void addForeground(control::Sgr& sgr, std::uint8_t colour) const;
    void addBackground(control::Sgr& sgr) const;
    void placeCursor(CursorLook cursor, std::string& out);
    void printCell(Shown& printed, Cell cell, std::string& out) const;
    void eraseBelowText(std::string& out);

    TerminalFeatures features_;
    Picture model_{};    // the screen model's cells at the last frame
    Picture wanted_{};   // what the terminal is to show of them, in the blink's phase, the drawn cursor included
    Shown shown_;        // valid once pictureKnown_
    std::string fresh_;  // the other way to draw a frame, kept to reuse its storage
    bool pictureKnown_ = false;
    bool erasedOnce_ = false;   // the display has been erased by ED 2, which no later erase is
    bool noticeShown_ = false;  // the terminal shows the notice, not the game
    int noticeRows_ = 0;        // the rows the notice takes
    TerminalModes modes_;
    CursorLook::Shape shape_ = CursorLook::Shape::Hidden;  // the terminal's cursor: hidden, or shown in this shape
    BlinkPhase blinkPhase_ = BlinkPhase::Shown;            // the blink's phase, where the game blinks
};

}  // namespace zuba
