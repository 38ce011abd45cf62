#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/cursor_look.hpp"
#include "console/screen.hpp"
#include "console/terminal_io.hpp"
#include "console/text_mode.hpp"
#include "vt/control_sequences.hpp"
#include "vt/reported_colour.hpp"
#include "vt/terminal_features.hpp"

namespace zuba {

// Brings a terminal from what it shows to what the screen model holds, by
// diff against a copy of the terminal's picture. Pure: it appends bytes to a
// buffer and never writes them itself. What it sends, and why, is listed in
// control_sequences.hpp, whose emitters are its only source of them.
class Renderer {
public:
    // Whether the terminal is asked about itself with the first frame: only
    // where its answers can be read.
    enum class Queries : std::uint8_t { Asked, None };

    explicit Renderer(TerminalFeatures features = {}, Queries queries = Queries::Asked)
        : features_(features), queriesSent_(queries == Queries::None) {
        fresh_.reserve(std::size_t{16} * 1024);
    }

    // Appends one frame: what makes the terminal show `screen` and `cursor`.
    void frame(const Screen& screen, CursorLook cursor, std::string& out);
    // Appends a frame that shows `text` alone, in place of the game, on a
    // terminal of `size`: each of its lines (ended by '\n') begins a row, and
    // is broken into rows of at most the terminal's columns at its blanks;
    // rows the terminal lacks are left out.
    void notice(std::string_view text, TerminalSize size, std::string& out);
    // Whether the terminal shows the notice now, so that it need not be drawn again.
    bool showsNotice() const { return noticeShown_; }

    // The terminal's size, told before every frame. Where it is smaller than
    // the game at the first frame, that frame asks it once to grow to the
    // game's 80 by 25, never to shrink; the first change of size after it is
    // taken for the terminal's answer.
    void noteSize(TerminalSize size);
    // Appends what gives the terminal the size it had before it grew for the
    // game, where it did and its size has not changed since: at the end of
    // the run alone, not while the game is stopped.
    void giveSizeBack(std::string& out);
    // The terminal's picture may be lost: the next frame draws everything.
    void invalidate() {
        pictureKnown_ = false;
        noticeShown_ = false;
    }
    // Appends what gives the terminal back as it was before the run: the
    // last picture stays, its blinking text shown, and the rows below its
    // text are erased in the terminal's own colours, so that the shell goes
    // on on its own background; a cursor that the game drew in its cell
    // goes, and the terminal's own is shown at `place`, in its own shape and
    // colour, or below the notice where that stands in for the game. A
    // later frame takes the terminal again.
    void leave(CursorLook place, std::string& out);
    // Appends what undoes the modes the run has set, the size it gave the
    // terminal included, changing nothing here: for a program that dies by
    // a signal and cannot go through leave().
    void appendModesUndone(std::string& out) const;
    // Changes whenever what appendModesUndone() gives changes.
    std::uint32_t modesVersion() const { return modesVersion_; }

    // The terminal has the kitty keyboard protocol: its flag is pushed with the next frame.
    void useKeyboardProtocol() { keyboardProtocol_ = true; }
    // The cursor shape that the terminal reported, given back at the end.
    void rememberCursorShape(int shape) { originalShape_ = shape; }
    // The cursor colour that the terminal reported, set again at the end
    // where the terminal was asked for it.
    void rememberCursorColour(const ReportedColour& colour) {
        if (features_.cursorColour != TerminalFeatures::CursorColour::AskedBack || originalColour_ == colour) return;
        originalColour_ = colour;
        ++modesVersion_;
    }

    // Whether blinking cells are drawn by the game, in the phase given to
    // setBlinkPhase(), rather than marked with SGR 5 for the terminal to blink.
    bool emulatesBlink() const { return features_.blink == TerminalFeatures::Blink::Emulated; }
    // Where the game blinks: the next frame draws the blinking cells as
    // their text (shown) or as blanks (hidden), and sends nothing else for a
    // change of phase alone.
    void setBlinkPhase(bool shown) { blinkShown_ = shown; }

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
    void enterModes(std::string& out);
    void clearPicture(std::string& out);
    void takeModel(const Screen& screen);
    void composeWanted(CursorLook cursor);
    void drawCheapest(std::string& out);
    void drawDiff(Shown& shown, const Picture& wanted, std::string& out) const;
    void drawRow(Shown& shown, const Screen::Row& row, int rowNumber, std::string& out) const;
    void moveTo(Shown& shown, int row, int column, std::string& out) const;
    void setColour(Shown& shown, std::uint8_t colour, std::string& out) const;
    void putCell(Shown& shown, Cell cell, std::string& out) const;
    void dropCursorMarks(Shown& shown, std::string& out) const;
    void addForeground(control::Sgr& sgr, std::uint8_t colour) const;
    void addBackground(control::Sgr& sgr) const;
    void placeCursor(CursorLook cursor, std::string& out);
    void setShape(CursorLook::Shape shape, std::string& out);
    void setCursorColour(std::uint8_t colour, std::string& out);
    void restoreShape(std::string& out) const;
    void restoreCursorColour(std::string& out) const;
    void eraseBelowText(std::string& out);
    void askToGrow(std::string& out);
    void undoModesBesidesColours(std::string& out) const;

    TerminalFeatures features_;
    Picture model_{};    // the screen model's cells at the last frame
    Picture wanted_{};   // what the terminal is to show of them, in the blink's phase, the drawn cursor included
    Shown shown_;        // valid once pictureKnown_
    std::string fresh_;  // the other way to draw a frame, kept to reuse its storage
    bool pictureKnown_ = false;
    bool noticeShown_ = false;   // the terminal shows the notice, not the game
    int noticeRows_ = 0;         // the rows the notice takes
    bool modesEntered_ = false;  // 1036 is set and the kitty flag pushed where known
    bool queriesSent_ = false;
    bool keyboardProtocol_ = false;  // the terminal answered the kitty query
    bool flagsPushed_ = false;
    std::optional<int> originalShape_;  // the DECSCUSR shape from before the run, where reported
    CursorLook::Shape shape_ = CursorLook::Shape::Hidden;
    CursorLook::Shape visibleShape_ = CursorLook::Shape::Hidden;  // the last shape set while shown
    bool shapeChanged_ = false;                                   // a shape was set and must be given back at the end
    std::optional<std::uint8_t> cursorColour_;      // the PC colour the cursor was given; none: the terminal's own
    std::optional<ReportedColour> originalColour_;  // the colour from before the run, where reported
    bool blinkShown_ = true;                        // the blink's phase, where the game blinks
    std::uint32_t modesVersion_ = 0;

    // Whether the terminal was asked to grow, and what came of it.
    enum class Growth : std::uint8_t {
        Unknown,    // no frame has been drawn yet
        Asked,      // it was smaller and has been asked; no change of size since
        Grown,      // its size changed once since: the one it is to be given back from
        LeftAlone,  // it was large enough, or its size is somebody else's now: nothing to give back
    };
    Growth growth_ = Growth::Unknown;
    TerminalSize size_;        // the size last told
    TerminalSize sizeBefore_;  // the size it had when it was asked to grow
};

}  // namespace zuba
