#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "console/cursor_look.hpp"
#include "console/screen.hpp"
#include "vt/reported_colour.hpp"
#include "vt/terminal_features.hpp"

namespace zuba {

// What a run sets on a VT terminal besides its picture, and all that it
// must restore: the alternate screen where the game draws on one, the
// window grown to the game's size, meta-sends-escape, the kitty keyboard
// protocol's flag, and the cursor's shape and colour,
// with what the terminal reported of them at the start. It appends the
// sequences that set and undo them and never writes them itself.
class TerminalModes {
public:
    // Whether the terminal is asked about itself with the first frame: only
    // where its answers can be read.
    enum class Queries : std::uint8_t { Asked, None };

    TerminalModes(const TerminalFeatures& features, Queries queries)
        : features_(features),
          queriesSent_(queries == Queries::None),
          controlStringsParsed_(features.controlStrings == TerminalFeatures::ControlStrings::Parsed) {}

    // The terminal's size, told before every frame. Where it is smaller than
    // the game at the first frame, that frame asks it once to grow to the
    // game's 80 by 25, never to shrink; the first change of size after it is
    // taken for the terminal's answer.
    void noteSize(TerminalSize size);
    TerminalSize size() const { return size_; }
    // Appends what restores the size the terminal had before it grew for
    // the game, where it did and its size has not changed since: at the end
    // of the run alone, not while the game is stopped.
    void restoreSize(std::string& out);

    // Appends, with every frame, what sets the modes not set yet: the
    // growth, meta-sends-escape and the queries at the first, the kitty
    // flag once the terminal has told it has the protocol, and the query of
    // the cursor's shape once it has told it parses DCS.
    void enter(std::string& out);
    // Counts the frames that carried queries, each ended by DA1: the
    // answers to every one of them are read among the keys.
    int queryRounds() const { return queryRounds_; }
    // Appends the cursor's shape where it differs from the one set last:
    // a thin underline in overwrite mode, a block in insert mode.
    void shapeCursor(CursorLook::Shape shape, std::string& out);
    // Appends the cursor's colour (0 to 15), where the terminal takes one.
    void colourCursor(std::uint8_t colour, std::string& out);

    // The terminal has the kitty keyboard protocol: its flag is pushed with the next frame.
    void useKeyboardProtocol() { keyboardProtocol_ = true; }
    // The terminal's DA1 told a VT220 or later, which parses DCS: where its
    // cursor's shape has not been set yet, the next frame asks for it.
    void useControlStrings() { controlStringsParsed_ = true; }
    // The cursor shape that the terminal reported, restored at the end.
    void rememberCursorShape(int shape) { originalShape_ = shape; }
    // The cursor colour that the terminal reported, set again at the end
    // where the terminal was asked for it.
    void rememberCursorColour(const ReportedColour& colour);

    // Appends what restores the terminal's own modes, except its colours
    // and its size; a later frame sets them again.
    void leave(std::string& out);
    // Appends what undoes every mode the run has set, the colours and the
    // size it gave the terminal included, changing nothing here: for a
    // program that dies by a signal and cannot exit normally.
    void appendUndone(std::string& out) const;
    // Changes whenever what appendUndone() gives changes.
    std::uint32_t version() const { return version_; }

private:
    bool onAlternateScreen() const { return features_.buffer == TerminalFeatures::Buffer::Alternate; }
    bool asksCursorShape() const {
        return features_.cursor == TerminalFeatures::Cursor::Decscusr && controlStringsParsed_;
    }
    void askToGrow(std::string& out);
    void askFirstQueries(std::string& out);
    void askCursorShapeLate(std::string& out);
    void undoBesidesColours(std::string& out) const;
    void restoreShape(std::string& out) const;
    void restoreCursorColour(std::string& out) const;

    TerminalFeatures features_;
    bool entered_ = false;  // 1036 is set and the kitty flag pushed where known
    bool queriesSent_ = false;
    int queryRounds_ = 0;
    bool controlStringsParsed_ = false;  // the terminal is known to parse DCS, or its DA1 has told so
    bool shapeAsked_ = false;            // DECRQSS has gone out
    bool shapeEverSet_ = false;          // a shape was set in this run: a later DECRQSS would report the game's
    bool keyboardProtocol_ = false;      // the terminal answered the kitty query
    bool flagsPushed_ = false;
    std::optional<int> originalShape_;                     // the DECSCUSR shape from before the run, where reported
    CursorLook::Shape shape_ = CursorLook::Shape::Hidden;  // the last shape set while shown
    bool shapeChanged_ = false;                            // a shape was set and must be restored at the end
    std::optional<std::uint8_t> cursorColour_;      // the PC colour the cursor was given; none: the terminal's own
    std::optional<ReportedColour> originalColour_;  // the colour from before the run, where reported
    std::uint32_t version_ = 0;

    // Whether the terminal was asked to grow, and what came of it.
    enum class Growth : std::uint8_t {
        Unknown,    // no frame has been drawn yet
        Asked,      // it was smaller and has been asked; no change of size since
        Grown,      // its size changed once since: the one it is to be restored from
        LeftAlone,  // it was large enough, or its size is somebody else's now: nothing to restore
    };
    Growth growth_ = Growth::Unknown;
    TerminalSize size_;        // the size last told
    TerminalSize sizeBefore_;  // the size it had when it was asked to grow
};

}  // namespace zuba
