#include "vt/terminal_modes.hpp"

#include <algorithm>

#include "console/palette.hpp"
#include "vt/control_sequences.hpp"

namespace zuba {

// A change of size before the first frame is no answer to anything, and
// one that shrinks the terminal is somebody else's.
void TerminalModes::noteSize(TerminalSize size) {
    if (size == size_) return;
    size_ = size;
    switch (growth_) {
        case Growth::Unknown:
        case Growth::LeftAlone: return;
        case Growth::Asked:
            growth_ = size.rows >= sizeBefore_.rows && size.columns >= sizeBefore_.columns ? Growth::Grown
                                                                                           : Growth::LeftAlone;
            break;
        case Growth::Grown: growth_ = Growth::LeftAlone; break;
    }
    ++version_;
}

// Only the side that is short grows; the other keeps its size.
void TerminalModes::askToGrow(std::string& out) {
    if (growth_ != Growth::Unknown) return;
    if (fitsTheGame(size_) || features_.window == TerminalFeatures::Window::LeftAlone) {
        growth_ = Growth::LeftAlone;
        return;
    }
    growth_ = Growth::Asked;
    sizeBefore_ = size_;
    control::resizeWindow(std::max(size_.rows, screenRows), std::max(size_.columns, screenColumns), out);
}

void TerminalModes::restoreSize(std::string& out) {
    if (growth_ != Growth::Grown) return;
    control::resizeWindow(sizeBefore_.rows, sizeBefore_.columns, out);
    growth_ = Growth::LeftAlone;
    ++version_;
}

// The queries go out with the first frame and are answered while the game
// goes on: nothing waits for the replies.
void TerminalModes::enter(std::string& out) {
    askToGrow(out);
    if (!entered_) {
        if (onAlternateScreen()) control::alternateScreenOn(out);
        control::saveMetaSendsEscape(out);
        control::setMetaSendsEscape(out);
        ++version_;
        askFirstQueries(out);
        entered_ = true;
    }
    askCursorShapeLate(out);
    if (keyboardProtocol_ && !flagsPushed_) {
        control::pushKittyFlags(out);
        flagsPushed_ = true;
        ++version_;
    }
}

// A terminal that has told nothing of itself gets only what every VT100
// parses: CSI sequences. OSC 12 goes only to the families known to answer it.
void TerminalModes::askFirstQueries(std::string& out) {
    if (queriesSent_) return;
    if (asksCursorShape()) {
        control::decrqssCursorShape(out);
        shapeAsked_ = true;
    }
    if (features_.cursorColour == TerminalFeatures::CursorColour::AskedBack) control::askCursorColour(out);
    control::askKittyFlags(out);
    control::da1(out);
    queriesSent_ = true;
    ++queryRounds_;
}

// Only where the first queries went out. Asked before the game's first
// shape, in the same frame at the latest, the terminal reports the shape it
// had before the run.
void TerminalModes::askCursorShapeLate(std::string& out) {
    if (queryRounds_ == 0 || shapeAsked_ || shapeEverSet_ || !asksCursorShape()) return;
    control::decrqssCursorShape(out);
    control::da1(out);
    shapeAsked_ = true;
    ++queryRounds_;
}

// Overwrite mode shows a thin underline and insert mode a block; the Linux
// console's block is the PC's own half-height one.
void TerminalModes::shapeCursor(CursorLook::Shape shape, std::string& out) {
    if (shape == shape_) return;
    const bool underline = shape == CursorLook::Shape::Underline;
    if (features_.cursor == TerminalFeatures::Cursor::LinuxConsole)
        control::linuxCursor(underline ? 2 : 4, out);
    else
        control::decscusr(underline ? 4 : 2, out);
    shape_ = shape;
    shapeEverSet_ = true;
    if (!shapeChanged_) ++version_;
    shapeChanged_ = true;
}

// The PC draws the cursor in the colour of the text it stands in.
void TerminalModes::colourCursor(std::uint8_t colour, std::string& out) {
    if (features_.cursorColour == TerminalFeatures::CursorColour::Own || cursorColour_ == colour) return;
    if (!cursorColour_) ++version_;
    cursorColour_ = colour;
    control::osc12(palette::vga[colour], out);
}

void TerminalModes::rememberCursorColour(const ReportedColour& colour) {
    if (features_.cursorColour != TerminalFeatures::CursorColour::AskedBack || originalColour_ == colour) return;
    originalColour_ = colour;
    ++version_;
}

void TerminalModes::leave(std::string& out) {
    undoBesidesColours(out);
    if (entered_ && onAlternateScreen()) control::alternateScreenOff(out);
    ++version_;
    flagsPushed_ = false;
    entered_ = false;
    shapeChanged_ = false;
    cursorColour_.reset();
    shape_ = CursorLook::Shape::Hidden;
}

void TerminalModes::appendUndone(std::string& out) const {
    control::sgrReset(out);
    undoBesidesColours(out);
    if (entered_ && onAlternateScreen()) control::alternateScreenOff(out);
    if (growth_ == Growth::Grown) control::resizeWindow(sizeBefore_.rows, sizeBefore_.columns, out);
}

void TerminalModes::undoBesidesColours(std::string& out) const {
    control::autowrapOn(out);
    if (shapeChanged_) restoreShape(out);
    if (cursorColour_) restoreCursorColour(out);
    control::showCursor(out);
    if (flagsPushed_) control::popKittyFlags(out);
    if (entered_) control::restoreMetaSendsEscape(out);
}

void TerminalModes::restoreShape(std::string& out) const {
    switch (features_.cursor) {
        case TerminalFeatures::Cursor::LinuxConsole: control::linuxCursor(0, out); return;
        case TerminalFeatures::Cursor::Decscusr: control::decscusr(originalShape_.value_or(0), out); return;
        case TerminalFeatures::Cursor::DecscusrUnrestored:
        case TerminalFeatures::Cursor::InCell: return;
    }
}

// The colour the terminal reported is surer than OSC 112, which gives the
// colour of the terminal's settings, not one that was set before the run.
void TerminalModes::restoreCursorColour(std::string& out) const {
    if (originalColour_)
        control::osc12(originalColour_->text(), out);
    else
        control::osc112(out);
}

}  // namespace zuba
