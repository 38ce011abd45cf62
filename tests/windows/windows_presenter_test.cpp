#include "windows/windows_presenter.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/game.hpp"
#include "app/windows_front_end.hpp"
#include "console/console.hpp"
#include "console/text_mode.hpp"
#include "tests/support/fake_terminal.hpp"
#include "tests/support/fake_windows.hpp"
#include "tests/support/printers.hpp"
#include "tests/support/vt_replay.hpp"
#include "windows/cell_painter.hpp"

namespace zuba {
namespace {

using testing::FakeWindows;
using testing::pressedKey;
using testing::typed;

// The game's console on a fake Windows console, chosen as the program's
// entry chooses it.
struct WindowsOn {
    FakeWindows windows;
    testing::FakeTerminal pipe{testing::FakeTerminal::Keys::FromPipe, TerminalIo::ScreenKind::Record};
    std::unique_ptr<Presenter> presenter;
    std::unique_ptr<Console> console;

    explicit WindowsOn(WindowsIo::Drawing drawing = WindowsIo::Drawing::Cells,
                       FakeWindows::Keys keys = FakeWindows::Keys::FromKeyboard,
                       FakeWindows::Window window = FakeWindows::Window::Shared)
        : windows(drawing, keys, window) {
        presenter = presenterFor(windows, pipe, pipe);
        console = std::make_unique<Console>(*presenter, gameConsole);
    }
    explicit WindowsOn(FakeWindows::Window window)
        : WindowsOn(WindowsIo::Drawing::Cells, FakeWindows::Keys::FromKeyboard, window) {}
};

// Runs `step` until the run ends, as a scene's operation would end it.
template <typename Step>
bool runEnds(Step step) {
    try {
        step();
    } catch (const RunEnded&) {
        return true;
    }
    return false;
}

std::u16string u16(std::string_view ascii) { return {ascii.begin(), ascii.end()}; }

KeyRecord ctrlC() { return pressedKey('C', controlKey::leftCtrl, 3); }

TEST(WindowsCells, TheFirstFrameWritesEveryRowThenOnlyWhatChanged) {
    WindowsOn on;
    on.console->setColor(1);
    on.console->locate(5, 3);
    on.console->printLine("This is ZUBA");
    on.windows.press(typed(u'x'));
    on.windows.press(typed(u'y'), 10);
    EXPECT_EQ(on.console->pollKey(), "x");
    EXPECT_EQ(on.windows.writes().size(), 25U) << "the console's picture was unknown";
    EXPECT_EQ(on.windows.rowText(5), u16("  This is ZUBA"));
    EXPECT_EQ(on.windows.cell(5, 3).attributes, 1) << "the PC's blue, colour 1, on black";
    EXPECT_EQ(on.windows.cell(1, 1), (WindowsCell{u' ', 7}));

    on.windows.forgetWrites();
    on.console->setColor(14);
    on.console->locate(5, 11);
    on.console->printLine("ZUBBA");
    EXPECT_EQ(on.console->pollKey(), "y");
    ASSERT_EQ(on.windows.writes().size(), 1U);
    EXPECT_EQ(on.windows.writes()[0].row, 5);
    EXPECT_EQ(on.windows.writes()[0].column, 11);
    EXPECT_EQ(on.windows.writes()[0].count, 5U) << "ZUBA became ZUBBA: columns 11 to 15 differ";
    EXPECT_EQ(on.windows.cell(5, 14).attributes, 14);

    on.windows.forgetWrites();
    on.windows.press(typed(u'z'), 20);
    EXPECT_EQ(on.console->pollKey(), "z");
    EXPECT_TRUE(on.windows.writes().empty()) << "an unchanged screen writes nothing";
}

TEST(WindowsCells, TheCodePage437GlyphsAreWrittenAsUnicode) {
    WindowsOn on;
    on.console->printLine("\x84\xc9\xcd\x01");
    on.windows.press(typed(u'x'));
    on.console->pollKey();
    EXPECT_EQ(on.windows.rowText(1), u"\u00e4\u2554\u2550\u263a");
}

TEST(WindowsCells, TheCursorIsAnUnderlineOrHalfTheCellAndHiddenAtAMenu) {
    WindowsOn on;
    on.windows.press(typed(u'x'));
    on.console->pollKey();
    EXPECT_FALSE(on.windows.cursor().visible);

    on.console->locate(3, 1);
    on.windows.press(typed(u'a'), 10);
    on.windows.press(pressedKey(virtualKey::insert, controlKey::enhanced), 20);
    on.windows.press(typed(u'\r', virtualKey::enter), 30);
    bool sawUnderline = false, sawHalf = false;
    // The cursor as it stands at each key the line waits for.
    struct Watch final : KeySource {
        FakeWindows& windows;
        WindowsKeys keys{windows};
        bool& underline;
        bool& half;
        Watch(FakeWindows& w, bool& u, bool& h) : windows(w), underline(u), half(h) {}
        Wake await(KeyQueue& queue, std::optional<Micros> wakeBy) override {
            const WindowsCursor c = windows.cursor();
            if (c.visible && c.size == underlineCursorSize) underline = c.row == 3 && c.column >= 8;
            if (c.visible && c.size == halfCellCursorSize) half = true;
            return keys.await(queue, wakeBy);
        }
        void discardWaiting() override { keys.discardWaiting(); }
    };
    const std::unique_ptr<Presenter> watched =
        windowsPresenter(on.windows, std::make_unique<Watch>(on.windows, sawUnderline, sawHalf));
    Console console(*watched, gameConsole);
    console.locate(3, 1);
    EXPECT_EQ(console.inputLine("name : "), "a");
    EXPECT_TRUE(sawUnderline) << "overwrite mode: an underline after the prompt";
    EXPECT_TRUE(sawHalf) << "insert mode: the lower half of the cell";
}

TEST(WindowsCells, BlinkingTextBlinksAtThePcsRateOnlyWhileItShows) {
    WindowsOn on;
    on.console->setColor(16 + 2);
    on.console->printLine("blink");
    on.windows.press(typed(u'x'), 300);
    EXPECT_TRUE(on.console->pollKey().empty()) << "the blink's turn at 229 ms";
    EXPECT_EQ(on.windows.rowText(1), u"") << "the second, hidden half of the blink shows";
    EXPECT_EQ(on.console->pollKey(), "x");
    EXPECT_EQ(on.windows.cell(1, 1).attributes, 2);
    EXPECT_EQ(on.windows.reads(), 2) << "woken once, at 229 ms, then by the key";

    on.console->clearScreen();
    on.windows.press(typed(u'y'), 10'000);
    const int readsBefore = on.windows.reads();
    EXPECT_EQ(on.console->pollKey(), "y");
    EXPECT_EQ(on.windows.rowText(1), u"");
    EXPECT_EQ(on.windows.reads() - readsBefore, 1) << "no blinking cell: no wake-up before the key";
}

TEST(WindowsCells, BlinkingTextShowsAtTheEnd) {
    WindowsOn on;
    on.console->setColor(16 + 4);
    on.console->printLine("red");
    on.windows.press(typed(u'x'), 300);
    on.console->pollKey();
    EXPECT_TRUE(runEnds([&] { on.console->endProgram(); }));
    EXPECT_EQ(on.windows.rowText(1), u"red");
    EXPECT_TRUE(on.windows.restored());
}

TEST(WindowsCells, ARefusedKeyInATypedLineBeeps) {
    WindowsOn on;
    on.windows.press(typed(u'\u20ac'));  // the euro: code page 437 lacks it
    on.windows.press(typed(u'\r', virtualKey::enter), 10);
    EXPECT_EQ(on.console->inputLine("? "), "");
    EXPECT_EQ(on.windows.beeps(), 1) << "with the frame shown while the line waits for Enter";
}

TEST(WindowsVt, DrawsThePcsExactColoursAndAsksTheConsoleNothing) {
    WindowsOn on(WindowsIo::Drawing::Vt);
    on.console->setColor(1);
    on.console->locate(5, 3);
    on.console->printLine("This is ZUBA");
    on.windows.press(typed(u'x'));
    on.console->pollKey();
    const std::string& bytes = on.windows.vt();
    EXPECT_NE(bytes.find("\x1b[38;2;0;0;170m"), std::string::npos) << testing::visibleBytes(bytes);
    for (const std::string_view query : {"\x1b[c", "\x1b[?u", "\x1bP$q"})
        EXPECT_EQ(bytes.find(query), std::string::npos) << "a query: " << testing::visibleBytes(query);
    EXPECT_TRUE(on.windows.writes().empty()) << "no cells are written where VT draws";

    testing::VtReplay replay;
    replay.feed(bytes);
    EXPECT_TRUE(replay.unknown.empty()) << replay.unknown;
    for (int c = 1; c <= screenColumns; ++c) {
        EXPECT_EQ(replay.at(5, c).character, on.console->screen().at(5, c).character) << "column " << c;
        if (on.console->screen().at(5, c).character != ' ') {
            EXPECT_EQ(replay.at(5, c).colour, 1);
        }
    }
    EXPECT_FALSE(on.windows.emergencyRestore().empty()) << "the modes can be undone from the first frame on";
}

TEST(WindowsVt, BlinkingTextIsBlinkedByTheGameAndTheEndGivesTheModesBack) {
    WindowsOn on(WindowsIo::Drawing::Vt);
    on.console->setColor(16 + 2);
    on.console->printLine("blink");
    on.windows.press(typed(u'x'), 300);
    on.console->pollKey();
    EXPECT_EQ(on.windows.vt().find("\x1b[5m"), std::string::npos) << "SGR 5 is never sent";
    testing::VtReplay replay;
    replay.feed(on.windows.vt());
    EXPECT_EQ(replay.at(1, 1).character, ' ') << "the hidden half at 300 ms";

    EXPECT_TRUE(runEnds([&] { on.console->endProgram(); }));
    replay.feed(on.windows.vt());
    EXPECT_TRUE(replay.cursorVisible);
    EXPECT_TRUE(replay.autowrap);
    EXPECT_TRUE(on.windows.restored());
}

TEST(WindowsClose, ClosingTheWindowEndsAWaitAsAStopDoesAndGivesTheConsoleBack) {
    WindowsOn on(FakeWindows::Window::Own);
    on.windows.closeWindow(1000);
    on.windows.press(typed(u'x'), 2000);
    EXPECT_TRUE(runEnds([&] { on.console->pollKey(); }));
    EXPECT_TRUE(on.windows.restored());
    EXPECT_TRUE(on.windows.inputLeft()) << "a closing window waits for no key";
}

TEST(WindowsClose, ClosingTheWindowEndsAPauseToo) {
    WindowsOn on;
    on.windows.closeWindow(50);
    EXPECT_TRUE(runEnds([&] { on.console->pause(100'000); }));
    EXPECT_TRUE(on.windows.restored());
    EXPECT_EQ(on.windows.sleptMicroseconds(), 50'000);
}

TEST(WindowsOwnWindow, TheLastScreenStaysUntilAKeyIsPressed) {
    WindowsOn on(FakeWindows::Window::Own);
    on.windows.press(typed(u'a'));  // pressed before the end: it does not close the window
    on.windows.press(typed(u'b'), 5000);
    on.windows.press(typed(u'c'), 6000);
    on.console->printLine("farewell");
    on.console->pause(1);
    EXPECT_TRUE(runEnds([&] { on.console->endProgram(); }));
    EXPECT_TRUE(on.windows.restored());
    EXPECT_EQ(on.windows.now(), 5'000'000) << "the window waited for b";
    EXPECT_TRUE(on.windows.inputLeft()) << "c was not read";
}

TEST(WindowsOwnWindow, AScreenDrawnAfterTheLastKeyIsShownUntilTheNextOne) {
    WindowsOn on(FakeWindows::Window::Own);
    on.windows.press(typed(u'e'));
    on.windows.press(typed(u'x'), 5000);
    EXPECT_EQ(on.console->pollKey(), "e");
    on.console->printLine("SOLOOOOOONGGG");
    EXPECT_TRUE(runEnds([&] { on.console->endProgram(); }));
    EXPECT_EQ(on.windows.now(), 5'000'000) << "the farewell, drawn after e, waited for x";
    EXPECT_FALSE(on.windows.inputLeft());
}

TEST(WindowsOwnWindow, AConsoleOfOthersIsGivenBackAtOnce) {
    WindowsOn on;
    on.windows.press(typed(u'b'), 5000);
    EXPECT_TRUE(runEnds([&] { on.console->endProgram(); }));
    EXPECT_TRUE(on.windows.restored());
    EXPECT_TRUE(on.windows.inputLeft());
}

TEST(WindowsOwnWindow, AfterTheReportsKeyNoOtherIsAwaited) {
    WindowsOn on(FakeWindows::Window::Own);
    on.windows.press(ctrlC());
    on.windows.press(typed(u'x'), 1000);  // the report's key
    on.windows.press(typed(u'y'), 2000);
    EXPECT_TRUE(runEnds([&] { on.console->inputLine("? "); }));
    EXPECT_EQ(on.windows.rowText(2), u"Hit any key to return to system");
    EXPECT_TRUE(on.windows.inputLeft()) << "y was not awaited";
}

TEST(WindowsBreak, CtrlBreakBreaksATypedLineAndIsNoKeyAtAMenu) {
    WindowsOn on;
    on.windows.press(pressedKey(virtualKey::cancel, controlKey::leftCtrl | controlKey::enhanced));
    on.windows.press(typed(u'1'));
    EXPECT_EQ(on.console->pollKey(), "1");
    on.windows.press(typed(u'a'), 10);
    on.windows.press(pressedKey(virtualKey::cancel, controlKey::rightCtrl | controlKey::enhanced), 20);
    on.windows.press(typed(u'x'), 2000);
    EXPECT_TRUE(runEnds([&] { on.console->inputLine("? "); }));
    EXPECT_EQ(on.windows.rowText(1), u"? a*Break*");
}

TEST(WindowsSmall, AConsoleTooSmallShowsTheNoticeAndKeepsTheKeysUntilItGrows) {
    WindowsOn on;
    on.windows.resize({24, 80});
    on.windows.press(typed(u'3'), 100);
    on.windows.press(typed(u'4'), 200);
    on.windows.resize({25, 80}, 1000);
    on.console->printLine("home");
    KeyText key;
    while (key.empty()) key = on.console->pollKey();
    EXPECT_EQ(key, "3") << "the key pressed while the notice showed is the game's";
    EXPECT_EQ(on.windows.now(), 1'000'000) << "taken only once the console had grown";
    EXPECT_EQ(on.console->pollKey(), "4");
    EXPECT_EQ(on.windows.rowText(1), u"home");
}

TEST(WindowsSmall, TheNoticeTellsTheSizeAndWhatIsMissing) {
    EXPECT_EQ(CellPainter::noticeFor({24, 80}),
              "The game needs a console of at least 80 columns and 25 rows.\n"
              "This one has 80 columns and 24 rows: it needs one row more.\nCtrl-C ends the game.");
    EXPECT_EQ(CellPainter::noticeFor({20, 79}),
              "The game needs a console of at least 80 columns and 25 rows.\n"
              "This one has 79 columns and 20 rows: it needs one column and 5 rows more.\nCtrl-C ends the game.");
    WindowsOn on(FakeWindows::Window::Own);
    on.windows.resize({20, 40});
    on.windows.press(typed(u'x'), 10);
    on.windows.press(ctrlC(), 20);
    on.windows.resize({25, 80}, 1000);
    on.windows.press(typed(u'y'), 2000);
    EXPECT_TRUE(runEnds([&] {
        for (;;) on.console->pollKey();
    }));
    EXPECT_EQ(on.windows.rowText(1), u16("The game needs a console of at least 80"));
    EXPECT_EQ(on.windows.rowText(2), u16("columns and 25 rows."));
    EXPECT_EQ(on.windows.rowText(3), u16("This one has 40 columns and 20 rows: it"));
    EXPECT_TRUE(on.windows.restored());
    EXPECT_EQ(on.windows.now(), 20'000) << "Ctrl-C ended the run at once";
    EXPECT_TRUE(on.windows.inputLeft()) << "with no key awaited after it, though the game had its window";
}

TEST(WindowsLarge, ALargerConsoleShowsTheGameAtItsTopLeft) {
    WindowsOn on;
    on.windows.resize({30, 120});
    on.console->printLine("home");
    on.windows.press(typed(u'1'));
    EXPECT_EQ(on.console->pollKey(), "1");
    EXPECT_EQ(on.windows.rowText(1), u"home");
}

TEST(WindowsPipe, KeysFromAPipeAreBytesAndTheirEndEndsTheRun) {
    WindowsOn on(WindowsIo::Drawing::Cells, FakeWindows::Keys::FromPipe);
    on.pipe.type("1\x03");
    on.pipe.endInputAfterScript();
    EXPECT_EQ(on.console->pollKey(), "1");
    EXPECT_EQ(on.console->pollKey(), "\x03");
    EXPECT_TRUE(runEnds([&] { on.console->pollKey(); }));
    EXPECT_TRUE(on.windows.restored());
}

TEST(WindowsKeys, AHeldKeyRepeatsAsOften) {
    WindowsOn on;
    KeyRecord held = typed(u'z');
    held.repeatCount = 3;
    on.windows.press(held);
    on.windows.press(typed(u'y'), 10);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(on.console->pollKey(), "z");
    EXPECT_EQ(on.console->pollKey(), "y");
}

}  // namespace
}  // namespace zuba
