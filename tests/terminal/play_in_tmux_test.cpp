// The real game in a real terminal emulator: tmux runs the built program in
// a pseudo-terminal, the tests press keys and read the screen back, and
// what the game writes to the pane comes to the test too.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/game_in_tmux.hpp"

namespace zuba::e2e {
namespace {

struct ColourCase {
    const char* name;
    Colours colours;
    std::string_view blueAsSent;  // how the title's blue reaches the terminal
    friend void PrintTo(const ColourCase& c, std::ostream* out) { *out << c.name; }
};

class EndToEndOpening : public ::testing::TestWithParam<ColourCase> {};

// Whatever colours the terminal offers, the title is the PC's blue on black.
TEST_P(EndToEndOpening, TitleLeadsThroughTheNameEntryToHome) {
    GameInTmux game(Start::AtOnce, GetParam().colours);
    const Tmux& tmux = game.tmux();
    ASSERT_TRUE(tmux.waitForRow(5, titleRow));
    EXPECT_TRUE(showsInColour(tmux, 5, "This is ZUBA VERSION 1.0", blue));
    EXPECT_NE(tmux.captureEscaped().find(GetParam().blueAsSent), std::string::npos);

    tmux.press({"x"});
    ASSERT_TRUE(tmux.waitForRow(3, namePromptRow));
    EXPECT_TRUE(showsInColour(tmux, 3, "your name :", green));
    tmux.type("Matti");
    tmux.press({"Enter"});
    ASSERT_TRUE(tmux.waitForRow(5, callnamePromptRow));
    EXPECT_EQ(tmux.capture().row(3), "   your name : Matti");
    tmux.type("M");
    tmux.press({"Enter"});
    ASSERT_TRUE(tmux.waitForRow(12, pressEnterRow));

    tmux.press({"Enter"});
    ASSERT_TRUE(tmux.waitForRow(5, homeRow));
    EXPECT_TRUE(showsInColour(tmux, 5, "You are at home.", lightGreen));
}

INSTANTIATE_TEST_SUITE_P(Colours, EndToEndOpening,
                         ::testing::Values(ColourCase{"AsTmuxHasThem", Colours::AsTmuxHasThem, "\x1b[38;5;19m"},
                                           ColourCase{"Basic", Colours::Basic, "\x1b[34m"},
                                           ColourCase{"Palette256", Colours::Palette256, "\x1b[38;5;19m"},
                                           ColourCase{"TrueColour", Colours::TrueColour, "\x1b[38;2;0;0;170m"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EndToEndQuickEnding, PrankCallsEndTheGameAndAnyKeyAsksToGoOn) {
    GameInTmux game;
    const Tmux& tmux = game.tmux();
    ASSERT_TRUE(playToHome(tmux));

    tmux.press({"2"});
    ASSERT_TRUE(tmux.waitForRow(6, prankCallsGameOverRow));
    EXPECT_TRUE(showsInColour(tmux, 6, "GAME OVER", cyan));

    tmux.press({"x"});
    ASSERT_TRUE(tmux.waitForRow(5, continuePromptRow));
    EXPECT_TRUE(showsInColour(tmux, 5, "Haluatko jatkaa (K/E)", yellow));
}

// What the game writes from the continue prompt on, once `keys` and then
// "k" are pressed there, until the name entry has been drawn.
std::string outputOnTheWayToTheNameEntry(const Tmux& tmux, const std::vector<std::string_view>& keys) {
    if (!tmux.catchUp()) return "(the continue prompt was not drawn)";
    const std::size_t prompt = tmux.outputSize();
    for (std::string_view key : keys) {
        tmux.press({key});
        if (key == "Escape") waitOutTheLoneEscRule();
    }
    tmux.press({"k"});
    if (!tmux.waitForRow(3, namePromptRow) || !tmux.catchUp()) return "(the name entry did not show)";
    return tmux.outputFrom(prompt);
}

// A key that the continue prompt drops writes nothing: with the keys in
// front of it, "k" makes the game write what it writes for "k" alone, at the
// same prompt of the same game one round earlier.
TEST(EndToEndContinuePrompt, OtherKeysAreDroppedAndLowerCaseKStartsAgainAtTheNameEntry) {
    GameInTmux game;
    const Tmux& tmux = game.tmux();
    ASSERT_TRUE(playToContinuePrompt(tmux));
    const std::string kAlone = outputOnTheWayToTheNameEntry(tmux, {});
    EXPECT_TRUE(showsInColour(tmux, 3, "your name :", green));
    const Capture nameEntry = tmux.capture();
    for (int row = 1; row <= 25; ++row) {
        if (row == 3) continue;
        EXPECT_EQ(nameEntry.row(row), "") << "row " << row << " of the name entry";
    }

    ASSERT_TRUE(nameEntryToHome(tmux));
    ASSERT_TRUE(homeToContinuePrompt(tmux));
    const std::string kAfterOthers =
        outputOnTheWayToTheNameEntry(tmux, {"K", "E", "Up", "F1", "Enter", "Escape", "n", "5"});
    EXPECT_EQ(::testing::PrintToString(kAfterOthers), ::testing::PrintToString(kAlone));
    EXPECT_EQ(tmux.capture(), nameEntry);
}

TEST(EndToEndContinuePrompt, LowerCaseEShowsTheFarewellAndEndsTheRun) {
    GameInTmux game;
    const Tmux& tmux = game.tmux();
    ASSERT_TRUE(playToContinuePrompt(tmux));

    tmux.press({"e"});
    ASSERT_TRUE(game.waitForEnd());
    EXPECT_EQ(game.exitStatus(), 0);
    EXPECT_EQ(tmux.capture().row(6), farewellRow);
    EXPECT_TRUE(showsInColour(tmux, 6, "SOLOOOOOONGGG", yellow));
}

TEST(EndToEndBreak, CtrlCInATypedLineShowsTheBreakAndEndsAfterAKey) {
    GameInTmux game;
    const Tmux& tmux = game.tmux();
    ASSERT_TRUE(breakInTheName(tmux));
    EXPECT_EQ(tmux.capture().row(3), "   your name : abc*Break*");

    waitOutTheReportDelay();
    tmux.press({"x"});
    ASSERT_TRUE(game.waitForEnd());
    EXPECT_EQ(game.exitStatus(), 0);
    const Capture last = tmux.capture();
    EXPECT_EQ(last.row(3), "   your name : abc*Break*");
    EXPECT_EQ(last.row(4), hitAnyKeyRow);
    EXPECT_EQ(game.leftover(), "") << "the game ended before the key that answers the break";
}

TEST(EndToEndCursor, HiddenWhileAMenuWaitsAndShownWhereALineIsTyped) {
    GameInTmux game;
    const Tmux& tmux = game.tmux();
    ASSERT_TRUE(tmux.waitForRow(5, titleRow));
    EXPECT_TRUE(waitForCursor(tmux, "0"));

    tmux.press({"x"});
    ASSERT_TRUE(tmux.waitForRow(3, namePromptRow));
    EXPECT_TRUE(waitForCursor(tmux, "1"));
    EXPECT_EQ(tmux.format("#{cursor_y},#{cursor_x}"), "2,15") << "just after \"   your name : \"";

    tmux.type("Matti");
    tmux.press({"Enter"});
    tmux.type("M");
    tmux.press({"Enter"});
    tmux.press({"Enter"});
    ASSERT_TRUE(tmux.waitForRow(5, homeRow));
    EXPECT_TRUE(waitForCursor(tmux, "0"));
}

struct TypeAhead {
    const char* name;
    Start start;

    friend void PrintTo(const TypeAhead& typeAhead, std::ostream* out) { *out << typeAhead.name; }
};

class EndToEndTypeAhead : public ::testing::TestWithParam<TypeAhead> {};

TEST_P(EndToEndTypeAhead, KeysSentInOneBurstAreAllTakenInOrder) {
    GameInTmux game(GetParam().start);
    const Tmux& tmux = game.tmux();
    if (GetParam().start == Start::AtOnce) {
        ASSERT_TRUE(tmux.waitForRow(5, titleRow));
    }

    // Title, name, callname, number, then "1" twice: outside, then the horse's spruce.
    tmux.press({"x", "M", "a", "t", "t", "i", "Enter", "M", "Enter", "Enter", "1", "1"});
    if (GetParam().start == Start::WhenReleased) {
        // The terminal echoes keys until the game starts: once the last ones
        // show, all of them wait for the game.
        ASSERT_TRUE(tmux.waitForRow(4, "11"));
        game.release();
    }
    EXPECT_TRUE(tmux.waitForRow(5, horseSpruceRow));
}

INSTANTIATE_TEST_SUITE_P(, EndToEndTypeAhead,
                         ::testing::Values(TypeAhead{"AtTheTitle", Start::AtOnce},
                                           TypeAhead{"BeforeTheGameStarts", Start::WhenReleased}));

// Row 9 of the ending as seen while it types itself out, each change once,
// looked at each time the game has written more. (How long the closing
// sequence takes is measured by the benchmarks: its pace is checked exactly
// on the console's clock.)
std::vector<std::string> watchThePostscript(const Tmux& tmux, ::testing::AssertionResult& typedOut) {
    std::vector<std::string> states;
    typedOut = tmux.waitUntil(
        "the postscript to be typed out",
        [&] {
            const Capture screen = tmux.capture();
            if (screen.row(8) != theEndRow) return false;
            if (states.empty() || states.back() != screen.row(9)) states.push_back(screen.row(9));
            return screen.row(9) == postscriptRow;
        },
        15s);
    return states;
}

TEST(EndToEndWinningPath, ThePostscriptTypesItselfOutAndTheRunEnds) {
    GameInTmux game;
    const Tmux& tmux = game.tmux();
    ASSERT_TRUE(playToHome(tmux));

    // The one chain of choices that wins, with the any-key screen among them.
    tmux.press({"1", "2", "2", "5", "1", "2", "1", "1", "x", "1", "1", "2", "1"});
    ::testing::AssertionResult typedOut = ::testing::AssertionSuccess();
    const std::vector<std::string> postscript = watchThePostscript(tmux, typedOut);
    ASSERT_TRUE(typedOut);
    int partial = 0;
    for (const std::string& state : postscript) {
        EXPECT_TRUE(state.size() >= 4 && std::string_view(postscriptRow).starts_with(state))
            << "row 9 showed \"" << state << "\"";
        if (state != postscriptRow) ++partial;
    }
    EXPECT_GE(partial, 2) << "row 9 was not seen growing";
    ASSERT_TRUE(game.waitForEnd());

    const Capture last = tmux.capture();
    const std::vector<std::string> ending = {
        "",
        "   Annoit Mona Lisan pomolle ja",
        "   hän sanoo, että saat uuden tehtävän.",
        "   Osta ZUBA v2.0 (tai jos oot kaveri tuu",
        "   hakee se meiltä).",
        "   Se tulee olemaan pidempi ja siinä tulee",
        "   olemaan, jopa alku story.",
        std::string(theEndRow),
        std::string(postscriptRow),
    };
    for (int row = 1; row <= 25; ++row) {
        const std::string expected = row <= static_cast<int>(ending.size()) ? ending[row - 1] : "";
        EXPECT_EQ(last.row(row), expected) << "row " << row;
    }
    EXPECT_EQ(game.exitStatus(), 0);
    EXPECT_EQ(game.settingsAfter(), game.settingsBefore());
}

// Keys as tmux sends them, typed into the name prompt and judged by what
// they do to the line and by the bells they ring.
struct LineKeys {
    const char* name;
    std::vector<std::string> steps;  // a key name, or "=text" for literal text
    std::string_view line;           // the prompt's row afterwards
    int bells;
    friend void PrintTo(const LineKeys& keys, std::ostream* out) { *out << keys.name; }
};

class EndToEndLineKeys : public ::testing::TestWithParam<LineKeys> {};

// Once the keys are in, End and a "#" go after them: keys are taken in order,
// so when the "#" shows at the end of the line, every key before it has been
// taken and has done all it does to the line.
TEST_P(EndToEndLineKeys, EditTheTypedLineAsOnThePc) {
    GameInTmux game;
    const Tmux& tmux = game.tmux();
    ASSERT_TRUE(tmux.waitForRow(5, titleRow));
    tmux.press({"x"});
    ASSERT_TRUE(tmux.waitForRow(3, namePromptRow));
    for (const std::string& step : GetParam().steps) {
        if (step.starts_with('=')) {
            tmux.type(std::string_view(step).substr(1));
        } else {
            tmux.press({step});
        }
        // A key pressed right after a lone Esc would join it into a
        // sequence; once the Esc has cleared the line, it was taken alone.
        if (step == "Escape") {
            ASSERT_TRUE(tmux.waitForRow(3, namePromptRow));
        }
    }
    tmux.press({"End"});
    tmux.type("#");
    EXPECT_TRUE(tmux.waitForRow(3, std::string(GetParam().line) + "#"));
    ASSERT_TRUE(tmux.catchUp());
    EXPECT_EQ(tmux.bells(), GetParam().bells);
}

INSTANTIATE_TEST_SUITE_P(
    , EndToEndLineKeys,
    ::testing::Values(
        LineKeys{"FunctionKeysTypeNothing",
                 {"=ab", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"},
                 "   your name : ab",
                 0},
        LineKeys{"LeftAndOverwrite", {"=abc", "Left", "Left", "=X"}, "   your name : aXc", 0},
        LineKeys{"RightAtTheEndAddsABlank", {"=ab", "Right", "=c"}, "   your name : ab c", 0},
        LineKeys{"HomeAndEnd", {"=abc", "Home", "=X", "End", "=Y"}, "   your name : XbcY", 0},
        LineKeys{"InsertMode", {"=abc", "Home", "IC", "=XY"}, "   your name : XYabc", 0},
        LineKeys{"DeleteAndBackspace", {"=abcd", "Home", "DC", "End", "BSpace"}, "   your name : bc", 0},
        LineKeys{"WordsWithCtrl",
                 {"=one two", "C-Left", "=X", "Home", "C-Right", "C-Right", "=Y"},
                 "   your name : one XwoY",
                 0},
        LineKeys{"CtrlEndCutsTheRest", {"=abcdef", "Home", "Right", "Right", "C-End"}, "   your name : ab", 0},
        LineKeys{"EscapeClearsTheLine", {"=abc", "Escape", "=d"}, "   your name : d", 0},
        LineKeys{"TabToTheNextEighth", {"=ab", "Tab", "=c"}, "   your name : ab      c", 0},
        LineKeys{
            "KeysWithoutAUseBeep", {"=ab", "Up", "Down", "PPage", "NPage", "C-Home", "BTab"}, "   your name : ab", 6},
        LineKeys{"AltKeysBeep", {"=ab", "M-a", "M-1", "M-="}, "   your name : ab", 3},
        LineKeys{
            "FinnishLettersAndOnesTheGameLacks", {"=p\u00e4\u00c4", "=\u20ac"}, "   your name : p\u00e4\u00c4", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A window too small for the game shows a notice; the game goes on beneath
// it, the keys wait, and a window large enough shows the game as it stands.
TEST(EndToEndResize, NoticeWhileTooSmallThenTheWholeScreenAgain) {
    GameInTmux game;
    const Tmux& tmux = game.tmux();
    ASSERT_TRUE(playToHome(tmux));
    const Capture home = tmux.capture();
    tmux.resize(39, 20);
    ASSERT_TRUE(tmux.waitForRow(1, "The game needs a terminal of at least"));
    EXPECT_EQ(tmux.capture().row(2), "80 columns and 25 rows.");
    tmux.resize(80, 25);
    ASSERT_TRUE(tmux.waitForRow(5, homeRow));
    EXPECT_EQ(tmux.capture().shown(), home.shown());

    tmux.resize(79, 25);
    ASSERT_TRUE(tmux.waitForRow(1, "The game needs a terminal of at least 80 columns and 25 rows."));
    ASSERT_TRUE(tmux.catchUp());
    const std::size_t small = tmux.outputSize();
    tmux.press({"2"});
    tmux.resize(100, 30);
    ASSERT_TRUE(tmux.waitForRow(6, prankCallsGameOverRow)) << "the key waited for the game to show";
    ASSERT_TRUE(tmux.catchUp());
    // Nothing is chosen blind: home is drawn again before the key is taken.
    const std::string drawn = tmux.outputFrom(small);
    const std::size_t homeDrawn = drawn.find("You are at home.");
    EXPECT_NE(homeDrawn, std::string::npos) << ::testing::PrintToString(drawn);
    EXPECT_LT(homeDrawn, drawn.find("GAME OVER")) << ::testing::PrintToString(drawn);
}

// Thousands of keys typed into the terminal in one burst, while the game
// draws: every one is taken, once and in order, so the record of screens is
// the same as when the same keys come from a pipe.
TEST(EndToEndKeyBurst, ThousandsOfKeysAreTakenWholeAndInOrder) {
    std::string keys = "x";
    for (int game = 0; game < 300; ++game) {
        keys.append("n").append(std::to_string(game)).append("\rc\r");
        keys.append(std::to_string(game % 7)).append("\r2xk");
    }
    keys += "last\rc\r\r4answer\rxe";
    const Finished piped = runProgram({gameBinary}, keys, environ, 60s);
    ASSERT_EQ(piped.exitStatus, 0);

    GameInTmux game(Start::WhenReleased, Colours::AsTmuxHasThem, Wiring::ScreenToFile);
    game.tmux().type(keys);
    game.release();
    ASSERT_TRUE(game.waitForEnd(60s));
    EXPECT_EQ(game.exitStatus(), 0);
    EXPECT_GT(keys.size(), 3000u);
    EXPECT_TRUE(game.screens() == piped.output) << "the records differ";
}

// Keys pressed during the closing sequence are not read by it: they are
// still waiting when the game has gone.
TEST(EndToEndClosingSequence, KeysPressedMeanwhileStayUnread) {
    GameInTmux game;
    const Tmux& tmux = game.tmux();
    ASSERT_TRUE(playToHome(tmux));
    for (const char* key : {"1", "2", "2", "5", "1", "2", "1", "1", "x", "1", "1", "2"}) tmux.press({key});
    ASSERT_TRUE(tmux.waitForRow(7, "  1.Annat Mona Lisan."));
    tmux.press({"1"});
    ASSERT_TRUE(tmux.waitForRow(8, theEndRow));
    tmux.type("kept");
    ASSERT_TRUE(game.waitForEnd());
    EXPECT_EQ(game.exitStatus(), 0);
    EXPECT_EQ(game.settingsAfter(), game.settingsBefore());
    EXPECT_EQ(game.leftover(), "kept");
}

}  // namespace
}  // namespace zuba::e2e
