#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/game.hpp"
#include "console/console.hpp"
#include "engine/scene_runner.hpp"
#include "tests/support/game_on_model.hpp"
#include "tests/support/game_walk.hpp"
#include "tests/support/windows_model.hpp"

namespace zuba {
namespace {

using testing::GameOnModel;
using testing::nameEntry;
using testing::Press;
using testing::typed;
using testing::WindowsModel;

// The console of Windows 10 and 11 interprets the game's VT: one picture,
// drawn by difference, relative to the window, the scrollback below the
// shell's text untouched but for what was on the screen before the game.
TEST(WindowsModel, AWalkOfTwoHundredKeysDrawsOnePictureByDifference) {
    GameOnModel on;
    on.model.printBefore(12);
    on.start();
    const std::vector<Press> keys = testing::walk();
    ASSERT_GE(keys.size(), 190U);
    on.press(keys, 0);
    on.play();
    EXPECT_EQ(on.model.unknown(), "");
    EXPECT_FALSE(on.model.leftInput()) << "the walk came to its end";
    EXPECT_EQ(on.model.windowRow(6).substr(0, 20), u"       SOLOOOOOONGGG");
    EXPECT_LE(on.model.rowsAboveWindow(), 12 + screenRows)
        << "the scrollback grows by what was on the screen before the game, at most a screen";
    EXPECT_EQ(on.model.eraseAlls(), 1) << "ED 2 once, at the start";
    const double consoleBytesPerKey = static_cast<double>(on.model.vtBytes()) / static_cast<double>(keys.size());
    const double terminalBytesPerKey =
        static_cast<double>(testing::terminalBytesFor(keys)) / static_cast<double>(keys.size());
    EXPECT_NEAR(consoleBytesPerKey, terminalBytesPerKey, terminalBytesPerKey / 10)
        << "bytes per key, the console's and the terminal renderer's";
    RecordProperty("console_bytes_per_key", std::to_string(consoleBytesPerKey));
    RecordProperty("terminal_bytes_per_key", std::to_string(terminalBytesPerKey));
    RecordProperty("rows_pushed_to_the_scrollback", on.model.rowsAboveWindow());
}

// A blinking screen is drawn again at each turn of the blink: only its
// blinking cells, never the whole screen, and nothing goes to the scrollback.
TEST(WindowsModel, AHundredTurnsOfTheBlinkDrawTheBlinkingCellsAlone) {
    GameOnModel on;
    on.model.printBefore(3);
    on.start();
    on.game->setColor(blinking(colour::green));
    on.game->locate(5, 1);
    on.game->printLine("Kuva 1");
    constexpr int turns = 100;
    on.model.press(typed('1').record, turns * blinkPhaseMicroseconds / 1000 + 100);
    EXPECT_TRUE(on.game->pollKey().empty()) << "the first turn";
    const std::size_t firstFrame = on.model.vtBytes();
    KeyText key;
    int polls = 1;
    while (key.empty()) {
        key = on.game->pollKey();
        ++polls;
    }
    EXPECT_EQ(key, "1");
    EXPECT_GE(polls, turns);
    EXPECT_EQ(on.model.unknown(), "");
    EXPECT_EQ(on.model.eraseAlls(), 1);
    EXPECT_EQ(on.model.wholeWindowErases(), 1);
    EXPECT_LE(on.model.rowsAboveWindow(), 3 + screenRows);
    const double bytesPerTurn = static_cast<double>(on.model.vtBytes() - firstFrame) / turns;
    EXPECT_LT(bytesPerTurn, 40) << "a turn writes its six cells, or blanks them";
    RecordProperty("bytes_per_blink_turn", std::to_string(bytesPerTurn));
}

// Polls until the key comes, as a menu waits for it.
KeyText awaitKey(Console& game) {
    KeyText key;
    while (key.empty()) key = game.pollKey();
    return key;
}

// A new size of the window is a new picture, drawn once; the window
// scrolled back and forth by the player is none, and nothing is drawn for
// it: what comes next is drawn where the game's picture stands.
TEST(WindowsModel, AResizeRedrawsOnceAndAScrollRedrawsNothing) {
    GameOnModel on;
    on.model.printBefore(40);
    on.start();
    on.game->setColor(colour::lightGreen);
    on.game->locate(5, 1);
    on.game->printLine("     You are at home.");
    on.model.press(typed('a').record, 10);
    EXPECT_EQ(awaitKey(*on.game), "a");
    EXPECT_EQ(on.model.wholeWindowErases(), 1);

    on.model.resizeWindow({30, 100}, 50);
    on.model.press(typed('b').record, 100);
    EXPECT_EQ(awaitKey(*on.game), "b");
    EXPECT_EQ(on.model.wholeWindowErases(), 2) << "one erase for the new size";
    EXPECT_EQ(on.model.eraseAlls(), 1) << "and that one no ED 2";
    EXPECT_EQ(on.model.windowRow(5), u"     You are at home.");

    const std::size_t bytesBefore = on.model.vtBytes();
    on.model.scrollWindow(-30, 150);
    on.model.press(typed('c').record, 200);
    EXPECT_EQ(awaitKey(*on.game), "c");
    EXPECT_EQ(on.model.vtBytes(), bytesBefore) << "the scroll, and a key that changed nothing, drew nothing";

    on.model.scrollWindow(+20, 250);
    on.model.press(typed('d').record, 300);
    EXPECT_EQ(awaitKey(*on.game), "d");
    EXPECT_EQ(on.model.vtBytes(), bytesBefore);
    on.game->printLine("     Mit\x84 teet ? ");
    on.model.press(typed('e').record, 400);
    EXPECT_EQ(awaitKey(*on.game), "e");
    EXPECT_EQ(on.model.wholeWindowErases(), 2);
    EXPECT_EQ(on.model.windowRow(5), u"     You are at home.") << "drawn where the picture stands";
    EXPECT_EQ(on.model.windowRow(6), u"     Mit\u00e4 teet ?");
    EXPECT_EQ(on.model.unknown(), "");
}

// The console of Windows 10 before build 15063 interprets VT but not 24-bit
// colour: the game draws in SGR's sixteen, which show the console's colour
// table, set to the PC's colours for the run and given back at the end.
TEST(WindowsModel, ColoursByTheBuildOfWindows) {
    struct Case {
        std::uint32_t build;
        bool directColour;
    };
    for (const Case c : {Case{10586, false}, Case{14393, false}, Case{15063, true}, Case{22631, true}}) {
        SCOPED_TRACE("build " + std::to_string(c.build));
        GameOnModel on({.build = c.build});
        const WindowsModel::State before = on.model.state();
        on.start();
        on.game->setColor(colour::yellow);
        on.game->printLine("keltainen");
        on.model.press(typed('1').record, 10);
        EXPECT_EQ(on.game->pollKey(), "1");
        EXPECT_EQ(on.model.unknown(), "");
        EXPECT_EQ(on.model.directColours() > 0, c.directColour);
        EXPECT_EQ(on.model.basicColours() > 0, !c.directColour);
        EXPECT_EQ(on.model.windowCell(1, 1).attributes & 15, colour::yellow);
        const std::uint32_t yellow = on.model.state().colourTable[colour::yellow];
        EXPECT_EQ(yellow == 0x55FFFF, !c.directColour) << "the table holds the PC's yellow, FFFF55, for the run";
        on.endTheRun();
        EXPECT_EQ(on.model.state(), before);
    }
}

// Every value that the game changes it read first, and gives back as it
// read it; where a read failed, it changes that value not at all.
TEST(WindowsModel, TheConsoleIsGivenBackAsItWasAlsoWhenAReadFailed) {
    struct Machine {
        const char* name;
        WindowsModel::Setup setup;
    };
    const Machine machines[] = {
        {"Windows 11", {}},
        {"Windows 10 before 24-bit colour", {.build = 14393}},
        {"a console without VT, drawn by cells", {.interpretsVt = false}},
        {"a console without VT of its own window", {.interpretsVt = false, .programs = 1}},
    };
    const std::optional<WindowsModel::Call> failures[] = {std::nullopt,
                                                          WindowsModel::Call::ScreenInfo,
                                                          WindowsModel::Call::CursorInfo,
                                                          WindowsModel::Call::Title,
                                                          WindowsModel::Call::CreateScreen,
                                                          WindowsModel::Call::SetScreenInfo};
    for (const Machine& machine : machines) {
        for (const std::optional<WindowsModel::Call> failure : failures) {
            SCOPED_TRACE(std::string(machine.name) + ", failing call " +
                         (failure ? std::to_string(static_cast<int>(*failure)) : "none"));
            GameOnModel on(machine.setup);
            on.model.printBefore(5);
            if (failure) on.model.fail(*failure);
            const WindowsModel::State before = on.model.state();
            on.start();
            std::vector<Press> keys = {typed('x')};
            nameEntry(keys);
            keys.insert(keys.end(), {typed('2'), typed('x'), typed('e'), typed(' ')});
            on.press(keys, 0);
            on.play();
            EXPECT_EQ(on.model.state(), before);
            EXPECT_TRUE(on.model.givenBack());
        }
    }
}

// Quick edit would make a click hold the game's drawing and swallow the key
// that ends the selection: it is off for the run, and on again after it.
TEST(WindowsModel, QuickEditIsOffForTheRunAndGivenBack) {
    GameOnModel on;
    const std::uint32_t before = on.model.inputModeNow();
    ASSERT_NE(before & modeFlag::quickEdit, 0U);
    on.start();
    const std::uint32_t during = on.model.inputModeNow();
    EXPECT_EQ(during & modeFlag::quickEdit, 0U);
    EXPECT_NE(during & modeFlag::extendedFlags, 0U) << "without which quick edit stays as it was";
    EXPECT_EQ(during & (modeFlag::processedInput | modeFlag::lineInput | modeFlag::echoInput), 0U);
    on.endTheRun();
    EXPECT_EQ(on.model.inputModeNow(), before);
}

// Drawn by cells on a screen of its own, the game's last picture is written
// into the console's own screen at the end: once, below the shell's text;
// and not again where the console shows it there already, as wine's does.
TEST(WindowsModel, TheLastPictureIsLeftInTheConsolesScreenOnce) {
    for (const bool mirrors : {false, true}) {
        SCOPED_TRACE(mirrors ? "a console that draws the game's screen into its own" : "a console of Windows");
        GameOnModel on({.interpretsVt = false, .drawsOwnScreensInItsOwn = mirrors});
        on.model.printBefore(mirrors ? 0 : 5);
        on.start();
        EXPECT_NE(on.model.activeScreen(), WindowsModel::output) << "a screen of the game's own";
        std::vector<Press> keys = {typed('x')};
        nameEntry(keys);
        keys.insert(keys.end(), {typed('2'), typed('x'), typed('e')});
        on.press(keys, 0);
        on.play();
        EXPECT_EQ(on.model.activeScreen(), WindowsModel::output);
        EXPECT_EQ(on.model.rowsHolding(u"SOLOOOOOONGGG"), 1);
        EXPECT_EQ(on.model.rowsHolding(u"C:\\> dir"), mirrors ? 0 : 5) << "the shell's text stays above it";
    }
}

}  // namespace
}  // namespace zuba
