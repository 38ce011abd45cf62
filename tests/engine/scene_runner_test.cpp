#include "engine/scene_runner.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/scene_table.hpp"
#include "record/record_presenter.hpp"
#include "terminal/terminal_presenter.hpp"
#include "tests/support/game_fixture.hpp"
#include "tests/support/printers.hpp"
#include "tests/support/vt_replay.hpp"
#include "vt/key_input.hpp"

namespace zuba {
namespace {

using testing::Game;

constexpr Choice continueChoices[] = {{'k', SceneId::name_entry}, {'e', SceneId::farewell}};

TEST(ChosenTarget, ComparesWholeKeyTextsWithCase) {
    struct Case {
        KeyText key;
        std::optional<SceneId> target;
    };
    const Case cases[] = {
        {KeyText(Key::character('k')), SceneId::name_entry},
        {KeyText(Key::character('e')), SceneId::farewell},
        {KeyText(Key::character('K')), std::nullopt},
        {KeyText(Key::character('E')), std::nullopt},
        {KeyText(Key::character('\r')), std::nullopt},
        {KeyText(Key::extended('k')), std::nullopt},  // code 0 and a scan code equal to "k"'s code
        {KeyText(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chosenTarget(continueChoices, c.key), c.target) << "key " << ::testing::PrintToString(c.key);
}

// A table of three scenes that is no part of the game: the runner knows
// scenes only by the table and the first scene it is given.
constexpr SceneId first = SceneId{0};
constexpr SceneId second = SceneId{1};
constexpr SceneId last = SceneId{2};
constexpr SceneStep firstSteps[] = {"first"_line};
constexpr SceneStep secondSteps[] = {blank, "second"_line};
constexpr SceneStep lastSteps[] = {blank, blank, "last"_line};
constexpr Choice secondChoices[] = {{'a', first}, {'b', last}};
constexpr Scene tinyStory[] = {
    {.id = last, .colour = 4, .steps = lastSteps, .wait = endOfRun},
    {.id = first, .colour = 2, .steps = firstSteps, .wait = anyKey(second)},
    {.id = second, .colour = std::nullopt, .steps = secondSteps, .wait = menu(secondChoices)},
};
constexpr auto tinyTable = makeSceneTable<3>({tinyStory});
static_assert(sceneTableIsSound(tinyTable));

// A wait that leads to a scene the table lacks is refused before the run.
constexpr Choice choicesOutOfTheTable[] = {{'a', first}, {'b', SceneId{3}}};
constexpr Scene storyWithALooseEnd[] = {
    {.id = first, .colour = 2, .steps = firstSteps, .wait = anyKey(second)},
    {.id = second, .colour = 2, .steps = secondSteps, .wait = menu(choicesOutOfTheTable)},
};
static_assert(!sceneTableIsSound(makeSceneTable<2>({storyWithALooseEnd})));

TEST(SceneRunner, RunsAnyTableFromTheSceneItIsGiven) {
    testing::FakeTerminal terminal{testing::FakeTerminal::Keys::FromPipe, TerminalIo::ScreenKind::Record};
    RecordPresenter presenter{terminal, std::make_unique<KeyInput>(terminal, KeyDecoder::Host::AnyTerminal),
                              Marks::Kept};
    Console console{presenter, gameConsole};
    SceneRunner runner{console, tinyTable, second};
    terminal.type("xbz");
    terminal.endInputAfterScript();
    EXPECT_THROW(runner.run(), RunEnded);
    EXPECT_EQ(runner.shownScene(), last);
    EXPECT_EQ(terminal.written(), "\nsecond\n\f\n\n\n{4}last\n\f\n")
        << "the run starts at the scene given, keeps the colour in force where a scene sets none, "
           "drops a key that is no choice and ends without reading the last key";
}

// Title, name entry, home: the answers typed are not shown again anywhere.
constexpr std::string_view toHome =
    "x"
    "Matti\r"
    "Matikainen\r"
    "\r";

TEST(SceneRunner, TitleNameEntryAndHome) {
    Game game;
    game.play(std::string(toHome) + "2" + "1" + "k");
    const std::string& record = game.terminal.written();
    EXPECT_TRUE(record.starts_with(
        "\n\n\n\n    {1}This is ZUBA VERSION 1.0\n    Come to play with me !\n\n    Press any key to continue.\n\f\n"))
        << record;
    EXPECT_NE(record.find("\n\n   {2}your name : {_}\n\f\n"), std::string::npos) << record;
    const std::size_t home = record.find("     {10}You are at home.\n");
    ASSERT_NE(home, std::string::npos) << record;
    EXPECT_EQ(record.find("Matti", home), std::string::npos) << "the answers are not shown again";
    EXPECT_EQ(game.runner.shownScene(), SceneId::name_entry) << "k starts again at the name entry";
    EXPECT_EQ(game.runner.lastAnswer(), "Matikainen");
    EXPECT_EQ(game.row(3), "   your name :") << "the name entry is drawn afresh";
    EXPECT_EQ(game.console.screen().colour(), 2);
}

TEST(SceneRunner, ContinuePromptDropsEveryKeyButLowerCaseKAndE) {
    Game game;
    game.play(std::string(toHome) + "3" + " " + "KEyn\r5\x1bOP\x1b[A" + "e", "k");
    EXPECT_EQ(game.runner.shownScene(), SceneId::farewell);
    EXPECT_TRUE(game.laterKeysUnread()) << "the farewell ends the run without waiting for a key";
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(game.row(r), "") << "row " << r;
    EXPECT_EQ(game.row(6), "       SOLOOOOOONGGG");
    EXPECT_EQ(game.console.screen().at(6, 8).colour, 14) << "the farewell keeps the prompt's yellow";
    const std::string& record = game.terminal.written();
    const std::string prompt = "\n\n\n\n   {14}Haluatko jatkaa (K/E)\n\f\n";
    ASSERT_NE(record.find(prompt), std::string::npos) << record;
    EXPECT_EQ(record.find(prompt), record.rfind(prompt)) << "dropped keys redraw nothing";
}

// The key that ends an any-key wait is not handed on: were it, "k" would
// go on from the continue prompt to the name entry.
TEST(SceneRunner, AnyKeyWaitTakesEveryKindOfKeyAndDoesNotHandItOn) {
    for (const std::string_view key : {std::string_view("\x1b[15~"), std::string_view("k"), std::string_view("\r")}) {
        SCOPED_TRACE(testing::visibleBytes(key));
        Game game;
        game.play(std::string(toHome) + "2" + std::string(key));
        EXPECT_EQ(game.runner.shownScene(), SceneId::continue_prompt);
        EXPECT_EQ(game.row(5), "   Haluatko jatkaa (K/E)");
    }
    Game f5;
    f5.play(std::string(toHome) + "2" + "\x1b[15~");
    EXPECT_EQ(f5.runner.lastKey(), KeyText(Key::extended(scan::f1 + 4))) << "F5 was the key taken";
}

TEST(SceneRunner, TwoQuickPressesOfOneShowOutsideAndThenHorseSpruce) {
    Game game;
    game.play(std::string(toHome) + "11");
    EXPECT_EQ(game.runner.shownScene(), SceneId::horse_spruce);
    EXPECT_NE(game.terminal.written().find("Olet ulkona"), std::string::npos);
}

TEST(SceneRunner, BusQuestionTakesAnyAnswer) {
    Game game;
    game.play(std::string(toHome) + "4" + "en tiedä\r");
    EXPECT_EQ(game.runner.shownScene(), SceneId::bus_question);
    EXPECT_EQ(game.row(2), cp437::convert<"  Tiedätkö yhtään mikä olet ? en tiedä">());
    EXPECT_EQ(game.row(5), "    Olet itsemurha kandinaatti ja pervo tyyppi");
    EXPECT_EQ(game.row(7), "       GAME OVER");
}

TEST(SceneRunner, EveryPassThroughTheNameEntryLooksTheSame) {
    Game first;
    first.play(std::string(toHome));
    Game again;
    again.play(std::string(toHome) + "2" + "x" + "k" + "Other\r\r42\r");
    EXPECT_EQ(again.runner.shownScene(), SceneId::home);
    for (int r = 1; r <= screenRows; ++r) EXPECT_EQ(again.row(r), first.row(r)) << "row " << r;
}

constexpr std::string_view winningPath =
    "122512"
    "11"
    "x"
    "112"
    "1";

TEST(SceneRunner, TheWinningPathEndsTheRunWithoutReadingAKey) {
    Game game;
    game.play(std::string(toHome) + std::string(winningPath), "ignored keys");
    EXPECT_EQ(game.runner.shownScene(), SceneId::the_end);
    EXPECT_TRUE(game.laterKeysUnread()) << "no key wait after the last frame";
    EXPECT_EQ(game.row(8), "       THE END.");
    EXPECT_EQ(game.row(9), "   PS. Pelaa t\x84t\x84 uudestaan.");
    EXPECT_EQ(game.row(10), "");
    EXPECT_EQ(game.console.screen().at(9, 4).colour, 6);
}

std::string shownRow(const testing::VtReplay& vt, int row) {
    std::string text;
    for (int c = 1; c <= screenColumns; ++c) text += static_cast<char>(vt.at(row, c).character);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// On a terminal each of the 25 frames is followed by its pause, the last one
// included, and the terminal ends up showing the whole ending.
TEST(SceneRunner, ClosingSequencePausesSeventyMillisecondsPerFrameOnATerminalAndReadsNoKey) {
    testing::FakeTerminal terminal{testing::FakeTerminal::Keys::FromTerminal, TerminalIo::ScreenKind::Terminal};
    const std::unique_ptr<Presenter> presenter = terminalPresenter(terminal, {});
    Console console{*presenter, gameConsole};
    SceneRunner runner{console, gameScenes, firstScene};
    terminal.type("keys pressed meanwhile");
    EXPECT_FALSE(runner.showScene(SceneId::the_end).has_value());
    EXPECT_EQ(terminal.sleptMicroseconds(), 25 * 70'000);
    EXPECT_EQ(terminal.reads(), 0) << "no key is read during the sequence";
    testing::VtReplay vt;
    vt.feed(terminal.written());
    EXPECT_EQ(vt.unknown, "");
    EXPECT_EQ(shownRow(vt, 8), "       THE END.");
    EXPECT_EQ(shownRow(vt, 9), "   PS. Pelaa t\x84t\x84 uudestaan.");
    EXPECT_EQ(vt.at(9, 28).colour, 6);
}

}  // namespace
}  // namespace zuba
