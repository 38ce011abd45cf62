/*
 * Feeds the bytes a Renderer writes for a Screen into VtReplay and compares what that terminal
 * would show with the model. Rendering keeps one renderer and one replay for a whole test, so each
 * frame is judged as a change to what earlier frames left behind. Where the picture matters,
 * expectShows compares cell by cell; the tests of cursor, modes and queries read the replay's
 * fields or search the bytes. Output has to be fed in the order it was made, without gaps, or
 * renderer and replay no longer agree on what is on the display.
 */
#include "console/renderer.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "vt_replay.hpp"

namespace zuba {
namespace {

using testing::VtReplay;

// Makes escape sequences readable in failure messages and expected strings: ESC followed by [D
// comes out as \e[D.
std::string visible(std::string_view bytes) {
    std::string out;
    // Bytes of a UTF-8 glyph are negative where char is signed, so they are compared as unsigned
    // char; otherwise they would count as control characters instead of being copied.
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

// What the terminal shows must be the model: every character where the
// model has one, in its colour, and empty cells where the model is blank.
void expectShows(const VtReplay& vt, const Screen& screen, const std::string& bytes) {
    // Checked before the cells: after a sequence the replay could not interpret, its picture
    // proves nothing.
    ASSERT_EQ(vt.unknown, "") << visible(bytes);
    for (int r = 1; r <= screenRows; ++r) {
        for (int c = 1; c <= screenColumns; ++c) {
            const Cell cell = screen.at(r, c);
            const VtReplay::Shown shown = vt.at(r, c);
            // Character 0 in the model has no glyph and must look like a blank.
            ASSERT_EQ(shown.character, cell.character == 0 ? ' ' : cell.character)
                << "row " << r << " column " << c << "\n"
                << visible(bytes);
            // The colour of a blank cannot be seen, so the renderer is free to leave it different
            // from the model's.
            if (cell.character != ' ' && cell.character != 0) {
                ASSERT_EQ(shown.colour, cell.colour) << "row " << r << " column " << c << "\n" << visible(bytes);
            }
        }
    }
}

struct Rendering {
    Renderer renderer;
    VtReplay vt;
    // Everything sent through frame and leave, for checks over the whole run, such as that a
    // sequence was sent only once. Bytes from renderer.notice are not in it.
    std::string all;

    explicit Rendering(TerminalFeatures features = {}) : renderer(features) {}

    // Returns only the bytes of this frame, after the replay has taken them in. The default cursor
    // is the hidden one.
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

// The second frame has the same model and the same cursor, so there is no difference to send, not
// even a cursor move.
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
    // The o of hello is in column 5 and drawing it left the cursor in column 6, hence a single
    // step back. The colour is unchanged, so no colour sequence is expected either.
    screen.moveCursor(1, 5);
    screen.writeCharacter('O');
    EXPECT_EQ(visible(r.frame(screen)), "\\e[DO") << "one column back from where hello ended, too short to bracket";
}

// The PC numbers count blue as 1 and red as 4, SGR the other way round. So 6 (red and green)
// becomes 33, 9 (bright 8 plus blue 1) becomes 94, and 20 (blink 16 plus red 4) becomes 5;31.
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
        // Fills the rows from the left, 80 codes to a row: code 0 goes to row 1, column 1, and
        // code 255 = 3 * 80 + 15 to row 4, column 16.
        screen.moveCursor(code / 80 + 1, code % 80 + 1);
        screen.writeCharacter(static_cast<std::uint8_t>(code));
    }
    // The frame is drawn while the arguments are evaluated; expectShows has the replay by
    // reference and so sees it finished.
    expectShows(r.vt, screen, r.frame(screen));
}

TEST(Renderer, CursorShowsOnlyWhileALineIsReadWithTwoLooks) {
    Rendering r;
    Screen screen;
    // Column 81 is where the cursor stands after a character in the last column; the terminal has
    // only 80, so it must show there.
    r.frame(screen, {CursorLook::Shape::Underline, 3, 81});
    EXPECT_TRUE(r.vt.cursorVisible);
    // In DECSCUSR, 4 is a steady underline and 2 a steady block.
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
    // The mode is set with h at the start and restored with r at the end, which brings back the
    // terminal's earlier setting, whether that was on or off.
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
    Rendering r;
    Screen screen;
    r.frame(screen);
    ASSERT_EQ(r.vt.strings.size(), 1u);
    EXPECT_EQ(r.vt.strings[0], "$q q") << "DECRQSS for the cursor shape";
    EXPECT_EQ(r.vt.keyboardFlags, "?");
    // Leaving gives the modes back but does not forget that the queries were sent: the next frame
    // sets the modes again without asking.
    r.leave({});
    r.frame(screen);
    EXPECT_EQ(r.vt.strings.size(), 1u) << "a frame after a stop asks nothing again";
    EXPECT_EQ(r.vt.metaSendsEscape, 'h');
}

// The second constructor argument turns the queries off: no cursor shape request, no device
// attributes (CSI c) and no keyboard flags (CSI ? u).
TEST(Renderer, AsksNothingWhereTheAnswersCannotBeRead) {
    Renderer renderer({}, false);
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
    // Nothing is pushed until the protocol is known to be supported; the frame after this call
    // does it, even with an unchanged screen.
    r.renderer.useKeyboardProtocol();
    r.frame(screen);
    EXPECT_EQ(r.vt.keyboardFlags, ">1");
    r.frame(screen);
    // The first and last occurrence are the same one. The check above has already shown that there
    // is one, so two failed searches cannot pass for equal.
    EXPECT_EQ(r.all.find("\x1b[>1u"), r.all.rfind("\x1b[>1u")) << "pushed once";
    r.leave({});
    EXPECT_EQ(r.vt.keyboardFlags, "<");
    r.frame(screen);
    EXPECT_EQ(r.vt.keyboardFlags, ">1") << "pushed again after a stop";
}

TEST(Renderer, TheReportedCursorShapeIsGivenBack) {
    Rendering r;
    Screen screen;
    // The terminal's own shape, 5, has to come back at the end although the frame changed it to 4;
    // without a report it would be 0.
    r.renderer.rememberCursorShape(5);
    r.frame(screen, {CursorLook::Shape::Underline, 1, 1});
    EXPECT_EQ(r.vt.cursorShape, 4);
    r.leave({});
    EXPECT_EQ(r.vt.cursorShape, 5);
}

// The Linux console has its own cursor sequence instead of DECSCUSR, so the size is read from
// linuxCursor; 0 at the end is its default.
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
    // Two bracketed frames were counted, and the replay is outside a bracket again, so each one
    // was closed.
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
    // At a width of 9, "much too" takes columns 1 to 8 of row 1, and "small", which no longer
    // fits, goes to columns 1 to 5 of row 2.
    r.renderer.notice("much too small", 9, out);
    r.vt.feed(out);
    EXPECT_EQ(r.vt.at(1, 1).character, 'm');
    EXPECT_EQ(r.vt.at(1, 8).character, 'o');
    EXPECT_EQ(r.vt.at(1, 9).character, ' ');
    EXPECT_EQ(r.vt.at(2, 1).character, 's') << "broken at a blank to fit";
    EXPECT_EQ(r.vt.at(2, 5).character, 'l');
    out.clear();
    r.renderer.notice("much too small", 9, out);
    EXPECT_EQ(out, "") << "shown once";
    // The model has not changed since the first frame, yet this one must draw everything again,
    // because the notice has overwritten the picture.
    r.frame(screen);
    expectShows(r.vt, screen, r.all);
}

class RendererColours : public ::testing::TestWithParam<TerminalFeatures::Colours> {};

// Replaying every frame rebuilds the model, whatever was drawn before it.
TEST_P(RendererColours, ReplayGivesTheModelOverManyRandomChanges) {
    // A fixed seed makes a failing round come up again on the next run.
    std::mt19937 random(1234);
    Rendering r({GetParam(), TerminalFeatures::Cursor::Decscusr});
    Screen screen;
    for (int round = 0; round < 400; ++round) {
        // From 0 to 5 changes, so some rounds also try a frame without a difference.
        const int changes = static_cast<int>(random() % 6);
        for (int k = 0; k < changes; ++k) {
            switch (random() % 6) {
                case 0: screen.clear(); break;
                case 1: screen.setColour(static_cast<std::uint8_t>(random() % 32)); break;
                case 2:
                    screen.moveCursor(static_cast<int>(random() % 25) + 1, static_cast<int>(random() % 80) + 1);
                    break;
                // Takes three of the six values, so half the changes are text. It has 0 to 89
                // characters, so some lines wrap past column 80, and about a third of them stay
                // blank.
                default: {
                    std::string text(random() % 90, ' ');
                    for (char& c : text)
                        if (random() % 3 != 0) c = static_cast<char>(random() % 256);
                    screen.printLine(text);
                }
            }
        }
        const std::string bytes = r.frame(screen);
        expectShows(r.vt, screen, bytes);
        // A failed ASSERT leaves only expectShows, not this test; without the return, each later
        // round would report the same damage again.
        if (::testing::Test::HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, RendererColours,
                         ::testing::Values(TerminalFeatures::Colours::Basic, TerminalFeatures::Colours::Palette256,
                                           TerminalFeatures::Colours::TrueColour));

TEST(Renderer, TrueColourSendsThePcColoursExactly) {
    Rendering r({TerminalFeatures::Colours::TrueColour, TerminalFeatures::Cursor::Decscusr});
    Screen screen;
    screen.setColour(6);
    screen.printLine("brown");
    const std::string bytes = r.frame(screen);
    EXPECT_NE(bytes.find("48;2;0;0;0m"), std::string::npos) << visible(bytes);
    // Brown is 170, 85, 0 on the PC: the green is half the red, where a terminal palette may show
    // plain yellow.
    EXPECT_NE(bytes.find("\x1b[38;2;170;85;0mbrown"), std::string::npos) << visible(bytes);
}

}  // namespace
}  // namespace zuba
