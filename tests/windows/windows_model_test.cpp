#include <gtest/gtest.h>

#include <algorithm>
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
using testing::Timeline;
using testing::typed;
using testing::typeIn;
using testing::WalkEnd;
using testing::WindowsModel;

using Host = WindowsModel::Host;

// The consoles that the game meets, each as cmd opens its window.
struct Machine {
    const char* name;
    WindowsModel::Setup setup;
    bool drawsByVt;
};
const std::vector<Machine>& machines() {
    static const std::vector<Machine> all = {
        {"Windows 10 1511, no alternate screen", {.build = 10586, .window = testing::cmdWindow}, false},
        {"Windows 10 1607, sixteen colours", {.build = 14393, .window = testing::cmdWindow}, true},
        {"Windows 10 1803", {.build = 17134, .window = testing::cmdWindow}, true},
        {"Windows 10 1809 before its update 2746",
         {.build = 17763, .revision = 2745, .window = testing::cmdWindow},
         false},
        {"Windows 10 1809 from its update 2746",
         {.build = 17763, .revision = 2746, .window = testing::cmdWindow},
         true},
        {"Windows 10 22H2", {.build = 19045, .window = testing::cmdWindow}, true},
        {"Windows 11", {.build = 22631, .window = testing::cmdWindow}, true},
        {"Windows Terminal on Windows 10", {.host = Host::TerminalBehindConpty, .window = testing::cmdWindow}, true},
        {"Windows Terminal on Windows 11",
         {.host = Host::TerminalBehindConpty, .build = 22631, .window = testing::cmdWindow},
         true},
    };
    return all;
}

// The first moment from `fromMillis` on at which the window's first row
// shows the notice (or, where `notice` is false, no longer does).
std::optional<Micros> firstRowTurns(const WindowsModel& model, std::int64_t fromMillis, bool notice) {
    for (const WindowsModel::Change& change : model.firstRowChanges())
        if (change.at >= fromMillis * 1000 && change.firstRow.starts_with(u"The game needs") == notice)
            return change.at;
    return std::nullopt;
}

int wakesBetween(const WindowsModel& model, std::int64_t fromMillis, std::int64_t toMillis) {
    return static_cast<int>(std::count_if(model.wakes().begin(), model.wakes().end(),
                                          [&](Micros at) { return at >= fromMillis * 1000 && at < toMillis * 1000; }));
}

// Where the last picture's `line` stands after the game: once, below what
// the player had before it.
void expectOnceBelow(const WindowsModel& model, std::u16string_view line, std::size_t rowsBefore) {
    EXPECT_EQ(model.rowsHolding(line), 1);
    int row = 0;
    while (row < model.cursorHistoryRow() && model.historyText(row).find(line) == std::u16string::npos) ++row;
    EXPECT_GE(row, static_cast<int>(rowsBefore)) << "below the player's rows";
}

// The player's console after the game is as it was before, whatever the
// window went through meanwhile: its scrollback and the screen above the
// prompt, byte for byte; the game's last picture once below them; the
// cursor's shape and size, the modes, colours and title. A window made
// smaller than the game at a menu, with nothing blinking, shows the notice
// at once where the console sends the record of a new size, and at the next
// look, a quarter of a second at most, where it cannot; and nothing else
// wakes the game meanwhile.
TEST(WindowsModel, AWalkWithTheWindowResizedLeavesThePlayersConsoleAsItWas) {
    for (const Machine& machine : machines()) {
        for (const WalkEnd end : {WalkEnd::Farewell, WalkEnd::Break}) {
            SCOPED_TRACE(std::string(machine.name) + (end == WalkEnd::Farewell ? ", ended by e" : ", by a break"));
            const Timeline walk = testing::resizingWalk(end);
            GameOnModel on(machine.setup);
            on.model.printBefore(40);
            const std::vector<WindowsModel::RowCells> before = on.model.history();
            const WindowsModel::State stateBefore = on.model.state();
            on.start();
            on.happen(walk);
            on.play();
            EXPECT_EQ(on.model.unknown(), "");
            EXPECT_FALSE(on.model.leftInput()) << "the walk came to its end";
            EXPECT_EQ(on.model.rowsMoved(before), 0);
            expectOnceBelow(on.model, end == WalkEnd::Farewell ? u"SOLOOOOOONGGG" : u"*Break*", before.size());
            EXPECT_EQ(on.model.rowsHolding(u"You are at home."), 0) << "nothing else of the game stays";
            EXPECT_EQ(on.model.state(), stateBefore);

            const std::optional<Micros> shown = firstRowTurns(on.model, walk.shrunkAtMillis, true);
            const std::optional<Micros> gone = firstRowTurns(on.model, walk.grownAtMillis, false);
            ASSERT_TRUE(shown && gone);
            EXPECT_LE(*shown - walk.shrunkAtMillis * 1000, 250'000) << "the notice shows within a look";
            EXPECT_LE(*gone - walk.grownAtMillis * 1000, 250'000) << "and goes within a look";
            const int sizes = static_cast<int>(walk.sizes.size());
            const int wakes = wakesBetween(on.model, walk.resizedFromMillis, walk.keys.back().atMillis);
            const bool looks = !machine.drawsByVt;
            const int resizedMillis = static_cast<int>(walk.grownAtMillis + 1000 - walk.resizedFromMillis);
            EXPECT_LE(wakes - static_cast<int>(walk.keys.size()), looks ? resizedMillis / 250 + sizes + 1 : sizes)
                << "a wake for each key and each new size, and one a look where the console sends no record";

            if (!machine.drawsByVt || end != WalkEnd::Farewell) continue;
            const double keys = static_cast<double>(walk.keys.size());
            const double windowsBytesPerKey = static_cast<double>(on.model.vtBytes()) / keys;
            const double terminalBytesPerKey =
                static_cast<double>(testing::terminalBytesFor(walk, testing::cmdWindow, on.host->vtFeatures())) / keys;
            EXPECT_NEAR(windowsBytesPerKey, terminalBytesPerKey, terminalBytesPerKey / 10)
                << "bytes per key, the console's and the terminal renderer's";
        }
    }
}

// The console of Windows 10 and 11 interprets the game's VT: one picture,
// drawn by difference on the alternate screen, with no ED 2 at all; the
// shell's text stays, the last picture printed once below it.
TEST(WindowsModel, AWalkOfTwoHundredKeysDrawsOnePictureByDifference) {
    GameOnModel on;
    on.model.printBefore(12);
    const std::vector<WindowsModel::RowCells> before = on.model.history();
    on.start();
    const std::vector<Press> keys = testing::walk();
    ASSERT_GE(keys.size(), 190U);
    on.press(keys, 0);
    on.play();
    EXPECT_EQ(on.model.unknown(), "");
    EXPECT_FALSE(on.model.leftInput()) << "the walk came to its end";
    EXPECT_EQ(on.model.rowsMoved(before), 0);
    expectOnceBelow(on.model, u"SOLOOOOOONGGG", before.size());
    EXPECT_EQ(on.model.eraseAlls(), 0) << "no ED 2: the alternate screen keeps no scrollback";
    const double windowsBytesPerKey = static_cast<double>(on.model.vtBytes()) / static_cast<double>(keys.size());
    const double terminalBytesPerKey =
        static_cast<double>(testing::terminalBytesFor(keys)) / static_cast<double>(keys.size());
    EXPECT_NEAR(windowsBytesPerKey, terminalBytesPerKey, terminalBytesPerKey / 10)
        << "bytes per key, the console's and the terminal renderer's";
    RecordProperty("console_bytes_per_key", std::to_string(windowsBytesPerKey));
    RecordProperty("terminal_bytes_per_key", std::to_string(terminalBytesPerKey));
}

// A blinking screen is drawn again at each turn of the blink: only its
// blinking cells, never the whole screen, and nothing reaches the player's console.
TEST(WindowsModel, AHundredTurnsOfTheBlinkDrawTheBlinkingCellsAlone) {
    for (const Machine& machine : machines()) {
        if (!machine.drawsByVt) continue;
        SCOPED_TRACE(machine.name);
        GameOnModel on(machine.setup);
        on.model.printBefore(3);
        const std::vector<WindowsModel::RowCells> before = on.model.history();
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
        EXPECT_EQ(on.model.eraseAlls(), 0);
        EXPECT_EQ(on.model.wholeWindowErases(), 1);
        EXPECT_EQ(on.model.rowsMoved(before), 0);
        const double bytesPerTurn = static_cast<double>(on.model.vtBytes() - firstFrame) / turns;
        EXPECT_LT(bytesPerTurn, 40) << "a turn writes its six cells, or blanks them";
        RecordProperty("bytes_per_blink_turn", std::to_string(bytesPerTurn));
    }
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
    EXPECT_EQ(on.model.eraseAlls(), 0) << "and no ED 2 at all";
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

// A console sends a new size only where its screen buffer changes size: a
// window that only gets shorter within the buffer tells nothing, and is
// seen at the next look, while the game waits at a menu with nothing
// blinking; it wakes four times a second for that and no more.
TEST(WindowsModel, AWindowThatShrinksWithinItsBufferIsSeenAtTheNextLook) {
    GameOnModel on({.build = 10586});
    on.start();
    on.game->printLine("     You are at home.");
    constexpr std::int64_t shrunkAt = 1000;
    on.model.resizeWindow({20, screenColumns}, shrunkAt);
    on.model.press(typed('1').record, 5000);
    on.model.closeWindow(5001);
    EXPECT_THROW(
        {
            for (;;) on.game->pollKey();
        },
        RunEnded);
    const std::optional<Micros> shown = firstRowTurns(on.model, shrunkAt, true);
    ASSERT_TRUE(shown) << "the notice showed before the next key";
    EXPECT_LE(*shown - shrunkAt * 1000, 250'000);
    EXPECT_LE(wakesBetween(on.model, 0, 5000), 5000 / 250 + 1) << "a wake a look, and nothing else";
}

// The window of a game at a key's wait made `during` and as large again as
// cmd opens it, then the run ended on another picture: nothing of the
// `picture` shown meanwhile stays in the player's console, which is as it
// was but for the last picture below it.
void resizeThenEnd(GameOnModel& on, TerminalSize during, const std::vector<WindowsModel::RowCells>& before,
                   std::u16string_view picture) {
    on.model.resizeWindow(during, 100);
    on.model.resizeWindow(testing::cmdWindow, 200);
    on.model.press(typed('1').record, 300);
    EXPECT_EQ(awaitKey(*on.game), "1");
    on.game->clearScreen();
    on.game->printLine("     Goodbye.");
    on.endTheRun();
    EXPECT_EQ(on.model.rowsMoved(before), 0);
    EXPECT_EQ(on.model.rowsHolding(picture), 0);
    expectOnceBelow(on.model, u"Goodbye.", before.size());
}

// With "wrap text output on resize", a narrower window reflows the
// console's own buffer: rows too long for it go on in the next ones and push
// what stands above the cursor out of the window, for good. Drawn on the
// alternate screen, no row of the game's is there to split.
TEST(WindowsModel, ANarrowerWindowSplitsNothingOfTheGameIntoTheScrollback) {
    GameOnModel on({.window = testing::cmdWindow});
    on.model.printBefore(10);
    const std::vector<WindowsModel::RowCells> before = on.model.history();
    on.start();
    const std::string longRow =
        "     Soitit vahingossa poliisin numeroon ja j"
        "\x84"
        "it kiinni!";
    for (int row = 1; row <= 10; ++row) {
        on.game->locate(row, 1);
        on.game->printLine(longRow);
    }
    on.game->locate(20, 1);
    resizeThenEnd(on, {30, 40}, before, u"Soitit vahingossa");
}

// The alternate screen is the window's size and keeps no scrollback: the
// game draws there from build 14393, in Windows Terminal too, and sends no
// ED 2; the console's own screen holds nothing of the game until the last
// picture is printed there at the end.
TEST(WindowsModel, TheGameDrawsOnTheAlternateScreenFromBuild14393) {
    for (const Machine& machine : machines()) {
        SCOPED_TRACE(machine.name);
        GameOnModel on(machine.setup);
        on.model.printBefore(10);
        on.start();
        on.game->printLine("     You are at home.");
        on.model.press(typed('1').record, 10);
        EXPECT_EQ(awaitKey(*on.game), "1");
        EXPECT_EQ(on.model.alternateShows(), machine.drawsByVt);
        EXPECT_EQ(on.model.eraseAlls(), 0);
        on.endTheRun();
        EXPECT_FALSE(on.model.alternateShows());
        EXPECT_EQ(on.model.rowsHolding(u"You are at home."), 1) << "the last picture, once";
    }
}

// The cursor after the game is the player's: DECSCUSR only from build
// 17763; where its 0 is a blinking block (Windows 10), none at the end and
// the console's own cursor back by its size; where 0 is the user's own
// cursor (Windows 11, Windows Terminal), 0.
TEST(WindowsModel, TheCursorAfterTheGameIsThePlayers) {
    for (const Machine& machine : machines()) {
        SCOPED_TRACE(machine.name);
        GameOnModel on(machine.setup);
        const WindowsModel::State before = on.model.state();
        on.start();
        std::vector<Press> keys = {typed('x')};
        typeIn(keys, "Pek");
        keys.push_back(testing::insert);
        typeIn(keys, "ka");
        keys.push_back(testing::ctrlBreak);
        on.press(keys, 0);
        on.model.press(typed('x').record, 5000);
        on.play();
        EXPECT_EQ(on.model.unknown(), "");
        EXPECT_EQ(on.model.state().cursorShape, before.cursorShape);
        EXPECT_EQ(on.model.state().cursor, before.cursor);
    }
}

// On builds 17134 and 17763, what is written to a screen buffer that does
// not show lands on the one that does where that one has VT on: the probe
// that wine needs would move the player's cursor there. On Windows the
// console's own answer to the VT mode counts.
TEST(WindowsModel, TheVtModeIsTakenAtTheConsolesWordOutsideWine) {
    GameOnModel on({.build = 17134, .window = testing::cmdWindow, .vtOnBefore = true});
    on.model.printBefore(5);
    const std::vector<WindowsModel::RowCells> before = on.model.history();
    const int cursorRow = on.model.cursorHistoryRow();
    on.start();
    on.model.press(typed('1').record, 10);
    EXPECT_EQ(awaitKey(*on.game), "1");
    EXPECT_TRUE(on.model.alternateShows()) << "drawn by VT";
    EXPECT_EQ(on.model.rowsMoved(before), 0);
    EXPECT_EQ(on.model.cursorHistoryRow(), cursorRow);
    on.endTheRun();
    EXPECT_EQ(on.model.unknown(), "");
}

// Build 17763 writes the alternate screen's output to the main buffer
// before its update 2746: where the update cannot be told, the game draws
// on a screen buffer of its own.
TEST(WindowsModel, Build17763DrawsOnTheAlternateScreenFromItsUpdate2746) {
    struct Case {
        std::optional<std::uint32_t> revision;
        bool alternate;
    };
    for (const Case c : {Case{std::nullopt, false}, Case{2745, false}, Case{2746, true}}) {
        SCOPED_TRACE(c.revision ? std::to_string(*c.revision) : "no revision");
        GameOnModel on({.build = 17763, .revision = c.revision, .window = testing::cmdWindow});
        on.model.printBefore(5);
        const std::vector<WindowsModel::RowCells> before = on.model.history();
        on.start();
        on.model.press(typed('1').record, 10);
        EXPECT_EQ(awaitKey(*on.game), "1");
        EXPECT_EQ(on.model.alternateShows(), c.alternate);
        EXPECT_EQ(on.model.activeScreen() == WindowsModel::output, c.alternate);
        on.endTheRun();
        EXPECT_EQ(on.model.rowsMoved(before), 0);
    }
}

// Before build 15063 the game sets the console's colour table to the PC's
// colours, and restores it alone: the window stays where the run left it,
// on the last picture.
TEST(WindowsModel, BeforeBuild15063TheWindowStaysOnTheLastPicture) {
    GameOnModel on({.build = 14393, .window = testing::cmdWindow});
    on.model.printBefore(40);
    on.start();
    std::vector<Press> keys = {typed('x')};
    nameEntry(keys);
    keys.insert(keys.end(), {typed('2'), typed('x'), typed('e')});
    on.press(keys, 0);
    on.play();
    const int cursor = on.model.cursorHistoryRow();
    EXPECT_LE(on.model.rowsAboveWindow(), cursor);
    EXPECT_LT(cursor, on.model.rowsAboveWindow() + testing::cmdWindow.rows) << "the window shows the cursor";
    EXPECT_EQ(on.model.state().colourTable, WindowsModel::consoleColours);
}

// Windows Terminal keeps the scrollback itself and moves the rows above the
// cursor into it when its window gets shorter: nothing of the game's
// pictures goes there, as the game draws on the alternate screen.
TEST(WindowsModel, AShorterWindowInWindowsTerminalMovesNothingOfTheGameIntoItsScrollback) {
    GameOnModel on({.host = Host::TerminalBehindConpty, .build = 22631, .window = testing::cmdWindow});
    on.model.printBefore(40);
    const std::vector<WindowsModel::RowCells> before = on.model.history();
    on.start();
    on.game->locate(5, 1);
    on.game->printLine("     You are at home.");
    on.game->locate(20, 1);
    on.game->printLine("     Mit\x84 teet ? ");
    resizeThenEnd(on, {12, 120}, before, u"You are at home.");
}

// The console of Windows 10 before build 15063 interprets VT but not 24-bit
// colour: the game draws in SGR's sixteen, which show the console's colour
// table, set to the PC's colours for the run and restored at the end.
// Before build 14393 it draws by cells, in a colour table of its own.
TEST(WindowsModel, ColoursByTheBuildOfWindows) {
    enum class Colours : std::uint8_t { Cells, Sixteen, Direct };
    struct Case {
        std::uint32_t build;
        Colours colours;
    };
    for (const Case c : {Case{10586, Colours::Cells}, Case{14393, Colours::Sixteen}, Case{15063, Colours::Direct},
                         Case{22631, Colours::Direct}}) {
        SCOPED_TRACE("build " + std::to_string(c.build));
        GameOnModel on({.build = c.build});
        const WindowsModel::State before = on.model.state();
        on.start();
        on.game->setColor(colour::yellow);
        on.game->printLine("keltainen");
        on.model.press(typed('1').record, 10);
        EXPECT_EQ(on.game->pollKey(), "1");
        EXPECT_EQ(on.model.unknown(), "");
        EXPECT_EQ(on.model.directColours() > 0, c.colours == Colours::Direct);
        EXPECT_EQ(on.model.basicColours() > 0, c.colours == Colours::Sixteen);
        EXPECT_EQ(on.model.windowCell(1, 1).attributes & 15, colour::yellow);
        const std::uint32_t yellow = on.model.shownColourTable()[colour::yellow];
        EXPECT_EQ(yellow == 0x55FFFF, c.colours != Colours::Direct)
            << "the table holds the PC's yellow, FFFF55, for the run";
        on.endTheRun();
        EXPECT_EQ(on.model.state(), before);
    }
}

// Every value that the game changes it read first, and restores as it
// read it; where a read failed, it changes that value not at all.
TEST(WindowsModel, TheConsoleIsGivenBackAsItWasAlsoWhenAReadFailed) {
    const Machine machines[] = {
        {"Windows 10 22H2", {}, true},
        {"Windows 11", {.build = 22631}, true},
        {"Windows 10 before 24-bit colour", {.build = 14393}, true},
        {"Windows Terminal", {.host = Host::TerminalBehindConpty}, true},
        {"a console without VT, drawn by cells", {.vt = WindowsModel::Vt::Refused}, false},
        {"a console without VT of its own window", {.vt = WindowsModel::Vt::Refused, .programs = 1}, false},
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
            EXPECT_TRUE(on.model.restored());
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
        GameOnModel on({.vt = mirrors ? WindowsModel::Vt::TakenAsText : WindowsModel::Vt::Refused,
                        .wine = mirrors,
                        .drawsOwnScreensInItsOwn = mirrors});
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
