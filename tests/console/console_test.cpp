#include "console/console.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "app/front_end.hpp"
#include "app/game.hpp"
#include "terminal/terminal_env.hpp"
#include "tests/support/fake_terminal.hpp"
#include "tests/support/printers.hpp"
#include "tests/support/screen_text.hpp"
#include "tests/support/vt_replay.hpp"

namespace zuba {
namespace {

using testing::FakeTerminal;

using testing::rowText;

// A console on a fake terminal, with keys either from a terminal (decoded
// escape sequences) or from a pipe (one byte a key).
struct ConsoleOn {
    FakeTerminal terminal;
    std::unique_ptr<Presenter> presenter;
    Console console;
    explicit ConsoleOn(FakeTerminal::Keys keys = FakeTerminal::Keys::FromTerminal,
                       TerminalIo::ScreenKind screen = TerminalIo::ScreenKind::Terminal,
                       const TerminalFeatures& features = {})
        : terminal(keys, screen), presenter(presenterFor(terminal, features)), console(*presenter, gameConsole) {}
    explicit ConsoleOn(const TerminalFeatures& features)
        : ConsoleOn(FakeTerminal::Keys::FromTerminal, TerminalIo::ScreenKind::Terminal, features) {}
};

constexpr auto fromPipe = FakeTerminal::Keys::FromPipe;
constexpr auto toFile = TerminalIo::ScreenKind::Record;

// Ends the run as a scene does; endProgram comes back only by RunEnded.
void endTheRun(Console& console) {
    try {
        console.endProgram();
    } catch (const RunEnded&) {
        return;
    }
}

TEST(PollKey, GivesTheEmptyTextWhenNoKeyWaits) {
    ConsoleOn on;
    EXPECT_TRUE(on.console.pollKey().empty());
}

struct KeyCase {
    const char* name;
    std::string bytes;
    std::string text;

    friend void PrintTo(const KeyCase& c, std::ostream* out) {
        *out << c.name << ": " << testing::visibleBytes(c.bytes) << " gives " << testing::visibleBytes(c.text);
    }
};

class PollKeyTexts : public ::testing::TestWithParam<KeyCase> {};

TEST_P(PollKeyTexts, AsThePcGivesThem) {
    ConsoleOn on;
    on.terminal.type(GetParam().bytes);
    EXPECT_EQ(on.console.pollKey().view(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Keys, PollKeyTexts,
                         ::testing::Values(KeyCase{"letter_as_typed", "K", "K"},
                                           KeyCase{"f1", "\x1bOP", std::string("\0\x3b", 2)},
                                           KeyCase{"up", "\x1b[A", std::string("\0\x48", 2)},
                                           KeyCase{"enter", "\r", "\r"}, KeyCase{"ctrl_c_is_a_key", "\x03", "\x03"},
                                           KeyCase{"backspace_127", "\x7f", "\x08"},
                                           KeyCase{"a_umlaut_in_code_page_437", "\xc3\xa4", "\x84"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PollKey, TakesKeysInTheOrderPressedAndDropsCtrlBreak) {
    ConsoleOn on;
    on.terminal.type("1");
    on.terminal.type("\x1b[57362;5u");  // Ctrl+Pause in the kitty protocol: Ctrl-Break
    on.terminal.type("2");
    EXPECT_EQ(on.console.pollKey(), "1");
    EXPECT_EQ(on.console.pollKey(), "2");
    EXPECT_TRUE(on.console.pollKey().empty());
}

TEST(PollKey, EscAloneArrivesOnceItsWaitIsOver) {
    ConsoleOn on;
    on.terminal.type("\x1b");
    EXPECT_TRUE(on.console.pollKey().empty());
    EXPECT_EQ(on.console.pollKey(), "\x1b");
}

TEST(PollKey, KeysPressedDuringAPauseWaitForTheNextPoll) {
    ConsoleOn on;
    on.terminal.type("ab", 10);
    on.console.pause(35000);
    EXPECT_EQ(on.terminal.sleptMicroseconds(), 70000);
    EXPECT_EQ(on.console.pollKey(), "a");
    EXPECT_EQ(on.console.pollKey(), "b");
}

TEST(PollKey, FromAPipeEachByteIsAKeyAndTheEndOfInputEndsTheRun) {
    ConsoleOn on(fromPipe, toFile);
    on.terminal.type("\x1b[A");
    on.terminal.endInputAfterScript();
    EXPECT_EQ(on.console.pollKey(), "\x1b");
    EXPECT_EQ(on.console.pollKey(), "[");
    EXPECT_EQ(on.console.pollKey(), "A");
    EXPECT_THROW(on.console.pollKey(), RunEnded);
    EXPECT_TRUE(on.terminal.restored());
}

TEST(Pause, CountsStepsAndWritesNothing) {
    ConsoleOn on;
    on.console.pause(0);
    on.console.pause(-5);
    EXPECT_EQ(on.terminal.sleptMicroseconds(), 0);
    on.console.pause(35000);
    EXPECT_EQ(on.terminal.sleptMicroseconds(), 70000);
    ConsoleOn snapshots(fromPipe, toFile);
    snapshots.console.pause(35000);
    EXPECT_EQ(snapshots.terminal.sleptMicroseconds(), 0);
    EXPECT_EQ(snapshots.terminal.written(), "");
}

TEST(InputLine, ShowsThePromptAloneAndGivesTheAnswer) {
    ConsoleOn on;
    on.console.locate(3, 1);
    on.terminal.type("  Matti  \r");
    EXPECT_EQ(on.console.inputLine("   your name : "), "Matti");
    EXPECT_EQ(rowText(on.console.screen(), 3), "   your name :   Matti");
    EXPECT_EQ(on.console.screen().cursorRow(), 4);
    EXPECT_EQ(on.console.screen().cursorColumn(), 1);
}

TEST(InputLine, AsksAgainForTwoNamesAndTakesThemQuoted) {
    ConsoleOn on;
    on.terminal.type("a, b\r\"a, b\"\r");
    EXPECT_EQ(on.console.inputLine("? "), "a, b");
    const Screen& s = on.console.screen();
    EXPECT_EQ(rowText(s, 1), "? a, b");
    EXPECT_EQ(rowText(s, 2), "");
    EXPECT_EQ(rowText(s, 3), "Redo from start");
    EXPECT_EQ(rowText(s, 4), "? \"a, b\"");
}

TEST(InputLine, EnterAloneGivesTheEmptyText) {
    ConsoleOn on;
    on.terminal.type("\r");
    EXPECT_EQ(on.console.inputLine("x"), "");
}

TEST(InputNumber, RetryLayoutForAWordOnRowTwelve) {
    ConsoleOn on;
    on.console.locate(12, 1);
    on.terminal.type("abc\r 1 2 \r");
    EXPECT_EQ(on.console.inputNumber("   Press Enter"), 12);
    const Screen& s = on.console.screen();
    EXPECT_EQ(rowText(s, 12), "   Press Enter? abc");
    EXPECT_EQ(rowText(s, 13), "");
    EXPECT_EQ(rowText(s, 14), "Redo from start");
    EXPECT_EQ(rowText(s, 15), "   Press Enter?  1 2");
}

TEST(InputNumber, OverflowAndTypeMismatchComeBeforeRedo) {
    ConsoleOn on;
    on.terminal.type("40000\r2.5%\r\r");
    EXPECT_EQ(on.console.inputNumber("n"), 0);
    const Screen& s = on.console.screen();
    EXPECT_EQ(rowText(s, 1), "n? 40000");
    EXPECT_EQ(rowText(s, 3), "Overflow");
    EXPECT_EQ(rowText(s, 4), "Redo from start");
    EXPECT_EQ(rowText(s, 5), "n? 2.5%");
    EXPECT_EQ(rowText(s, 7), "Type mismatch");
    EXPECT_EQ(rowText(s, 8), "Redo from start");
    EXPECT_EQ(rowText(s, 9), "n?");
}

TEST(InputLine, CtrlCBreaksWithTheWholeLineShownAndWaitsForAKey) {
    ConsoleOn on;
    on.console.locate(2, 1);
    on.terminal.type("name");
    on.terminal.type("\x1b[D\x1b[D");
    on.terminal.type(
        "\x03"
        "ahead");                 // keys after the break are discarded
    on.terminal.type("q", 1000);  // the key that ends the run, after the message
    EXPECT_THROW(on.console.inputLine("? "), RunEnded);
    const Screen& s = on.console.screen();
    EXPECT_EQ(rowText(s, 2), "? name*Break*");
    EXPECT_EQ(rowText(s, 3), "Hit any key to return to system");
    EXPECT_EQ(s.cursorRow(), 4);
    EXPECT_TRUE(on.terminal.restored());
}

TEST(InputLine, BreakFromAPipeWaitsForNoKey) {
    ConsoleOn on(fromPipe, toFile);
    on.terminal.type("ab\x03");
    EXPECT_THROW(on.console.inputLine("? "), RunEnded);
    EXPECT_EQ(rowText(on.console.screen(), 1), "? ab*Break*");
    EXPECT_EQ(rowText(on.console.screen(), 2), "");
}

struct DiscardCase {
    const char* name;
    bool fromTerminal;        // keys and screen a terminal, else pipes
    std::string_view before;  // what comes before the keys: a terminal's answer to the start's query
    std::size_t discards;     // a break discards once; a report's key wait once more
    std::size_t answerBytes;  // what is read for the key that answers the report
    friend void PrintTo(const DiscardCase& c, std::ostream* out) { *out << c.name; }
};

class DiscardWaitingKeys : public ::testing::TestWithParam<DiscardCase> {};

// A producer that always has more, such as `yes` piped in, cannot keep the
// discard of a break going, nor fill the memory with keys: it throws away
// what waited when it began, and the run ends at once.
TEST_P(DiscardWaitingKeys, DropsNoMoreThanWaitedWhenItBegan) {
    constexpr std::size_t waiting = 65536;  // what a pipe holds
    constexpr std::size_t produced = std::size_t{4} << 20;
    ConsoleOn on(GetParam().fromTerminal ? FakeTerminal::Keys::FromTerminal : fromPipe,
                 GetParam().fromTerminal ? TerminalIo::ScreenKind::Terminal : toFile);
    on.terminal.type(GetParam().before);
    on.terminal.type("ab\x03");
    on.terminal.produce("y\n", produced, waiting);
    on.terminal.endInputAfterScript();
    EXPECT_THROW(on.console.inputLine("? "), RunEnded);
    EXPECT_EQ(rowText(on.console.screen(), 1), "? ab*Break*");
    EXPECT_EQ(rowText(on.console.screen(), 2), GetParam().fromTerminal ? "Hit any key to return to system" : "");
    EXPECT_LE(on.terminal.bytesRead(),
              GetParam().before.size() + 3 + GetParam().discards * waiting + GetParam().answerBytes);
    EXPECT_TRUE(on.terminal.restored());
}

INSTANTIATE_TEST_SUITE_P(, DiscardWaitingKeys,
                         ::testing::Values(DiscardCase{"FromAPipe", false, "", 1, 0},
                                           DiscardCase{"FromATerminal", true, "\x1b[?62c", 2, 4096}),
                         [](const auto& info) { return std::string(info.param.name); });

// The discarded bytes still pass through the decoder: the terminal's answers
// among them count, and the cursor's shape it reported comes back at the end.
TEST(DiscardedKeys, TheTerminalsAnswersAmongThemStillCount) {
    ConsoleOn on;
    on.terminal.type("ab\x03");
    on.terminal.type("\x1bP1$r3 q\x1b\\\x1b[?62;22c");
    on.terminal.type("q", 1000);
    EXPECT_THROW(on.console.inputLine("? "), RunEnded);
    EXPECT_NE(on.terminal.written().find("\x1b[3 q"), std::string::npos);
}

TEST(InputLine, FromAPipeLineFeedsAreIgnoredAndTheEndIsAFailure) {
    ConsoleOn on(fromPipe, toFile);
    on.terminal.type("ab\ncd\r");
    on.terminal.type("ef");
    on.terminal.endInputAfterScript();
    EXPECT_EQ(on.console.inputLine("? "), "abcd");
    EXPECT_THROW(on.console.inputLine("? "), RunEnded);
    const Screen& s = on.console.screen();
    EXPECT_EQ(rowText(s, 2), "? ef");
    EXPECT_EQ(rowText(s, 3), "Input past end of file in module ZUBA     at address 0003:0002");
    EXPECT_EQ(rowText(s, 4), "");
    EXPECT_EQ(s.cursorRow(), 4);
}

TEST(Failure, IllegalFunctionCallReportsAndWaitsForAKeyOnATerminal) {
    ConsoleOn on;
    on.console.printLine("scene");
    on.terminal.type("x", 1000);
    EXPECT_THROW(on.console.setColor(32), RunEnded);
    const Screen& s = on.console.screen();
    EXPECT_EQ(rowText(s, 3), "Illegal function call in module ZUBA     at address 0001:0002");
    EXPECT_EQ(rowText(s, 4), "");
    EXPECT_EQ(rowText(s, 5), "Hit any key to return to system");
    EXPECT_EQ(s.cursorRow(), 6);
}

TEST(Failure, LocateOutsideTheScreenIsAnIllegalFunctionCall) {
    for (const std::pair<int, int>& place : {std::pair{0, 1}, {26, 1}, {1, 0}, {1, 81}}) {
        SCOPED_TRACE("row " + std::to_string(place.first) + ", column " + std::to_string(place.second));
        ConsoleOn on(fromPipe, toFile);
        EXPECT_THROW(on.console.locate(place.first, place.second), RunEnded);
        EXPECT_EQ(rowText(on.console.screen(), 2).substr(0, 21), "Illegal function call");
    }
}

// The PC's numbers of the failures the console knows, with their messages;
// every other number has none of its own.
TEST(Failure, EveryNumberWithoutAMessageGivesUnprintableError) {
    const std::map<int, std::string_view> messages = {
        {5, "Illegal function call"}, {6, "Overflow"},           {7, "Out of memory"},   {13, "Type mismatch"},
        {53, "File not found"},       {57, "Device I/O error"},  {61, "Disk full"},      {62, "Input past end of file"},
        {67, "Too many files"},       {70, "Permission denied"}, {71, "Disk not ready"}, {75, "Path/File access error"},
    };
    for (int number = -300; number <= 300; ++number) {
        const auto known = messages.find(number);
        EXPECT_EQ(failureMessage(number), known == messages.end() ? "Unprintable error" : known->second)
            << "number " << number;
    }
    for (const Failure& failure : failures::table)
        EXPECT_EQ(failureMessage(failure.number), failure.message) << "no other failure has its number";
}

TEST(EndProgram, LeavesTheScreenWritesNothingAndRestoresTheTerminal) {
    ConsoleOn on(fromPipe, toFile);
    on.console.printLine("last scene");
    on.console.pollKey();
    const std::string before = on.terminal.written();
    endTheRun(on.console);
    EXPECT_EQ(on.terminal.written(), before);
    EXPECT_EQ(rowText(on.console.screen(), 1), "last scene");
    EXPECT_TRUE(on.terminal.restored());
}

TEST(EndProgram, AStopRequestEndsAWaitTheOrdinaryWay) {
    ConsoleOn on;
    on.terminal.requestStop();
    EXPECT_THROW(on.console.pollKey(), RunEnded);
    EXPECT_TRUE(on.terminal.restored());
    EXPECT_NE(on.terminal.written().find("\x1b[?25h"), std::string::npos) << "the cursor shows again";
}

TEST(Snapshots, OnePerChangedScreenWhenTheScreenIsNoTerminal) {
    ConsoleOn on(fromPipe, toFile);
    on.terminal.type("xy");
    on.console.printLine("  first");
    on.console.pollKey();
    on.console.pollKey();  // the same screen: no second snapshot
    on.console.locate(3, 1);
    on.console.printLine("\x84");
    on.terminal.endInputAfterScript();
    EXPECT_THROW(on.console.pollKey(), RunEnded);
    EXPECT_EQ(on.terminal.written(), "  first\n\f\n  first\n\n\xc3\xa4\n\f\n");
}

TEST(Snapshots, ATypedLineShowsItsCursorAfterThePrompt) {
    ConsoleOn on(fromPipe, toFile);
    on.terminal.type("ab\r");
    on.console.setColor(14);
    on.console.inputLine("? ");
    on.console.pollKey();
    EXPECT_EQ(on.terminal.written(), "{14}? {_}\n\f\n{14}? ab\n\f\n") << "the cursor is hidden once the line is read";
}

// At a terminal that cannot place the cursor a person reads the screens:
// plain text, with no marks of colour or cursor.
TEST(Snapshots, ATerminalThatCannotPlaceTheCursorShowsThemAsPlainText) {
    FakeTerminal terminal(FakeTerminal::Keys::FromTerminal, TerminalIo::ScreenKind::PlainTerminal);
    const std::unique_ptr<Presenter> presenter = presenterFor(terminal, {});
    Console console(*presenter, gameConsole);
    terminal.type("{ab}\r");
    console.setColor(14);
    console.inputLine("? ");
    console.pollKey();
    EXPECT_EQ(terminal.written(), "? \n\f\n? {ab}\n\f\n");
}

TEST(Frames, OneWritePerWaitAndNothingWhenNothingChanged) {
    ConsoleOn on;
    on.console.printLine("hello");
    on.console.pollKey();
    EXPECT_EQ(on.terminal.writes(), 1);
    on.console.pollKey();
    EXPECT_EQ(on.terminal.writes(), 1);
    EXPECT_EQ(on.terminal.written().find('\n'), std::string::npos)
        << "no line feeds: the hidden cursor is not moved to the row below";
}

TEST(Frames, EveryRefusedKeyInATypedLineBeepsEvenWhenTypedAhead) {
    ConsoleOn on;
    on.terminal.type("\x1b[A\x1b[B\x07");
    on.terminal.type("\r", 100);
    on.console.inputLine("? ");
    const std::string& out = on.terminal.written();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\a'), 3);
}

TEST(TerminalReplies, KittyProtocolIsPushedAndTheReportedShapeGivenBack) {
    ConsoleOn on({.controlStrings = TerminalFeatures::ControlStrings::Parsed});
    on.console.pollKey();
    EXPECT_NE(on.terminal.written().find("\x1b[?u\x1b[c"), std::string::npos) << "asked with the first frame";
    on.terminal.type("\x1bP1$r3 q\x1b\\\x1b[?1u\x1b[?62;22c");
    EXPECT_TRUE(on.console.pollKey().empty()) << "replies are no keys";
    on.terminal.type("\x1b[P", 5);  // F1 where the kitty protocol is in use
    EXPECT_EQ(on.console.pollKey(), std::string_view("\0\x3b", 2));
    on.terminal.type("\r", 10);
    on.console.inputLine("? ");
    EXPECT_NE(on.terminal.written().find("\x1b[>1u"), std::string::npos);
    endTheRun(on.console);
    const std::string& out = on.terminal.written();
    EXPECT_NE(out.find("\x1b[3 q"), std::string::npos) << "the reported shape comes back";
    EXPECT_NE(out.find("\x1b[<u"), std::string::npos);
    EXPECT_NE(out.find("\x1b[?1036r"), std::string::npos);
}

// xterm answers the query of the cursor's colour; the answer comes among
// keys typed meanwhile, which all count, and the colour it told is the one
// the cursor gets back at the end.
TEST(TerminalReplies, TheCursorsColourAsTheTerminalToldItComesBack) {
    ConsoleOn on(terminalFeatures({.term = "xterm", .xtermVersion = "XTerm(379)"}));
    on.console.pollKey();
    EXPECT_NE(on.terminal.written().find("\x1b]12;?\a"), std::string::npos) << "asked with the first frame";
    on.terminal.type("a\x1b]12;rgb:0000/0000/0000\ab\x1b[?64;1c\r");
    on.console.setColor(14);
    EXPECT_EQ(on.console.inputLine("? "), "ab");
    endTheRun(on.console);
    const std::string& out = on.terminal.written();
    const std::size_t coloured = out.find("\x1b]12;#FFFF55\a");
    EXPECT_NE(coloured, std::string::npos) << "the cursor of the typed line is yellow";
    EXPECT_NE(out.find("\x1b]12;rgb:0000/0000/0000\a", coloured), std::string::npos) << "and black again";
    EXPECT_EQ(out.find("\x1b]112\a"), std::string::npos);
}

// urxvt takes OSC 12 but neither OSC 112 nor the query: its cursor's colour
// is never touched, and the game draws the cursor in its cell instead.
TEST(TerminalReplies, AColourThatCouldNotBeGivenBackIsNeverSet) {
    ConsoleOn on(terminalFeatures({.term = "rxvt-unicode-256color", .colorterm = "rxvt-xpm"}));
    on.terminal.type("ab\r");
    on.console.setColor(14);
    EXPECT_EQ(on.console.inputLine("? "), "ab");
    endTheRun(on.console);
    const std::string& out = on.terminal.written();
    EXPECT_EQ(out.find("\x1b]"), std::string::npos) << "no OSC at all";
    testing::VtReplay typing;
    typing.feed(out.substr(0, out.find("ab")));
    EXPECT_TRUE(typing.at(1, 3).underlined) << "the cursor drawn in its cell";
}

TEST(TerminalReplies, TheEndWaitsForTheAnswersSoThatNoneReachesTheShell) {
    ConsoleOn on;
    on.console.pollKey();
    on.terminal.type("\x1b[?62c", 50);
    endTheRun(on.console);
    EXPECT_FALSE(on.terminal.inputLeft());
}

// A terminal that never answered: what looks like an answer, typed long
// after the start, is nobody's reply and changes nothing.
TEST(TerminalReplies, CountOnlyWhileTheStartsQueriesAreOutstanding) {
    ConsoleOn on;
    on.console.pollKey();
    on.terminal.type("\x1b[?1u\x1bP1$r3 q\x1b\\", 5000);
    on.terminal.type("\x1b[P", 5100);  // Delete, as st sends it, where the kitty protocol is not in use
    EXPECT_TRUE(on.console.pollKey().empty()) << "no answer is a key";
    EXPECT_EQ(on.console.pollKey(), std::string_view("\0\x53", 2));
    endTheRun(on.console);
    const std::string& out = on.terminal.written();
    EXPECT_EQ(out.find("\x1b[>1u"), std::string::npos) << "the keyboard protocol stays off";
    EXPECT_EQ(out.find("\x1b[3 q"), std::string::npos) << "the late shape is not restored";
}

// macOS's two terminals, on the fake terminal with the answers, the keys
// and the limits their documentation and the reports on them give
// (doc/terminals.md). Terminal.app answers only Primary DA, as a plain
// VT100, and sends Home, End and Delete only as its default profile does:
// Home and End with Shift held (alone they scroll its window), Delete with fn.
TEST(MacTerminals, TerminalAppAnswersAsAVt100AndItsDefaultKeysEditTheLine) {
    ConsoleOn on(
        terminalFeatures({.term = "xterm-256color", .termProgram = "Apple_Terminal", .termProgramVersion = "465"}));
    on.console.pollKey();
    on.terminal.type("\x1b[?1;2c");
    const char* const keys[] = {
        "abc",      // typed
        "\x1b[H",   // Shift+Home: to the start
        "\x1b[3~",  // fn+Delete: the a goes
        "\x1b[F",   // Shift+End
        "\x7f",     // Delete (the Mac's Backspace): the c goes
        "\x1b[D",   // Left
        "z",        // over the b
        "q\x1b",    // and Esc alone, after q, clears the line
    };
    std::int64_t at = 10;
    for (const char* key : keys) on.terminal.type(key, at += 10);
    on.terminal.type("r\r", at + 200);
    on.console.setColor(14);
    EXPECT_EQ(on.console.inputLine("? "), "r");
    endTheRun(on.console);
    const std::string& out = on.terminal.written();
    EXPECT_NE(out.find("\x1b[38;2;"), std::string::npos) << "24-bit colour from macOS 26 on";
    EXPECT_NE(out.find("\x1b[4 q"), std::string::npos) << "the cursor shaped by DECSCUSR";
    EXPECT_NE(out.find("\x1b[0 q"), std::string::npos) << "and, with no shape reported, its default restored";
    EXPECT_EQ(out.find("\x1b[>1u"), std::string::npos) << "no keyboard protocol: it never answered the query";
    EXPECT_EQ(out.find("\x1b]"), std::string::npos) << "no OSC: its cursor keeps its own colour";
}

// A terminal that the environment does not name is asked for its cursor's
// shape by DCS only once its DA1 has told it is a VT220 or later, before the
// first typed line sets a shape; the shape it reports comes back at the end.
// A VT100's DA1, Terminal.app's, gets no DCS at all.
TEST(TerminalReplies, AnUnnamedTerminalIsAskedForItsShapeOnceItsDA1TellsItParsesDcs) {
    struct Case {
        const char* da1;
        bool asked;
    };
    for (const Case c : {Case{"\x1b[?64;1;2c", true}, Case{"\x1b[?1;2c", false}}) {
        ConsoleOn on(terminalFeatures({.term = "xterm-256color"}));
        on.console.pollKey();
        EXPECT_EQ(on.terminal.written().find("\x1bP"), std::string::npos) << "nothing but CSI before it has told";
        on.terminal.type(c.da1, 5);
        on.console.pause(1);
        EXPECT_TRUE(on.console.pollKey().empty()) << "the answer, read as the title reads its keys, is no key";
        if (c.asked) on.terminal.type("\x1bP1$r5 q\x1b\\\x1b[?64;1;2c", 200);
        on.terminal.type("b\r", 300);
        EXPECT_EQ(on.console.inputLine("? "), "b");
        endTheRun(on.console);
        const std::string& out = on.terminal.written();
        const std::size_t asked = out.find("\x1bP$q q\x1b\\");
        EXPECT_EQ(asked != std::string::npos, c.asked) << c.da1;
        if (c.asked) {
            EXPECT_LT(asked, out.find("\x1b[4 q")) << "asked before the game's first shape";
        }
        EXPECT_NE(out.rfind(c.asked ? "\x1b[5 q" : "\x1b[0 q"), std::string::npos) << c.da1;
        EXPECT_FALSE(on.terminal.inputLeft()) << "the answers were all read before the end";
    }
}

// Terminal.app's Option+Left and Option+Right send ESC b and ESC f, as do
// iTerm2's "Natural Text Editing" keys; iTerm2's default ones send ESC ESC [ D
// and ESC ESC [ C. On a Mac they are the word moves, Ctrl-Left and
// Ctrl-Right, since macOS keeps Ctrl with the arrows for itself. Elsewhere
// ESC b and ESC f are Alt+B and Alt+F, which a typed line refuses.
TEST(MacTerminals, OptionWithTheArrowsMovesByWords) {
    struct Case {
        const char* name;
        TerminalEnvironment environment;
        const char* optionLeft;
        const char* optionRight;
        const char* line;
    };
    constexpr TerminalEnvironment appleTerminal{
        .term = "xterm-256color", .termProgram = "Apple_Terminal", .termProgramVersion = "466"};
    constexpr TerminalEnvironment iTerm2{
        .term = "xterm-256color", .colorterm = "truecolor", .termProgram = "iTerm.app", .termProgramVersion = "3.5.0"};
    const Case cases[] = {
        {"Terminal.app", appleTerminal,
         "\x1b"
         "b",
         "\x1b"
         "f",
         "ab XdY"},
        {"iTerm2's default keys", iTerm2, "\x1b\x1b[D", "\x1b\x1b[C", "ab XdY"},
        {"iTerm2's Natural Text Editing", iTerm2,
         "\x1b"
         "b",
         "\x1b"
         "f",
         "ab XdY"},
        {"xterm, where they are Alt+B and Alt+F",
         {.term = "xterm", .xtermVersion = "XTerm(379)"},
         "\x1b"
         "b",
         "\x1b"
         "f",
         "ab cdXY"},
        {"xterm's own word moves", {.term = "xterm", .xtermVersion = "XTerm(379)"}, "\x1b[1;5D", "\x1b[1;5C", "ab XdY"},
    };
    for (const Case& c : cases) {
        ConsoleOn on(terminalFeatures(c.environment));
        on.terminal.type(std::string("ab cd") + c.optionLeft + "X" + c.optionRight + "Y\r");
        EXPECT_EQ(on.console.inputLine("? "), c.line) << c.name;
    }
}

// iTerm2 answers the kitty protocol's query: the game pushes its flag, and
// Esc then comes as CSI 27 u, with no wait; its keys are xterm's otherwise.
TEST(MacTerminals, ITerm2TakesTheKeyboardProtocolAndItsKeysComeSo) {
    ConsoleOn on(terminalFeatures({.term = "xterm-256color",
                                   .colorterm = "truecolor",
                                   .termProgram = "iTerm.app",
                                   .termProgramVersion = "3.5.0"}));
    on.console.pollKey();
    on.terminal.type("\x1b[?0u\x1b[?62;4c");
    on.terminal.type("ab\x1b[27ucd\x1b[Hx\r", 10);
    EXPECT_EQ(on.console.inputLine("? "), "xd");
    endTheRun(on.console);
    const std::string& out = on.terminal.written();
    EXPECT_NE(out.find("\x1b[>1u"), std::string::npos);
    EXPECT_NE(out.find("\x1b[<u"), std::string::npos) << "popped at the end";
}

// iTerm2's older "CSI u" mode, a setting of its profile, sends Esc and the
// Ctrl chords so without being asked, where the protocol's query went
// unanswered: they are keys all the same.
TEST(MacTerminals, ITerm2sCsiUModeKeysAreKeysWithoutTheProtocol) {
    ConsoleOn on(
        terminalFeatures({.term = "xterm-256color", .termProgram = "iTerm.app", .termProgramVersion = "3.4.23"}));
    on.console.pollKey();
    on.terminal.type("\x1b[?62;4c");
    on.terminal.type("ab\x1b[27uc\x1b[117;5ud\r", 10);  // Esc; Ctrl+U, which clears the line too
    EXPECT_EQ(on.console.inputLine("? "), "d");
}

// Where the terminal cannot blink, the game blinks the cells itself at the
// PC's rate, waking for it only while a blinking cell is on the screen.
TEST(EmulatedBlink, WakesOnlyWhileABlinkingCellShows) {
    ConsoleOn on({.blink = TerminalFeatures::Blink::Emulated});
    on.console.printLine("still");
    on.console.pollKey();
    on.console.pollKey();
    EXPECT_EQ(on.terminal.now(), 0) << "a still screen waits with no deadline";

    on.console.setColor(18);
    on.console.printLine("blink");
    on.console.pollKey();
    EXPECT_NE(on.terminal.written().find("blink"), std::string::npos) << "shown first";
    EXPECT_EQ(on.terminal.now(), blinkPhaseMicroseconds) << "woken at the blink's turn";
    testing::VtReplay hidden;
    hidden.feed(on.terminal.written());
    EXPECT_EQ(hidden.at(2, 1).character, ' ') << "the second half hides it";
    EXPECT_EQ(hidden.at(1, 1).character, 's') << "the still text stays";
    on.console.pollKey();
    EXPECT_EQ(on.terminal.now(), 2 * blinkPhaseMicroseconds);
    testing::VtReplay shownAgain;
    shownAgain.feed(on.terminal.written());
    EXPECT_EQ(shownAgain.at(2, 1).character, 'b');
}

// Below 80 by 25 the notice stands in for the game: what the terminal has,
// what it lacks, and how to leave. Keys typed meanwhile are read and wait
// for the game: nothing is chosen blind.
TEST(SmallTerminal, ShowsTheNoticeAndKeepsTheKeysUntilTheGameFits) {
    ConsoleOn on;
    on.terminal.resize({24, 80});
    on.console.printLine("our story");
    on.terminal.type("1");
    on.terminal.type("2", 10);
    on.terminal.resize({30, 100}, 20);
    EXPECT_TRUE(on.console.pollKey().empty());
    testing::VtReplay notice;
    notice.feed(on.terminal.written());
    EXPECT_EQ(notice.text(1), "The game needs a terminal of at least 80 columns and 25 rows.");
    EXPECT_EQ(notice.text(2), "This one has 80 columns and 24 rows: it needs one row more.");
    EXPECT_EQ(notice.text(3), "Ctrl-C ends the game.");
    EXPECT_EQ(on.terminal.written().find("our story"), std::string::npos) << "the game is not shown";
    EXPECT_FALSE(on.terminal.inputLeft()) << "the keys were read while the notice showed";
    EXPECT_EQ(on.console.pollKey(), "1") << "the keys waited for the game";
    EXPECT_EQ(on.console.pollKey(), "2");
    EXPECT_NE(on.terminal.written().find("our story"), std::string::npos);
}

struct BreakCase {
    const char* name;
    std::string_view key;
    bool inATypedLine;
    friend void PrintTo(const BreakCase& c, std::ostream* out) { *out << c.name; }
};

class SmallTerminalBreak : public ::testing::TestWithParam<BreakCase> {};

// A break while the notice shows ends the run, as from the game's own
// waits: the terminal restored, the notice left standing and the cursor
// below it, no game drawn over it.
TEST_P(SmallTerminalBreak, EndsTheRunAndLeavesTheNotice) {
    ConsoleOn on;
    on.terminal.resize({24, 80});
    on.console.printLine("our story");
    on.terminal.type("ab");
    on.terminal.type(GetParam().key, 10);
    if (GetParam().inATypedLine)
        EXPECT_THROW(on.console.inputLine("? "), RunEnded);
    else
        EXPECT_THROW(for (;;) on.console.pollKey(), RunEnded);
    EXPECT_TRUE(on.terminal.restored());
    testing::VtReplay shown;
    shown.feed(on.terminal.written());
    EXPECT_EQ(shown.text(1), "The game needs a terminal of at least 80 columns and 25 rows.");
    EXPECT_EQ(shown.text(4), "") << "nothing drawn over the notice";
    EXPECT_EQ(shown.row, 4);
    EXPECT_EQ(shown.column, 1);
    EXPECT_TRUE(shown.cursorVisible);
    EXPECT_EQ(on.terminal.written().find("*Break*"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(, SmallTerminalBreak,
                         ::testing::Values(BreakCase{"CtrlCInAKeyPoll", "\x03", false},
                                           BreakCase{"CtrlCInATypedLine", "\x03", true},
                                           BreakCase{"CtrlBreak", "\x1b[57362;5u", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Keys typed while the game cannot be seen wait up to a bound: memory does
// not grow with them, and a break after them still ends the run.
TEST(SmallTerminal, KeepsAFewScreensOfTypingAndDropsTheRest) {
    constexpr std::size_t kept = 4096;
    for (const bool thenBreak : {false, true}) {
        SCOPED_TRACE(thenBreak ? "then Ctrl-C" : "then a larger window");
        ConsoleOn on;
        on.terminal.resize({24, 80});
        on.terminal.type(std::string(10000, 'a'));
        if (thenBreak) {
            on.terminal.type("\x03", 10);
            EXPECT_THROW(for (;;) on.console.pollKey(), RunEnded);
            continue;
        }
        on.terminal.resize({25, 80}, 10);
        EXPECT_TRUE(on.console.pollKey().empty());
        std::size_t taken = 0;
        while (on.console.pollKey() == "a") ++taken;
        EXPECT_EQ(taken, kept);
    }
}

struct GrowCase {
    const char* name;
    TerminalSize start;
    bool grows;                       // the terminal takes the size it is asked for
    std::vector<TerminalSize> asked;  // the sizes asked for, at the start and at the end
    std::optional<TerminalSize> laterBySomebody = {};
    friend void PrintTo(const GrowCase& c, std::ostream* out) { *out << c.name; }
};

class SmallTerminalGrow : public ::testing::TestWithParam<GrowCase> {};

// A terminal smaller than the game is asked once to grow, never to shrink;
// at the end its size is restored, where it grew and nobody has changed
// it since.
TEST_P(SmallTerminalGrow, AsksOnceAndGivesTheSizeBack) {
    ConsoleOn on;
    on.terminal.resize(GetParam().start);
    if (GetParam().grows) on.terminal.takeAskedSizes();
    on.console.printLine("our story");
    on.terminal.type("1");
    if (GetParam().laterBySomebody) on.terminal.resize(*GetParam().laterBySomebody, 10);
    on.terminal.type("2", 20);
    on.terminal.endInputAfterScript();
    EXPECT_THROW(for (;;) on.console.pollKey(), RunEnded);
    EXPECT_EQ(on.terminal.written().find("our story") != std::string::npos, GetParam().grows);
    EXPECT_EQ(on.terminal.sizesAsked(), GetParam().asked);
}

INSTANTIATE_TEST_SUITE_P(
    , SmallTerminalGrow,
    ::testing::Values(GrowCase{"OneRowShortGrowsAndShrinksBack", {24, 80}, true, {{25, 80}, {24, 80}}},
                      GrowCase{"OneRowShortIgnoresIt", {24, 80}, false, {{25, 80}}},
                      GrowCase{"NarrowAndTallKeepsItsRows", {30, 70}, true, {{30, 80}, {30, 70}}},
                      GrowCase{"ShortAndWideKeepsItsColumns", {20, 120}, true, {{25, 120}, {20, 120}}},
                      GrowCase{"LargeEnoughIsNotAsked", {25, 80}, true, {}},
                      GrowCase{"ResizedBySomebodyAfterIsLeftAlone", {24, 80}, true, {{25, 80}}, TerminalSize{40, 132}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Suspend, GivesTheTerminalBackAndDrawsEverythingAgain) {
    ConsoleOn on;
    on.console.printLine("the game");
    on.console.pollKey();
    on.terminal.clearWritten();
    on.terminal.requestSuspend();
    on.console.pollKey();
    EXPECT_EQ(on.terminal.suspends(), 1);
    const std::string& out = on.terminal.written();
    EXPECT_NE(out.find("\x1b[?25h"), std::string::npos) << "the cursor shows while stopped";
    on.terminal.clearWritten();
    on.console.pollKey();
    EXPECT_NE(on.terminal.written().find("the game"), std::string::npos) << "drawn again in full";
}

TEST(Suspend, DuringAPauseTheRestOfThePauseFollows) {
    ConsoleOn on;
    on.console.pollKey();
    on.terminal.requestSuspend();
    on.console.pause(35000);
    EXPECT_EQ(on.terminal.suspends(), 1);
    EXPECT_EQ(on.terminal.sleptMicroseconds(), 70000);
}

TEST(EmergencyRestore, IsReadyFromTheFirstFrameAndFollowsTheModes) {
    ConsoleOn on;
    on.console.pollKey();
    const std::string first = on.terminal.emergencyRestore();
    EXPECT_TRUE(first.starts_with("\x1b[?2026l")) << "a frame cut off halfway is closed";
    EXPECT_NE(first.find("\x1b[?25h"), std::string::npos);
    EXPECT_NE(first.find("\x1b[?1036r"), std::string::npos);
    EXPECT_EQ(first.find("\x1b[<u"), std::string::npos);
    on.terminal.type("\x1b[?1u");
    on.console.pollKey();
    on.console.pollKey();
    EXPECT_NE(on.terminal.emergencyRestore().find("\x1b[<u"), std::string::npos) << "the pushed flag is popped";
}

TEST(Frames, ALostScreenEndsTheRunQuietly) {
    ConsoleOn on;
    on.terminal.loseScreen();
    EXPECT_THROW(on.console.pollKey(), RunEnded);
    EXPECT_TRUE(on.terminal.restored());
}

}  // namespace
}  // namespace zuba
