#include "vt/renderer.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>

#include "tests/support/vt_replay.hpp"

namespace zuba {
namespace {

using testing::VtReplay;
using Colours = TerminalFeatures::Colours;
using Cursor = TerminalFeatures::Cursor;
using Blink = TerminalFeatures::Blink;
using Background = TerminalFeatures::Background;
using CursorColour = TerminalFeatures::CursorColour;

std::string visible(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        if (c == '\x1b')
            out += "\\e";
        else if (static_cast<unsigned char>(c) < 0x20)
            out += "\\x" + std::to_string(static_cast<int>(c));
        else
            out += c;
    }
    return out;
}

// How the game blinks on a terminal: by SGR 5, or by drawing the blinking
// cells itself in the phase given.
enum class Blinking : std::uint8_t { BySgr5, Shown, Hidden };

// What the terminal shows must be the model: every character where the
// model has one, in its colour, and empty cells where the model is blank.
// Where the game blinks, a blinking cell shows in its steady colour, or as
// a blank in the hidden phase. Where the game draws the cursor (`drawn`),
// its cell alone is underlined (overwrite mode) or in reverse video (insert
// mode). Where the terminal's cursor takes the colour of its cell
// (`painted`), a blank under it is written in the typed text's colour. In
// both, a character under the cursor keeps its own colour, as on the PC.
void expectShows(const VtReplay& vt, const Screen& screen, const std::string& bytes,
                 Blinking blinking = Blinking::BySgr5, CursorLook drawn = {}, CursorLook painted = {}) {
    ASSERT_EQ(vt.unknown, "") << visible(bytes);
    for (int r = 1; r <= screenRows; ++r) {
        for (int c = 1; c <= screenColumns; ++c) {
            Cell cell = screen.at(r, c);
            if (cell.colour >= 16 && blinking != Blinking::BySgr5) {
                cell.colour &= 15;
                if (blinking == Blinking::Hidden) cell.character = ' ';
            }
            const auto standsHere = [&](CursorLook cursor) {
                return cursor.shape != CursorLook::Shape::Hidden && cursor.row == r &&
                       std::min(cursor.column, screenColumns) == c;
            };
            const bool cursorHere = standsHere(drawn);
            const bool blank = showsBlank(cell.character);
            const VtReplay::Shown shown = vt.at(r, c);
            const std::uint8_t character = blank ? std::uint8_t{' '} : cell.character;
            ASSERT_EQ(shown.character, character) << "row " << r << " column " << c << "\n" << visible(bytes);
            ASSERT_EQ(shown.underlined, cursorHere && drawn.shape == CursorLook::Shape::Underline)
                << "row " << r << " column " << c << "\n"
                << visible(bytes);
            ASSERT_EQ(shown.reversed, cursorHere && drawn.shape == CursorLook::Shape::Block)
                << "row " << r << " column " << c << "\n"
                << visible(bytes);
            if (blank && (cursorHere || standsHere(painted))) {
                const int colour = (cursorHere ? drawn : painted).colour & 15;
                ASSERT_EQ(shown.colour, colour) << "the cursor's blank\n" << visible(bytes);
            } else if (!blank) {
                ASSERT_EQ(shown.colour, cell.colour) << "row " << r << " column " << c << "\n" << visible(bytes);
            }
        }
    }
}

int touchedCells(const VtReplay& vt) {
    int count = 0;
    for (int r = 1; r <= screenRows; ++r)
        for (int c = 1; c <= screenColumns; ++c) count += vt.touched(r, c) ? 1 : 0;
    return count;
}

using ShownPicture = std::array<std::array<VtReplay::Shown, screenColumns>, screenRows>;

ShownPicture pictureOf(const VtReplay& vt) {
    ShownPicture picture;
    for (int r = 1; r <= screenRows; ++r)
        for (int c = 1; c <= screenColumns; ++c) picture[r - 1][c - 1] = vt.at(r, c);
    return picture;
}

// The colour of a blank cell shows only in an underline or reverse video.
bool looksAlike(const VtReplay::Shown& a, const VtReplay::Shown& b) {
    const bool colourShows = a.character != ' ' || a.underlined || a.reversed;
    return a.character == b.character && a.underlined == b.underlined && a.reversed == b.reversed &&
           a.blackBackground == b.blackBackground && (!colourShows || a.colour == b.colour);
}

int cellsChanged(const ShownPicture& before, const ShownPicture& after) {
    int count = 0;
    for (int r = 0; r < screenRows; ++r)
        for (int c = 0; c < screenColumns; ++c) count += looksAlike(before[r][c], after[r][c]) ? 0 : 1;
    return count;
}

struct Rendering {
    Renderer renderer;
    VtReplay vt;
    std::string all;

    explicit Rendering(TerminalFeatures features = {}) : renderer(features) {}

    std::string frame(const Screen& screen, CursorLook cursor = {}) {
        std::string out;
        renderer.frame(screen, cursor, out);
        vt.feed(out);
        all += out;
        return out;
    }
    std::string leave(CursorLook place) {
        std::string out;
        renderer.leave(place, out);
        vt.feed(out);
        all += out;
        return out;
    }
};

TEST(Renderer, FirstFrameHidesTheCursorAndPaintsTheDisplayBlack) {
    Rendering r;
    Screen screen;
    screen.setColour(1);
    screen.clear();
    screen.printLine("    This is ZUBA VERSION 1.0");
    r.frame(screen);
    expectShows(r.vt, screen, r.all);
    EXPECT_FALSE(r.vt.cursorVisible);
    EXPECT_FALSE(r.vt.autowrap);
    EXPECT_TRUE(r.vt.blackBackground);
}

// Only the run's first picture erases the display by ED 2, which VTE's
// terminals and the consoles of Windows keep in their scrollback: a picture
// drawn afresh later, for a new scene or a picture lost, is erased from the
// top left by ED 0, and the scrollback never fills with copies of it.
TEST(Renderer, ErasesTheDisplayByEd2AtTheFirstPictureAlone) {
    Rendering r;
    Screen screen;
    for (int scene = 0; scene < 8; ++scene) {
        screen.clear();
        const int rows = scene % 2 == 0 ? 22 : 1;
        for (int row = 0; row < rows; ++row)
            screen.printLine(std::string(70 - 9 * scene, static_cast<char>('a' + scene)));
        if (scene == 5) r.renderer.invalidate();
        const std::string frame = r.frame(screen);
        if (scene == 5) {
            EXPECT_NE(frame.find("\x1b[1H\x1b[J"), std::string::npos) << "a lost picture: " << visible(frame);
        }
    }
    expectShows(r.vt, screen, r.all);
    std::size_t eraseAlls = 0;
    for (std::size_t at = r.all.find("\x1b[2J"); at != std::string::npos; at = r.all.find("\x1b[2J", at + 1))
        ++eraseAlls;
    EXPECT_EQ(eraseAlls, 1U) << visible(r.all);
}

TEST(Renderer, AnUnchangedScreenCostsNothing) {
    Rendering r;
    Screen screen;
    screen.printLine("hello");
    r.frame(screen);
    EXPECT_EQ(r.frame(screen), "");
}

TEST(Renderer, OneChangedCharacterIsAMoveAndTheCharacter) {
    Rendering r;
    Screen screen;
    screen.printLine("hello");
    r.frame(screen);
    screen.moveCursor(1, 5);
    screen.writeCharacter('O');
    EXPECT_EQ(visible(r.frame(screen)), "\\e[DO") << "one column back from where hello ended, too short to bracket";
}

// Code 255 lights no pixel, as the blank does: the terminal is sent a blank
// for it, and a blank turned into it changes nothing there.
TEST(Renderer, ANoBreakSpaceIsSentAsTheBlankItShows) {
    Rendering r;
    Screen screen;
    screen.printLine("hello");
    r.frame(screen);
    screen.moveCursor(1, 10);
    screen.writeCharacter(255);
    EXPECT_EQ(visible(r.frame(screen)), "");
    screen.moveCursor(1, 3);
    screen.writeCharacter(255);
    const std::string bytes = r.frame(screen);
    EXPECT_EQ(bytes.find("\xc2\xa0"), std::string::npos) << visible(bytes);
    expectShows(r.vt, screen, r.all);
}

TEST(Renderer, ColoursAsSgrWithBrownAsThirtyThreeAndBlink) {
    Rendering r;
    Screen screen;
    for (int colour : {6, 9, 20}) {
        screen.setColour(static_cast<std::uint8_t>(colour));
        screen.printLine("x");
    }
    const std::string bytes = r.frame(screen);
    EXPECT_NE(bytes.find("\x1b[33mx"), std::string::npos) << visible(bytes);
    EXPECT_NE(bytes.find("\x1b[94mx"), std::string::npos) << visible(bytes);
    EXPECT_NE(bytes.find("\x1b[5;31mx"), std::string::npos) << visible(bytes);
    expectShows(r.vt, screen, bytes);
}

TEST(Renderer, EveryCodePage437CharacterShowsAsItsGlyph) {
    Rendering r;
    Screen screen;
    for (int code = 0; code < 256; ++code) {
        screen.moveCursor(code / 80 + 1, code % 80 + 1);
        screen.writeCharacter(static_cast<std::uint8_t>(code));
    }
    expectShows(r.vt, screen, r.frame(screen));
}

TEST(Renderer, CursorShowsOnlyWhileALineIsReadWithTwoLooks) {
    Rendering r;
    Screen screen;
    r.frame(screen, {CursorLook::Shape::Underline, 3, 81});
    EXPECT_TRUE(r.vt.cursorVisible);
    EXPECT_EQ(r.vt.cursorShape, 4);
    EXPECT_EQ(r.vt.row, 3);
    EXPECT_EQ(r.vt.column, 80);
    r.frame(screen, {CursorLook::Shape::Block, 3, 5});
    EXPECT_EQ(r.vt.cursorShape, 2);
    r.frame(screen, {});
    EXPECT_FALSE(r.vt.cursorVisible);
}

TEST(Renderer, TheEndGivesTheCursorAutowrapAndModesBack) {
    Rendering r;
    Screen screen;
    r.frame(screen, {CursorLook::Shape::Block, 1, 1});
    EXPECT_EQ(r.vt.metaSendsEscape, 'h');
    r.leave({CursorLook::Shape::Hidden, 7, 1});
    EXPECT_TRUE(r.vt.cursorVisible);
    EXPECT_TRUE(r.vt.autowrap);
    EXPECT_EQ(r.vt.cursorShape, 0) << "no shape was reported: the terminal's own";
    EXPECT_EQ(r.vt.metaSendsEscape, 'r');
    EXPECT_EQ(r.vt.keyboardFlags, "?") << "nothing pushed, nothing popped";
    EXPECT_EQ(r.vt.row, 7);
    EXPECT_EQ(r.vt.column, 1);
}

TEST(Renderer, QueriesGoOutOnceWithTheFirstFrame) {
    Rendering r({.controlStrings = TerminalFeatures::ControlStrings::Parsed});
    Screen screen;
    r.frame(screen);
    ASSERT_EQ(r.vt.strings.size(), 1u);
    EXPECT_EQ(r.vt.strings[0], "$q q") << "DECRQSS for the cursor shape";
    EXPECT_EQ(r.vt.keyboardFlags, "?");
    r.leave({});
    r.frame(screen);
    EXPECT_EQ(r.vt.strings.size(), 1u) << "a frame after a stop asks nothing again";
    EXPECT_EQ(r.vt.metaSendsEscape, 'h');
}

// A terminal that has told nothing of itself may show a DCS's body as
// text, as Terminal.app does: it is asked by CSI alone, and for its cursor's
// shape only once its DA1 has told it parses DCS, in the frame before the
// game's first shape at the latest, since afterwards it would report the
// game's own.
TEST(Renderer, AskForTheShapeByDcsOnlyOnceTheTerminalHasToldItParsesOne) {
    Screen screen;
    Rendering told;
    told.frame(screen);
    EXPECT_TRUE(told.vt.strings.empty()) << "no DCS before the terminal has told anything";
    EXPECT_EQ(told.renderer.modes().queryRounds(), 1);
    told.renderer.modes().useControlStrings();
    const std::string late = told.frame(screen, {CursorLook::Shape::Underline, 1, 1});
    ASSERT_EQ(told.vt.strings.size(), 1u);
    EXPECT_EQ(told.vt.strings[0], "$q q");
    EXPECT_LT(late.find("\x1bP$q q\x1b\\\x1b[c"), late.find("\x1b[4 q")) << "asked, and ended by DA1, before the shape";
    EXPECT_EQ(told.renderer.modes().queryRounds(), 2);
    told.frame(screen, {CursorLook::Shape::Block, 1, 1});
    EXPECT_EQ(told.vt.strings.size(), 1u) << "asked once";

    Rendering tooLate;
    tooLate.frame(screen, {CursorLook::Shape::Underline, 1, 1});
    tooLate.renderer.modes().useControlStrings();
    tooLate.frame(screen, {CursorLook::Shape::Block, 1, 1});
    EXPECT_TRUE(tooLate.vt.strings.empty()) << "once the game has set a shape, the answer would be the game's";
    tooLate.leave({});
    EXPECT_EQ(tooLate.vt.cursorShape, 0) << "the terminal's own shape at the end";
}

TEST(Renderer, AsksNothingWhereTheAnswersCannotBeRead) {
    Renderer renderer({}, Renderer::Queries::None);
    VtReplay vt;
    std::string out;
    renderer.frame(Screen{}, {}, out);
    vt.feed(out);
    EXPECT_TRUE(vt.strings.empty());
    EXPECT_EQ(out.find("\x1b[c"), std::string::npos);
    EXPECT_EQ(out.find("\x1b[?u"), std::string::npos);
}

TEST(Renderer, KittyFlagIsPushedOnceKnownAndPoppedAtTheEnd) {
    Rendering r;
    Screen screen;
    r.frame(screen);
    r.renderer.modes().useKeyboardProtocol();
    r.frame(screen);
    EXPECT_EQ(r.vt.keyboardFlags, ">1");
    r.frame(screen);
    EXPECT_EQ(r.all.find("\x1b[>1u"), r.all.rfind("\x1b[>1u")) << "pushed once";
    r.leave({});
    EXPECT_EQ(r.vt.keyboardFlags, "<");
    r.frame(screen);
    EXPECT_EQ(r.vt.keyboardFlags, ">1") << "pushed again after a stop";
}

TEST(Renderer, TheReportedCursorShapeIsGivenBack) {
    Rendering r;
    Screen screen;
    r.renderer.modes().rememberCursorShape(5);
    r.frame(screen, {CursorLook::Shape::Underline, 1, 1});
    EXPECT_EQ(r.vt.cursorShape, 4);
    r.leave({});
    EXPECT_EQ(r.vt.cursorShape, 5);
}

TEST(Renderer, LinuxConsoleCursorIsUnderlineOrHalfBlockAndAsksNoShape) {
    Rendering r({TerminalFeatures::Colours::Basic, TerminalFeatures::Cursor::LinuxConsole});
    Screen screen;
    r.frame(screen, {CursorLook::Shape::Underline, 1, 1});
    EXPECT_EQ(r.vt.linuxCursor, 2);
    EXPECT_TRUE(r.vt.strings.empty());
    r.frame(screen, {CursorLook::Shape::Block, 1, 1});
    EXPECT_EQ(r.vt.linuxCursor, 4);
    r.leave({});
    EXPECT_EQ(r.vt.linuxCursor, 0);
}

TEST(Renderer, EveryFrameOfMoreThanAFewCellsIsSynchronized) {
    Rendering r;
    Screen screen;
    screen.printLine("a whole line of the story");
    r.frame(screen);
    screen.printLine("and another one below it");
    r.frame(screen);
    EXPECT_EQ(r.vt.frames, 2);
    EXPECT_FALSE(r.vt.synchronized);
    screen.printLine("x");
    EXPECT_EQ(r.frame(screen).find("\x1b[?2026"), std::string::npos) << "one cell is written whole anyway";
}

TEST(Renderer, NoticeReplacesThePictureAndTheGameComesBackWhole) {
    Rendering r;
    Screen screen;
    screen.printLine("game");
    r.frame(screen);
    std::string out;
    r.renderer.notice("much too small", {.rows = 20, .columns = 9}, out);
    r.vt.feed(out);
    EXPECT_EQ(r.vt.at(1, 1).character, 'm');
    EXPECT_EQ(r.vt.at(1, 8).character, 'o');
    EXPECT_EQ(r.vt.at(1, 9).character, ' ');
    EXPECT_EQ(r.vt.at(2, 1).character, 's') << "broken at a blank to fit";
    EXPECT_EQ(r.vt.at(2, 5).character, 'l');
    out.clear();
    r.renderer.notice("much too small", {.rows = 20, .columns = 9}, out);
    EXPECT_EQ(out, "") << "shown once";
    r.frame(screen);
    expectShows(r.vt, screen, r.all);
}

// The PC draws the cursor in the colour of the text being typed.
TEST(Renderer, CursorTakesTheTypedTextsColourOnlyWhenItChanges) {
    Rendering r({.cursorColour = CursorColour::Reset});
    Screen screen;
    r.frame(screen);
    EXPECT_EQ(r.vt.cursorColour, "") << "a hidden cursor is not coloured";
    r.frame(screen, {CursorLook::Shape::Underline, 1, 1, 14});
    EXPECT_EQ(r.vt.cursorColour, "#FFFF55");
    EXPECT_EQ(r.frame(screen, {CursorLook::Shape::Block, 1, 1, 14}).find("\x1b]"), std::string::npos)
        << "the same colour is not sent again";
    const std::string blinking = r.frame(screen, {CursorLook::Shape::Block, 1, 1, 20});
    EXPECT_EQ(visible(blinking), "\\e]12;#AA0000\\x7") << "blinking red is red";
    r.leave({CursorLook::Shape::Hidden, 2, 1});
    EXPECT_EQ(r.vt.cursorColour, "") << "the terminal's own colour at the end";
    r.frame(screen, {CursorLook::Shape::Underline, 1, 1, 14});
    EXPECT_EQ(r.vt.cursorColour, "#FFFF55") << "coloured again after a stop";
    EXPECT_EQ(r.vt.unknown, "");
}

// Where the terminal answers the query of its cursor's colour, the colour
// it reported is set again at the end; where no answer came, OSC 112.
TEST(Renderer, TheCursorsColourAskedForAtTheStartIsSetBackAtTheEnd) {
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "answered" : "not answered");
        Rendering r({.cursorColour = CursorColour::AskedBack});
        Screen screen;
        const std::string first = r.frame(screen);
        EXPECT_EQ(r.vt.cursorColourQueries, 1);
        EXPECT_LT(first.find("\x1b]12;?\a"), first.find("\x1b[c")) << "asked before DA1, the last answer";
        if (answered) r.renderer.modes().rememberCursorColour(*ReportedColour::parse("rgb:0000/cdcd/0000"));
        r.frame(screen, {CursorLook::Shape::Underline, 1, 1, 14});
        EXPECT_EQ(r.vt.cursorColour, "#FFFF55");
        r.leave({});
        EXPECT_EQ(r.vt.cursorColour, answered ? "rgb:0000/cdcd/0000" : "") << visible(r.all);
        EXPECT_EQ(r.all.find("\x1b]112\a") == std::string::npos, answered) << visible(r.all);
        r.frame(screen);
        EXPECT_EQ(r.vt.cursorColourQueries, 1) << "asked once";
        EXPECT_EQ(r.vt.unknown, "");
    }
}

// Where the terminal is not asked, a report is somebody's typing: OSC 112.
TEST(Renderer, AReportedColourCountsOnlyWhereItWasAskedFor) {
    Rendering r({.cursorColour = CursorColour::Reset});
    Screen screen;
    r.frame(screen);
    EXPECT_EQ(r.vt.cursorColourQueries, 0);
    r.renderer.modes().rememberCursorColour(*ReportedColour::parse("rgb:0000/0000/0000"));
    r.frame(screen, {CursorLook::Shape::Underline, 1, 1, 14});
    r.leave({});
    EXPECT_EQ(r.vt.cursorColour, "");
    EXPECT_NE(r.all.find("\x1b]112\a"), std::string::npos);
}

TEST(Renderer, TheEmergencyRestoreSetsTheReportedColourBack) {
    Renderer renderer({.cursorColour = CursorColour::AskedBack});
    Screen screen;
    std::string out;
    renderer.frame(screen, {CursorLook::Shape::Underline, 1, 1, 7}, out);
    const std::uint32_t before = renderer.modes().version();
    renderer.modes().rememberCursorColour(*ReportedColour::parse("rgb:ffff/0/0"));
    EXPECT_NE(renderer.modes().version(), before) << "the emergency restore must be made again";
    std::string undone;
    renderer.modes().appendUndone(undone);
    EXPECT_NE(undone.find("\x1b]12;rgb:ffff/0/0\a"), std::string::npos) << visible(undone);
    EXPECT_EQ(undone.find("\x1b]112\a"), std::string::npos) << visible(undone);
}

// A terminal that grew for the game has its size restored even by a
// program that dies of a signal, unless somebody changed the size since.
TEST(Renderer, TheEmergencyRestoreGivesTheSizeBackWhileTheGameHasTheOneItAskedFor) {
    Renderer renderer;
    Screen screen;
    std::string out;
    const auto undone = [&] {
        std::string bytes;
        renderer.modes().appendUndone(bytes);
        return bytes;
    };
    renderer.modes().noteSize({24, 80});
    renderer.notice("small", {24, 80}, out);
    EXPECT_NE(out.find("\x1b[8;25;80t"), std::string::npos) << visible(out);
    EXPECT_EQ(undone().find("\x1b[8;"), std::string::npos) << "it has not grown yet";
    std::uint32_t version = renderer.modes().version();
    renderer.modes().noteSize({25, 80});
    EXPECT_NE(renderer.modes().version(), version);
    EXPECT_NE(undone().find("\x1b[8;24;80t"), std::string::npos) << visible(undone());
    version = renderer.modes().version();
    renderer.modes().noteSize({30, 100});
    EXPECT_NE(renderer.modes().version(), version);
    EXPECT_EQ(undone().find("\x1b[8;"), std::string::npos) << "the size is somebody else's now";
    out.clear();
    renderer.modes().restoreSize(out);
    EXPECT_EQ(out, "");
}

TEST(Renderer, TheEmergencyRestoreGivesTheCursorsColourBackOnceItWasSet) {
    Renderer renderer({.cursorColour = CursorColour::Reset});
    Screen screen;
    std::string out;
    renderer.frame(screen, {}, out);
    const std::uint32_t before = renderer.modes().version();
    std::string undone;
    renderer.modes().appendUndone(undone);
    EXPECT_EQ(undone.find("\x1b]112\a"), std::string::npos) << visible(undone);
    renderer.frame(screen, {CursorLook::Shape::Underline, 1, 1, 7}, out);
    EXPECT_NE(renderer.modes().version(), before) << "the emergency restore must be made again";
    undone.clear();
    renderer.modes().appendUndone(undone);
    EXPECT_NE(undone.find("\x1b]112\a"), std::string::npos) << visible(undone);
}

TEST(Renderer, NoCursorColourWhereTheTerminalHasNone) {
    Rendering r;
    Screen screen;
    r.frame(screen, {CursorLook::Shape::Underline, 1, 1, 14});
    r.leave({});
    EXPECT_EQ(r.all.find("\x1b]"), std::string::npos) << visible(r.all);
}

// The Linux console prints an OSC or a DCS as text, and has no DECSCUSR.
TEST(Renderer, SendsTheLinuxConsoleOnlyWhatItTakes) {
    Rendering r({.cursor = Cursor::LinuxConsole, .blink = Blink::Emulated});
    Screen screen;
    screen.setColour(20);
    screen.printLine("GAME OVER");
    r.frame(screen, {CursorLook::Shape::Underline, 2, 1, 20});
    r.renderer.setBlinkPhase(BlinkPhase::Hidden);
    r.frame(screen, {CursorLook::Shape::Block, 2, 1, 20});
    r.leave({CursorLook::Shape::Hidden, 2, 1});
    EXPECT_EQ(r.all.find("\x1b]"), std::string::npos) << visible(r.all);
    EXPECT_EQ(r.all.find("\x1bP"), std::string::npos) << visible(r.all);
    EXPECT_EQ(r.all.find(" q"), std::string::npos) << visible(r.all);
    EXPECT_EQ(r.vt.unknown, "");
}

// The shell's prompt and cursor go on on the terminal's own background; the
// last screen stays, on black, above it.
TEST(Renderer, TheEndGivesTheRowsBelowTheTextTheTerminalsOwnColours) {
    struct Case {
        const char* what;
        int lastTextRow;
        int placeRow, placeColumn;  // where the console's cursor stands at the end
    };
    for (const Case& c : {Case{"text on rows 1 to 7", 7, 8, 1}, Case{"an empty screen", 0, 1, 1},
                          Case{"text on every row, the cursor just after it", 25, 25, 6}}) {
        Rendering r({.colours = Colours::TrueColour});
        Screen screen;
        for (int row = 1; row <= c.lastTextRow; ++row) {
            screen.moveCursor(row, 3);
            screen.writeCharacter('x');
        }
        r.frame(screen);
        r.leave({CursorLook::Shape::Hidden, c.placeRow, c.placeColumn});
        ASSERT_EQ(r.vt.unknown, "") << c.what << "\n" << visible(r.all);
        for (int row = 1; row <= screenRows; ++row)
            for (int column = 1; column <= screenColumns; ++column)
                ASSERT_EQ(r.vt.at(row, column).blackBackground, row <= c.lastTextRow)
                    << c.what << ": row " << row << " column " << column;
        EXPECT_FALSE(r.vt.blackBackground) << c.what << ": the terminal's own colours in force";
        EXPECT_EQ(r.vt.row, c.placeRow) << c.what;
        EXPECT_EQ(r.vt.column, c.placeColumn) << c.what;
        EXPECT_TRUE(r.vt.cursorVisible) << c.what;
        expectShows(r.vt, screen, r.all);
    }
}

TEST(Renderer, TheEndErasesBelowTheTextOnceWithSgr0First) {
    Rendering r;
    Screen screen;
    screen.printLine("the end");
    r.frame(screen);
    EXPECT_EQ(visible(r.leave({CursorLook::Shape::Hidden, 2, 1})), "\\x13\\x10\\e[0m\\e[J\\e[?7h\\e[?25h\\e[?1036r");
}

TEST(Renderer, HasBlinkingCellOnlyWhereABlinkingCharacterShows) {
    struct Case {
        const char* what;
        std::uint8_t colour;
        std::uint8_t character;
        bool blinking;
    };
    for (const Case& c :
         {Case{"a steady letter", 15, 'x', false}, Case{"a blinking letter", 18, 'x', true},
          Case{"a blinking blank", 20, ' ', false}, Case{"a blinking code 0", 31, 0, false},
          Case{"a blinking no-break space", 18, 255, false}, Case{"a blinking letter in black", 16, 'x', true}}) {
        Screen screen;
        EXPECT_FALSE(hasBlinkingCell(screen));
        screen.setColour(c.colour);
        screen.moveCursor(25, 80);
        screen.writeCharacter(c.character);
        EXPECT_EQ(hasBlinkingCell(screen), c.blinking) << c.what;
    }
}

// A screen of the game: steady text around a blinking line.
Screen gameOverScreen() {
    Screen screen;
    screen.setColour(14);
    screen.printLine("   Auto ei jaksa.");
    screen.setColour(20);
    screen.printLine("   GAME OVER");
    screen.setColour(14);
    screen.moveCursor(2, 20);
    screen.printLine("steady after it");
    return screen;
}

TEST(Renderer, WhereTheGameBlinksAPhaseChangeRedrawsOnlyTheBlinkingCells) {
    Rendering r({.colours = Colours::Palette256, .blink = Blink::Emulated});
    ASSERT_TRUE(r.renderer.emulatesBlink());
    const Screen screen = gameOverScreen();
    expectShows(r.vt, screen, r.frame(screen), Blinking::Shown);
    for (const bool shown : {false, true, false}) {
        r.vt.forgetTouches();
        r.renderer.setBlinkPhase(shown ? BlinkPhase::Shown : BlinkPhase::Hidden);
        const std::string bytes = r.frame(screen);
        expectShows(r.vt, screen, bytes, shown ? Blinking::Shown : Blinking::Hidden);
        for (int row = 1; row <= screenRows; ++row)
            for (int column = 1; column <= screenColumns; ++column) {
                const Cell cell = screen.at(row, column);
                const bool text = cell.character != ' ';
                const bool blinking = cell.colour >= 16;
                if (text && blinking != r.vt.touched(row, column)) {
                    ADD_FAILURE() << "row " << row << " column " << column << (blinking ? " not redrawn" : " redrawn")
                                  << "\n"
                                  << visible(bytes);
                    return;
                }
            }
        EXPECT_FALSE(r.vt.blink) << "no SGR 5 where it is not drawn";
    }
    EXPECT_EQ(r.frame(screen), "") << "no change of phase, nothing sent";
}

TEST(Renderer, WhereTheTerminalBlinksThePhaseChangesNothing) {
    Rendering r;
    ASSERT_FALSE(r.renderer.emulatesBlink());
    const Screen screen = gameOverScreen();
    r.frame(screen);
    EXPECT_EQ(r.vt.at(2, 4).colour, 20) << "blinking red, by SGR 5";
    r.renderer.setBlinkPhase(BlinkPhase::Hidden);
    EXPECT_EQ(r.frame(screen), "");
}

TEST(Renderer, TheEndLeavesBlinkingTextShown) {
    Rendering r({.blink = Blink::Emulated});
    const Screen screen = gameOverScreen();
    r.frame(screen);
    r.renderer.setBlinkPhase(BlinkPhase::Hidden);
    r.frame(screen);
    ASSERT_EQ(r.vt.at(2, 4).character, ' ');
    r.leave({CursorLook::Shape::Hidden, 3, 1});
    expectShows(r.vt, screen, r.all, Blinking::Shown);
}

// mlterm erases in its own background after 48;2;0;0;0.
TEST(Renderer, DirectColoursOnThe256PalettesBlackWhereTheTerminalNeedsIt) {
    Rendering r({.colours = Colours::TrueColour, .background = Background::Palette256});
    Screen screen;
    screen.setColour(6);
    screen.printLine("brown");
    const std::string bytes = r.frame(screen);
    EXPECT_NE(bytes.find("48;5;16m"), std::string::npos) << visible(bytes);
    EXPECT_EQ(bytes.find("48;2"), std::string::npos) << visible(bytes);
    EXPECT_NE(bytes.find("\x1b[38;2;170;85;0mbrown"), std::string::npos) << visible(bytes);
}

struct Terminal {
    const char* name;
    TerminalFeatures features;
};

std::ostream& operator<<(std::ostream& out, const Terminal& terminal) { return out << terminal.name; }

class RendererOn : public ::testing::TestWithParam<Terminal> {};

// Replaying every frame rebuilds the model, whatever was drawn before it;
// where the game blinks, in the phase of each frame.
TEST_P(RendererOn, ReplayGivesTheModelOverManyRandomChanges) {
    std::mt19937 random(1234);
    Rendering r(GetParam().features);
    const bool drawsCursor = GetParam().features.cursor == Cursor::InCell;
    const bool paintsCursor = GetParam().features.cursorTakesItsCellsColour;
    Screen screen;
    bool blinkShown = true;
    CursorLook cursor;
    for (int round = 0; round < 400; ++round) {
        const int changes = static_cast<int>(random() % 6);
        for (int k = 0; k < changes; ++k) {
            switch (random() % 7) {
                case 0: screen.clear(); break;
                case 1: screen.setColour(static_cast<std::uint8_t>(random() % 32)); break;
                case 2:
                    screen.moveCursor(static_cast<int>(random() % 25) + 1, static_cast<int>(random() % 80) + 1);
                    break;
                case 3: blinkShown = !blinkShown; break;
                case 4:
                    cursor = {static_cast<CursorLook::Shape>(random() % 3), static_cast<int>(random() % 25) + 1,
                              static_cast<int>(random() % 81) + 1, static_cast<std::uint8_t>(random() % 32)};
                    break;
                default: {
                    std::string text(random() % 90, ' ');
                    for (char& c : text)
                        if (random() % 3 != 0) c = static_cast<char>(random() % 256);
                    screen.printLine(text);
                }
            }
        }
        r.renderer.setBlinkPhase(blinkShown ? BlinkPhase::Shown : BlinkPhase::Hidden);
        const std::string bytes = r.frame(screen, cursor);
        const Blinking blinking = !r.renderer.emulatesBlink() ? Blinking::BySgr5
                                  : blinkShown                ? Blinking::Shown
                                                              : Blinking::Hidden;
        expectShows(r.vt, screen, bytes, blinking, drawsCursor ? cursor : CursorLook{},
                    paintsCursor ? cursor : CursorLook{});
        if (::testing::Test::HasFatalFailure()) return;
        const bool terminalShowsCursor = !drawsCursor && cursor.shape != CursorLook::Shape::Hidden;
        ASSERT_EQ(r.vt.cursorVisible, terminalShowsCursor) << visible(bytes);
        if (cursor.shape != CursorLook::Shape::Hidden) {
            ASSERT_EQ(r.vt.row, cursor.row) << visible(bytes);
            ASSERT_EQ(r.vt.column, std::min(cursor.column, screenColumns)) << visible(bytes);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, RendererOn,
    ::testing::Values(
        Terminal{"basic", {.colours = Colours::Basic}}, Terminal{"palette256", {.colours = Colours::Palette256}},
        Terminal{"direct", {.colours = Colours::TrueColour}},
        Terminal{"directOn256Black", {.colours = Colours::TrueColour, .background = Background::Palette256}},
        Terminal{"blinkEmulated", {.colours = Colours::Palette256, .blink = Blink::Emulated}},
        Terminal{"linuxConsole", {.colours = Colours::Basic, .cursor = Cursor::LinuxConsole, .blink = Blink::Emulated}},
        Terminal{"cursorInCell", {.colours = Colours::Palette256, .cursor = Cursor::InCell}},
        Terminal{"cursorInItsCellsColour", {.colours = Colours::TrueColour, .cursorTakesItsCellsColour = true}},
        Terminal{"cursorInCellBlinkEmulated",
                 {.colours = Colours::TrueColour,
                  .cursor = Cursor::InCell,
                  .blink = Blink::Emulated,
                  .background = Background::Palette256}}),
    [](const ::testing::TestParamInfo<Terminal>& info) { return std::string(info.param.name); });

// Where the terminal cannot shape or colour its own cursor, the game draws
// the PC's in its cell while a line is typed: each step of the editing
// shows the line and the cursor alone, and a move of the cursor or a change
// of its look alone redraws no more than the cells it leaves and enters.
TEST(Renderer, WhereTheTerminalCannotShapeItsCursorTheCellShowsIt) {
    using Shape = CursorLook::Shape;
    struct Step {
        const char* what;
        const char* text;  // the typed line after the prompt
        int position;      // the cursor's column in the line, from 0
        Shape shape;
        int cellsChanged;  // the cells that look different afterwards
    };
    const Step steps[] = {
        {"typed abc", "abc", 3, Shape::Underline, screenRows * screenColumns},  // painted black first
        {"Insert at the end", "abc", 3, Shape::Block, 1},
        {"Home", "abc", 0, Shape::Block, 2},
        {"X inserted", "Xabc", 1, Shape::Block, 4},
        {"Insert again, End", "Xabc", 4, Shape::Underline, 2},
        {"Backspace", "Xab", 3, Shape::Underline, 2},
        {"Esc", "", 0, Shape::Underline, 4},
        {"the cursor hidden", "", 0, Shape::Hidden, 1},
    };
    constexpr std::string_view prompt = "   your name : ";
    Rendering r({.colours = Colours::Palette256, .cursor = Cursor::InCell});
    for (const Step& step : steps) {
        Screen screen;
        screen.setColour(2);
        screen.moveCursor(3, 1);
        screen.printLine(std::string(prompt) + step.text);
        const CursorLook cursor{step.shape, 3, static_cast<int>(prompt.size()) + 1 + step.position, 2};
        const ShownPicture before = pictureOf(r.vt);
        const std::string bytes = r.frame(screen, cursor);
        expectShows(r.vt, screen, bytes, Blinking::BySgr5, cursor);
        if (::testing::Test::HasFatalFailure()) return;
        EXPECT_EQ(cellsChanged(before, pictureOf(r.vt)), step.cellsChanged) << step.what << "\n" << visible(bytes);
        EXPECT_FALSE(r.vt.cursorVisible) << step.what;
        if (step.shape != Shape::Hidden) {
            EXPECT_EQ(r.vt.row, 3) << step.what;
            EXPECT_EQ(r.vt.column, cursor.column) << step.what << ": the terminal's own cursor stands there, hidden";
        }
    }
    EXPECT_EQ(r.vt.cursorShape, 0) << "no DECSCUSR";
    EXPECT_EQ(r.vt.cursorColour, "") << "no OSC 12";
    EXPECT_TRUE(r.vt.strings.empty()) << "the shape is not asked for: it is never changed";
}

TEST(Renderer, TheEndTakesTheDrawnCursorAwayAndShowsTheTerminalsOwn) {
    for (const CursorLook::Shape shape : {CursorLook::Shape::Underline, CursorLook::Shape::Block}) {
        Rendering r({.colours = Colours::Palette256, .cursor = Cursor::InCell});
        Screen screen;
        screen.setColour(14);
        screen.printLine("name");
        r.frame(screen, {shape, 1, 3, 14});
        r.leave({CursorLook::Shape::Hidden, 1, 5});
        expectShows(r.vt, screen, r.all);
        EXPECT_FALSE(r.vt.underline || r.vt.reverse) << visible(r.all);
        EXPECT_TRUE(r.vt.cursorVisible);
        EXPECT_EQ(r.vt.row, 1);
        EXPECT_EQ(r.vt.column, 5);
        std::string undone;
        r.renderer.modes().appendUndone(undone);
        EXPECT_EQ(undone.find("\x1b]"), std::string::npos) << "no OSC 112: no colour was set";
    }
}

// konsole's cursor shows in the colour that its cell was written in, even a
// blank's: the blank under it is written in the typed text's colour, and
// again in no particular colour once the cursor has gone on.
TEST(Renderer, WhereTheCursorTakesItsCellsColourItsBlankIsWrittenInTheTypedColour) {
    Rendering r({.colours = Colours::TrueColour, .cursorTakesItsCellsColour = true});
    Screen screen;
    screen.setColour(2);
    screen.printLine("abc");
    r.frame(screen, {CursorLook::Shape::Underline, 1, 4, 2});
    EXPECT_EQ(r.vt.at(1, 4).colour, 2);
    EXPECT_EQ(r.vt.cursorShape, 4);
    EXPECT_TRUE(r.vt.cursorVisible);
    EXPECT_EQ(r.vt.cursorColour, "") << "no OSC 12";
    r.vt.forgetTouches();
    const std::string block = r.frame(screen, {CursorLook::Shape::Block, 1, 4, 2});
    EXPECT_EQ(visible(block), "\\e[2 q") << "a change of shape alone is DECSCUSR alone";
    const std::string moved = r.frame(screen, {CursorLook::Shape::Block, 1, 6, 14});
    EXPECT_EQ(r.vt.at(1, 6).colour, 14) << visible(moved);
    EXPECT_EQ(r.vt.row, 1);
    EXPECT_EQ(r.vt.column, 6);
    EXPECT_LE(touchedCells(r.vt), 3) << "the old blank, the new one, and the one between written as a move\n"
                                     << visible(moved);
    r.leave({CursorLook::Shape::Hidden, 2, 1});
    expectShows(r.vt, screen, r.all);
}

TEST(Renderer, TrueColourSendsThePcColoursExactly) {
    Rendering r({TerminalFeatures::Colours::TrueColour, TerminalFeatures::Cursor::Decscusr});
    Screen screen;
    screen.setColour(6);
    screen.printLine("brown");
    const std::string bytes = r.frame(screen);
    EXPECT_NE(bytes.find("48;2;0;0;0m"), std::string::npos) << visible(bytes);
    EXPECT_NE(bytes.find("\x1b[38;2;170;85;0mbrown"), std::string::npos) << visible(bytes);
}

}  // namespace
}  // namespace zuba
