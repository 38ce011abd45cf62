/*
 * Treats the scene table as a graph, with scenes as nodes and the targets of their waits as edges,
 * and checks its shape without running the game. targetsOf gives the edges of one scene,
 * reachableFrom follows them from a start, and follow takes the single edge that a key chooses.
 * The winning path is written out here key by key, so the tests can tell the way to the end from
 * the choices that leave it. Looking scenes up by id relies on the table being in id order, which
 * the first test checks.
 */
#include <gtest/gtest.h>

#include <queue>
#include <set>
#include <vector>

#include "app/scene_table.hpp"

namespace zuba {
namespace {

// A menu gives one target per choice, so the same scene may appear twice; the end of a run gives
// none.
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

// Searches breadth first and includes the start. Scenes in stopAt are counted as reached, but
// their own targets are not followed.
std::set<SceneId> reachableFrom(SceneId start, const std::set<SceneId>& stopAt = {}) {
    std::set<SceneId> seen{start};
    std::queue<SceneId> next;
    next.push(start);
    while (!next.empty()) {
        const SceneId id = next.front();
        next.pop();
        if (stopAt.contains(id)) continue;
        // insert reports whether the scene is new, so each one is queued once and the search ends
        // even though the story loops back through the name entry.
        for (SceneId target : targetsOf(scene(id)))
            if (seen.insert(target).second) next.push(target);
    }
    return seen;
}

TEST(SceneTable, HoldsOneSceneForEachIdAtItsIndex) {
    ASSERT_EQ(gameScenes.size(), 61u);
    for (std::size_t i = 0; i < gameScenes.size(); ++i) EXPECT_EQ(indexOf(gameScenes[i].id), i);
}

// The four counts add up to the 61 scenes: 19 + 39 + 1 + 2.
TEST(SceneTable, CountsOfEachKindOfWait) {
    int menus = 0, anyKeys = 0, straightOn = 0, ends = 0;
    for (const Scene& s : gameScenes) {
        switch (s.wait.kind) {
            case SceneWait::Kind::Menu: ++menus; break;
            case SceneWait::Kind::AnyKey: ++anyKeys; break;
            case SceneWait::Kind::StraightOn: ++straightOn; break;
            case SceneWait::Kind::EndOfRun: ++ends; break;
        }
    }
    EXPECT_EQ(menus, 19);
    EXPECT_EQ(anyKeys, 39);
    EXPECT_EQ(straightOn, 1);
    EXPECT_EQ(ends, 2);
}

TEST(SceneTable, GameOversAreTheAnyKeyScenesThatLeadToTheContinuePrompt) {
    int gameOvers = 0;
    for (const Scene& s : gameScenes)
        if (s.wait.kind == SceneWait::Kind::AnyKey && s.wait.target == SceneId::continue_prompt) ++gameOvers;
    // Of the 39 any-key scenes, 3 remain that lead somewhere else; the shotgun, on the winning
    // path, is one.
    EXPECT_EQ(gameOvers, 36);
}

TEST(SceneTable, EveryTargetIsAKnownSceneAndEverySceneIsReachableFromTheTitle) {
    const std::set<SceneId> reached = reachableFrom(SceneId::title);
    // The set holds each id once, so reaching as many as there are scenes means that none is left
    // out.
    EXPECT_EQ(reached.size(), sceneCount);
    for (const Scene& s : gameScenes)
        for (SceneId target : targetsOf(s)) EXPECT_LT(indexOf(target), sceneCount);
}

// One scene of the way and the key pressed there; the scene it leads to is that of the next step.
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
    // This failure does not stop the test. The title is not on the winning path, so the caller's
    // next comparison fails too.
    ADD_FAILURE() << "no choice " << step.key;
    return SceneId::title;
}

TEST(SceneTable, TheWinningPathLeadsFromHomeToTheEnd) {
    SceneId at = SceneId::home;
    for (const PathStep& step : winningPath) {
        // Stops at the first wrong turn, since later steps would be compared with a way already
        // lost.
        ASSERT_EQ(at, step.scene);
        at = follow(step);
    }
    EXPECT_EQ(at, SceneId::the_end);
}

// Every other choice on the way ends at the continue prompt, or, for the
// horse's spruce, at the name entry, and never at the winning end.
TEST(SceneTable, EveryChoiceOffTheWinningPathLeadsToAGameOver) {
    for (const PathStep& step : winningPath) {
        // An any-key wait has a single target, so there is no other choice to try.
        if (step.key == 0) continue;
        for (const Choice& choice : scene(step.scene).wait.choices) {
            if (choice.key == step.key) continue;
            const std::set<SceneId> reached =
                reachableFrom(choice.target, {SceneId::continue_prompt, SceneId::name_entry});
            EXPECT_FALSE(reached.contains(SceneId::the_end));
            const bool endsInGameOver = reached.contains(SceneId::continue_prompt);
            // At outside, for example, 2 is on the path and 1 leads to the horse's spruce, the one
            // wrong choice allowed to return to the names without a game over.
            const bool backToNames = choice.target == SceneId::horse_spruce && reached.contains(SceneId::name_entry);
            EXPECT_TRUE(endsInGameOver || backToNames)
                << "choice " << choice.key << " of scene " << indexOf(step.scene);
        }
    }
}

TEST(SceneTable, NoTextIsLongerThanSixtyOneCharactersAndNoSceneScrolls) {
    std::size_t longest = 0;
    for (const Scene& s : gameScenes) {
        // Follows the cursor's row through the steps, one row down for each line ended, without
        // allowing for wrapped text.
        int row = 1;
        for (const SceneStep& step : s.steps) {
            longest = std::max(longest, step.text.size());
            if (step.kind == SceneStep::Kind::CursorPlacement) {
                // For a cursor placement, first is the new row.
                row = step.first;
            } else if (step.kind != SceneStep::Kind::ColourChange && step.kind != SceneStep::Kind::Pause) {
                EXPECT_LT(row, 24) << "scene " << indexOf(s.id) << " ends a line on row 24 and scrolls";
                ++row;
            }
        }
    }
    // Compared for equality, so a shortened longest text is noticed as well as a longer one.
    EXPECT_EQ(longest, 61u);
}

TEST(SceneTable, OnlyTheFarewellKeepsTheColourInForce) {
    // Equality of the two conditions checks both directions: the farewell has no colour of its
    // own, and every other scene has one.
    for (const Scene& s : gameScenes) EXPECT_EQ(s.colour.has_value(), s.id != SceneId::farewell) << indexOf(s.id);
}

}  // namespace
}  // namespace zuba
