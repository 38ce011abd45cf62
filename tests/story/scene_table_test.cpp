#include <gtest/gtest.h>

#include <queue>
#include <set>
#include <string>
#include <vector>

#include "console/screen.hpp"
#include "story/game.hpp"
#include "tests/support/printers.hpp"
#include "tests/support/screen_text.hpp"

namespace zuba {
namespace {

std::vector<SceneId> targetsOf(const Scene& scene) {
    std::vector<SceneId> targets;
    switch (scene.wait.kind) {
        case SceneWait::Kind::Menu:
            for (const Choice& choice : scene.wait.choices) targets.push_back(choice.target);
            break;
        case SceneWait::Kind::AnyKey:
        case SceneWait::Kind::StraightOn: targets.push_back(scene.wait.target); break;
        case SceneWait::Kind::EndOfRun: break;
    }
    return targets;
}

const Scene& scene(SceneId id) { return gameScenes[indexOf(id)]; }

std::set<SceneId> reachableFrom(SceneId start, const std::set<SceneId>& stopAt = {}) {
    std::set<SceneId> seen{start};
    std::queue<SceneId> next;
    next.push(start);
    while (!next.empty()) {
        const SceneId id = next.front();
        next.pop();
        if (stopAt.contains(id)) continue;
        for (SceneId target : targetsOf(scene(id)))
            if (seen.insert(target).second) next.push(target);
    }
    return seen;
}

std::vector<SceneId> allScenes() {
    std::vector<SceneId> ids;
    ids.reserve(gameScenes.size());
    for (const Scene& s : gameScenes) ids.push_back(s.id);
    return ids;
}

TEST(SceneTable, EverySceneIsReachableFromTheTitle) {
    const std::set<SceneId> reached = reachableFrom(SceneId::title);
    for (SceneId id : allScenes()) EXPECT_TRUE(reached.contains(id)) << ::testing::PrintToString(id);
}

// No scene traps the player: from anywhere a run can still end, and it ends
// only in the farewell or in the winning end.
TEST(SceneTable, FromEverySceneARunCanEndAndOnlyInTheFarewellOrTheEnd) {
    for (const Scene& s : gameScenes) {
        const bool endsTheRun = s.wait.kind == SceneWait::Kind::EndOfRun;
        EXPECT_EQ(endsTheRun, s.id == SceneId::farewell || s.id == SceneId::the_end) << ::testing::PrintToString(s.id);
        const std::set<SceneId> reached = reachableFrom(s.id);
        EXPECT_TRUE(reached.contains(SceneId::farewell) || reached.contains(SceneId::the_end))
            << ::testing::PrintToString(s.id);
    }
}

// The title is shown once, at the start: going on after a game over starts
// again at the name entry.
TEST(SceneTable, NoSceneLeadsBackToTheTitle) {
    for (const Scene& s : gameScenes)
        for (SceneId target : targetsOf(s))
            EXPECT_NE(target, SceneId::title) << "from " << ::testing::PrintToString(s.id);
}

// The game's 36 game overs are the scenes that lead to the continue prompt:
// each one waits for any key and is reached only from a story menu.
TEST(SceneTable, TheThirtySixGameOversWaitForAnyKeyAndComeOnlyFromAMenu) {
    std::set<SceneId> gameOvers;
    for (const Scene& s : gameScenes)
        for (SceneId target : targetsOf(s))
            if (target == SceneId::continue_prompt) gameOvers.insert(s.id);
    EXPECT_EQ(gameOvers.size(), 36u);
    for (const Scene& s : gameScenes) {
        if (gameOvers.contains(s.id)) {
            EXPECT_EQ(s.wait.kind, SceneWait::Kind::AnyKey) << ::testing::PrintToString(s.id);
            continue;
        }
        for (SceneId target : targetsOf(s)) {
            if (gameOvers.contains(target)) {
                EXPECT_EQ(s.wait.kind, SceneWait::Kind::Menu)
                    << ::testing::PrintToString(s.id) << " leads to " << ::testing::PrintToString(target);
            }
        }
    }
}

struct PathStep {
    SceneId scene;
    char key;  // 0 for an any-key wait
};

constexpr PathStep winningPath[] = {
    {SceneId::home, '1'},      {SceneId::outside, '2'}, {SceneId::yard, '2'},          {SceneId::car_menu, '5'},
    {SceneId::porsche, '1'},   {SceneId::studs, '2'},   {SceneId::cow_sky, '1'},       {SceneId::weapon_menu, '1'},
    {SceneId::shotgun, 0},     {SceneId::museum, '1'},  {SceneId::painting_menu, '1'}, {SceneId::four_houses, '2'},
    {SceneId::old_shack, '1'},
};

SceneId follow(const PathStep& step) {
    const Scene& s = scene(step.scene);
    if (step.key == 0) return s.wait.target;
    for (const Choice& choice : s.wait.choices)
        if (choice.key == step.key) return choice.target;
    ADD_FAILURE() << "no choice " << step.key;
    return SceneId::title;
}

TEST(SceneTable, TheWinningPathLeadsFromHomeToTheEnd) {
    SceneId at = SceneId::home;
    for (const PathStep& step : winningPath) {
        ASSERT_EQ(at, step.scene);
        at = follow(step);
    }
    EXPECT_EQ(at, SceneId::the_end);
}

// Every other choice on the way ends at the continue prompt, or, for the
// horse's spruce, at the name entry, and never at the winning end.
TEST(SceneTable, EveryChoiceOffTheWinningPathLeadsToAGameOver) {
    for (const PathStep& step : winningPath) {
        if (step.key == 0) continue;
        for (const Choice& choice : scene(step.scene).wait.choices) {
            if (choice.key == step.key) continue;
            const std::set<SceneId> reached =
                reachableFrom(choice.target, {SceneId::continue_prompt, SceneId::name_entry});
            EXPECT_FALSE(reached.contains(SceneId::the_end))
                << "choice " << choice.key << " of " << ::testing::PrintToString(step.scene);
            const bool endsInGameOver = reached.contains(SceneId::continue_prompt);
            const bool backToNames = choice.target == SceneId::horse_spruce && reached.contains(SceneId::name_entry);
            EXPECT_TRUE(endsInGameOver || backToNames)
                << "choice " << choice.key << " of " << ::testing::PrintToString(step.scene);
        }
    }
}

// Lays a scene out on a screen model as the runner shows it, every typed
// line answered with Enter alone, and hands the screen to `look` after each step.
template <typename Look>
void layOut(const Scene& s, Look look) {
    Screen screen;
    for (const SceneStep& step : s.steps) {
        switch (step.kind) {
            case SceneStep::Kind::BlankLine:
            case SceneStep::Kind::TextLine: screen.printLine(step.text); break;
            case SceneStep::Kind::CursorPlacement: screen.moveCursor(step.row, step.column); break;
            case SceneStep::Kind::ColourChange: screen.setColour(static_cast<std::uint8_t>(step.colour)); break;
            case SceneStep::Kind::TypedAnswer:
            case SceneStep::Kind::TypedNumber:
                for (char c : step.text) screen.writeCharacter(static_cast<std::uint8_t>(c));
                screen.endLine();
                break;
            case SceneStep::Kind::Pause: break;
        }
        look(step, screen);
    }
}

// Every line of a scene ends on the row below the one it began on: a text
// that wrapped, or a line ended on row 24, which scrolls the window, would not.
TEST(SceneTable, NoTextIsLongerThanSixtyOneCharactersAndNoSceneWrapsOrScrolls) {
    for (const Scene& s : gameScenes) {
        SCOPED_TRACE(::testing::PrintToString(s.id));
        int rowBefore = 1;
        layOut(s, [&](const SceneStep& step, const Screen& screen) {
            EXPECT_LE(step.text.size(), 61u);
            const bool endsALine = step.kind != SceneStep::Kind::CursorPlacement &&
                                   step.kind != SceneStep::Kind::ColourChange && step.kind != SceneStep::Kind::Pause;
            if (endsALine) {
                EXPECT_EQ(screen.cursorRow(), rowBefore + 1) << "a line begun on row " << rowBefore;
            }
            rowBefore = screen.cursorRow();
        });
    }
}

// Frame k of the closing sequence shows the first k + 3 characters of the
// postscript, so the line grows by one character per pause.
TEST(SceneTable, TheEndTypesThePostscriptOneCharacterPerPause) {
    constexpr std::string_view postscript = cp437::convert<"   PS. Pelaa tätä uudestaan.">();
    std::size_t frames = 0;
    layOut(scene(SceneId::the_end), [&](const SceneStep& step, const Screen& screen) {
        if (step.kind != SceneStep::Kind::Pause) return;
        ++frames;
        std::string expected(postscript.substr(0, frames + 3));
        while (expected.back() == ' ') expected.pop_back();
        EXPECT_EQ(testing::rowText(screen, 9), expected) << "frame " << frames;
        EXPECT_EQ(testing::rowText(screen, 8), "       THE END.") << "frame " << frames;
        EXPECT_EQ(step.count, 35000) << "frame " << frames;
    });
    EXPECT_EQ(frames, postscript.size() - 3);
}

TEST(SceneTable, OnlyTheFarewellKeepsTheColourInForce) {
    for (const Scene& s : gameScenes)
        EXPECT_EQ(s.colour.has_value(), s.id != SceneId::farewell) << ::testing::PrintToString(s.id);
}

}  // namespace
}  // namespace zuba
