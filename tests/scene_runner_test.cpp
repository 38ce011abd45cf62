/*
 * Plays whole key sequences through the SceneRunner and checks the scene it stops at, the rows on
 * the screen and the record of what was written. Game's play takes the keys as the bytes a
 * terminal would send, and its result tells whether the run came to its end. Most runs begin with
 * toHome, which passes the title and the name entry, so the characters added after it are the
 * choices from home onward. When the keys run out before an end, the runner stays at the scene
 * that was waiting, which is what shownScene is compared with.
 */
#include "engine/scene_runner.hpp"

#include <gtest/gtest.h>

#include <string>

#include "console/terminal_presenter.hpp"
#include "game_fixture.hpp"

namespace zuba {
namespace {

using testing::Game;

constexpr Choice continueChoices[] = {{'k', SceneId::name_entry}, {'e', SceneId::farewell}};

// A choice matches only a key text of exactly its one character. An extended key has two
// characters, the first of them 0, so even a second one equal to k must not choose anything.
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
    for (const Case& c : cases) EXPECT_EQ(chosenTarget(continueChoices, c.key), c.target);
}

// Title, name entry, home: the answers typed are not shown again anywhere.
constexpr std::string_view toHome =
    "x"
    "Matti\r"
    "Matikainen\r"
    "\r";

TEST(SceneRunner, TitleNameEntryAndHome) {
    Game game;
    // From home, 2 leads to a game over, 1 is the any key that leaves it, and k answers the
    // continue prompt.
    game.play(std::string(toHome) + "2" + "1" + "k");
    const std::string& record = game.terminal.written();
    EXPECT_NE(
        record.find(
            "    {1}This is ZUBA VERSION 1.0\n    Come to play with me !\n\n    Press any key to continue.\n\f\n"),
        std::string::npos);
    EXPECT_NE(record.find("\n\n   {2}your name : {_}\n\f\n"), std::string::npos) << record;
    EXPECT_NE(record.find("     {10}You are at home.\n"), std::string::npos);
    EXPECT_EQ(game.runner.shownScene(), SceneId::name_entry) << "k starts again at the name entry";
    // The third reply at the name entry was Enter alone, and it has not replaced the second name.
    EXPECT_EQ(game.runner.lastAnswer(), "Matikainen");
    EXPECT_EQ(game.console.screen().colour(), 2);
}

TEST(SceneRunner, ContinuePromptDropsEveryKeyButLowerCaseKAndE) {
    Game game;
    // Choice 3 is a game over and the blank leaves it. The prompt then has to drop the wrong
    // letters, Enter, a digit, F1 (ESC O P) and the up arrow (ESC [ A) before e ends the run.
    const bool ended = game.play(std::string(toHome) + "3" + " " + "KEyn\r5\x1bOP\x1b[A" + "e");
    EXPECT_TRUE(ended);
    EXPECT_EQ(game.runner.shownScene(), SceneId::farewell);
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(game.row(r), "");
    EXPECT_EQ(game.row(6), "       SOLOOOOOONGGG");
    // Column 8 holds the first letter, after seven blanks.
    EXPECT_EQ(game.console.screen().at(6, 8).colour, 14) << "the farewell keeps the prompt's yellow";
    const std::string& record = game.terminal.written();
    const std::string prompt = "\n\n\n\n   {14}Haluatko jatkaa (K/E)\n\f\n";
    ASSERT_NE(record.find(prompt), std::string::npos) << record;
    // First and last occurrence being the same means the prompt was written once; the assertion
    // before rules out that both searches failed.
    EXPECT_EQ(record.find(prompt), record.rfind(prompt)) << "dropped keys redraw nothing";
}

TEST(SceneRunner, AnyKeyWaitTakesAnExtendedKeyAndDoesNotHandItOn) {
    Game game;
    game.play(std::string(toHome) + "2" + "\x1b[15~");
    EXPECT_EQ(game.runner.shownScene(), SceneId::continue_prompt);
    // F5 arrives as ESC [ 15 ~ and becomes 0 and scan code 3F. The length 2 is needed because a C
    // string would end at the leading 0.
    EXPECT_EQ(game.runner.lastKey().view(), std::string("\0\x3f", 2));
}

TEST(SceneRunner, TwoQuickPressesOfOneShowOutsideAndThenHorseSpruce) {
    Game game;
    game.play(std::string(toHome) + "11");
    EXPECT_EQ(game.runner.shownScene(), SceneId::horse_spruce);
    // The second 1 was waiting before the outside scene was drawn; the scene must still have been
    // shown and not skipped.
    EXPECT_NE(game.terminal.written().find("Olet ulkona"), std::string::npos);
}

TEST(SceneRunner, BusQuestionTakesAnyAnswer) {
    Game game;
    game.play(std::string(toHome) + "4" + "en tiedä\r");
    EXPECT_EQ(game.runner.shownScene(), SceneId::bus_question);
    // The answer is typed in UTF-8, but the screen holds code page 437, with one byte for ä, so
    // the expected row is converted as well.
    EXPECT_EQ(game.row(2), cp437::convert<"  Tiedätkö yhtään mikä olet ? en tiedä">());
    EXPECT_EQ(game.row(5), "    Olet itsemurha kandinaatti ja pervo tyyppi");
    EXPECT_EQ(game.row(7), "       GAME OVER");
}

TEST(SceneRunner, EveryPassThroughTheNameEntryLooksTheSame) {
    Game first;
    first.play(std::string(toHome));
    Game again;
    // The second pass types other names and a number where the first had Enter alone; the home
    // screen must not show a trace of them.
    again.play(std::string(toHome) + "2" + "x" + "k" + "Other\r\r42\r");
    EXPECT_EQ(again.runner.shownScene(), SceneId::home);
    for (int r = 1; r <= screenRows; ++r) EXPECT_EQ(again.row(r), first.row(r)) << "row " << r;
}

TEST(SceneRunner, TheWinningPathEndsTheRunAfterTwentyFiveFramesWithoutReadingAKey) {
    Game game;
    // These are the keys of home, outside, yard, car menu, Porsche and studs, then cow sky and
    // weapon menu, any key at the shotgun, then museum, painting menu and four houses, and last
    // the old shack.
    const bool ended = game.play(std::string(toHome) + "122512" + "11" + "x" + "112" + "1" + "ignored keys");
    EXPECT_TRUE(ended);
    EXPECT_EQ(game.runner.shownScene(), SceneId::the_end);
    EXPECT_EQ(game.row(8), "       THE END.");
    EXPECT_EQ(game.row(9), "   PS. Pelaa t\x84t\x84 uudestaan.");
    EXPECT_EQ(game.row(10), "");
    EXPECT_EQ(game.console.screen().at(9, 4).colour, 6);
}

TEST(SceneRunner, ClosingSequencePausesSeventyMillisecondsPerFrameOnATerminal) {
    testing::FakeTerminal terminal{true, true};
    TerminalPresenter presenter{terminal};
    Console console{presenter};
    SceneRunner runner{console, gameScenes};
    // No value means there is no next scene: the wait of this one ends the run.
    EXPECT_FALSE(runner.showScene(SceneId::the_end).has_value());
    // 25 pauses of 70,000 microseconds make 1.75 seconds.
    EXPECT_EQ(terminal.sleptMicroseconds(), 25 * 70'000);
    EXPECT_EQ(terminal.reads(), 0) << "no key is read during the sequence";
}

}  // namespace
}  // namespace zuba
