// The real game in a real terminal emulator: tmux runs the built program in
// a pseudo-terminal, the tests press keys and read the screen back, and a
// shell around the game records what the pane cannot show.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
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

TEST(EndToEndContinuePrompt, OtherKeysAreDroppedAndLowerCaseKStartsAgainAtTheNameEntry) {
    GameInTmux game;
    const Tmux& tmux = game.tmux();
    ASSERT_TRUE(playToContinuePrompt(tmux));
    const Capture prompt = tmux.capture();

    for (std::string_view key : {"K", "E", "Up", "F1", "Enter", "Escape", "n", "5"}) {
        tmux.press({key});
        std::this_thread::sleep_for(settle);
        EXPECT_EQ(tmux.capture(), prompt) << "after " << key;
    }

    tmux.press({"k"});
    ASSERT_TRUE(tmux.waitForRow(3, namePromptRow));
    EXPECT_TRUE(showsInColour(tmux, 3, "your name :", green));
    const Capture nameEntry = tmux.capture();
    for (int row = 1; row <= 25; ++row) {
        if (row == 3) continue;
        EXPECT_EQ(nameEntry.row(row), "") << "row " << row << " of the name entry";
    }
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

    // Longer than the moment in which the game discards keys pressed too
    // early, so the key below is the one that answers the message.
    std::this_thread::sleep_for(1s);
    EXPECT_FALSE(game.ended()) << "the game ended without waiting for a key";

    tmux.press({"x"});
    ASSERT_TRUE(game.waitForEnd());
    EXPECT_EQ(game.exitStatus(), 0);
    const Capture last = tmux.capture();
    EXPECT_EQ(last.row(3), "   your name : abc*Break*");
    EXPECT_EQ(last.row(4), hitAnyKeyRow);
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

// Row 9 of the ending as seen while it types itself out, each change once.
struct ClosingRecord {
    std::vector<std::string> postscriptStates;
    std::optional<std::chrono::milliseconds> length;  // from "THE END." shown to the program gone
};

ClosingRecord watchTheClosing(const GameInTmux& game, std::chrono::milliseconds timeout) {
    ClosingRecord record;
    std::optional<Clock::time_point> endShown;
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        const bool ended = game.ended();
        const auto endedAt = Clock::now();
        const Capture screen = game.tmux().capture();
        if (screen.row(8) == theEndRow) {
            if (!endShown) endShown = Clock::now();
            if (record.postscriptStates.empty() || record.postscriptStates.back() != screen.row(9))
                record.postscriptStates.push_back(screen.row(9));
        }
        if (ended) {
            if (endShown) record.length = std::chrono::duration_cast<std::chrono::milliseconds>(endedAt - *endShown);
            break;
        }
        std::this_thread::sleep_for(Tmux::pollInterval);
    }
    return record;
}

TEST(EndToEndWinningPath, ThePostscriptTypesItselfOutAndTheRunEnds) {
    GameInTmux game;
    const Tmux& tmux = game.tmux();
    ASSERT_TRUE(playToHome(tmux));

    // The one chain of choices that wins, with the any-key screen among them.
    tmux.press({"1", "2", "2", "5", "1", "2", "1", "1", "x", "1", "1", "2", "1"});
    const ClosingRecord closing = watchTheClosing(game, 15s);

    ASSERT_TRUE(game.ended()) << "the game did not end; the pane shows:\n" << tmux.capture().shown();
    ASSERT_TRUE(closing.length) << "\"THE END.\" was never seen";
    int partial = 0;
    for (const std::string& state : closing.postscriptStates) {
        EXPECT_TRUE(state.size() >= 4 && std::string_view(postscriptRow).starts_with(state))
            << "row 9 showed \"" << state << "\"";
        if (state != postscriptRow) ++partial;
    }
    EXPECT_GE(partial, 2) << "row 9 was not seen growing";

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

    // 25 frames of 35000 steps of 2 microseconds each: about 1.75 s.
    std::cout << "closing sequence: " << closing.length->count() << " ms\n";
    ::testing::Test::RecordProperty("closing_sequence_ms", static_cast<int>(closing.length->count()));
    EXPECT_GE(*closing.length, 1500ms);
    EXPECT_LE(*closing.length, 4000ms);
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

TEST_P(EndToEndLineKeys, EditTheTypedLineAsOnThePc) {
    TempDir bells;
    const std::string bellFile = (bells.path() / "bells").string();
    GameInTmux game;
    const Tmux& tmux = game.tmux();
    tmux.recordBellsIn(bellFile);
    ASSERT_TRUE(tmux.waitForRow(5, titleRow));
    tmux.press({"x"});
    ASSERT_TRUE(tmux.waitForRow(3, namePromptRow));
    for (const std::string& step : GetParam().steps) {
        if (step.starts_with('='))
            tmux.type(std::string_view(step).substr(1));
        else
            tmux.press({step});
        // A lone Esc is told from the start of a sequence by the time
        // after it, as a player's next key comes later than 50 ms; and a
        // terminal may ring bells that come together only once.
        std::this_thread::sleep_for(step == "Escape" ? 100ms : 20ms);
    }
    EXPECT_TRUE(tmux.waitForRow(3, GetParam().line));
    std::this_thread::sleep_for(settle);
    EXPECT_EQ(tmux.capture().row(3), GetParam().line);
    const std::string rung = std::filesystem::exists(bellFile) ? readFile(bellFile) : "";
    EXPECT_EQ(std::count(rung.begin(), rung.end(), '\n'), GetParam().bells);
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
    tmux.press({"2"});
    std::this_thread::sleep_for(settle);
    EXPECT_EQ(tmux.capture().row(6), "") << "nothing is chosen blind";
    tmux.resize(100, 30);
    EXPECT_TRUE(tmux.waitForRow(6, prankCallsGameOverRow)) << "the key waited for the game to show";
}

// A terminal that cannot place the cursor gets the plain record of screens,
// with its marks of colour and cursor.
TEST(EndToEndDumbTerminal, GetsThePlainRecord) {
    constexpr std::string_view titleRecordRow = "    {1}This is ZUBA VERSION 1.0";
    constexpr std::string_view namePromptRecordRow = "   {2}your name : {_}";
    GameInTmux game(Start::AtOnce, Colours::Dumb);
    const Tmux& tmux = game.tmux();
    EXPECT_TRUE(tmux.waitUntil("the title as plain text",
                               [&] { return tmux.capture().shown().find(titleRecordRow) != std::string::npos; }));
    EXPECT_EQ(tmux.captureEscaped().find("\x1b[3"), std::string::npos) << "no colours";
    tmux.press({"x"});
    EXPECT_TRUE(tmux.waitUntil("the name prompt as plain text",
                               [&] { return tmux.capture().shown().find(namePromptRecordRow) != std::string::npos; }));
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
    GameInTmux game(Start::AtOnce, Colours::AsTmuxHasThem, Wiring::KeepLeftover);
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
