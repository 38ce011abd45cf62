#pragma once

#include "console/console.hpp"
#include "console/presenter.hpp"
#include "engine/scene_runner.hpp"
#include "story/closing.hpp"
#include "story/game.hpp"

namespace zuba {

// The console as this game needs it: a failure report names the module as
// the PC's program named itself, and a step of pause lasts so long that the
// closing's frames keep their pace.
inline constexpr ConsoleSetup gameConsole{
    .moduleName = "ZUBA    ",
    .pauseStep = story::frameMicroseconds / story::framePause,
};
static_assert(story::frameMicroseconds % story::framePause == 0, "a step of pause lasts whole microseconds");

// Plays the game on the presenter's view, from its first scene until a
// scene ends the run: endProgram then throws RunEnded, unless the presenter
// never comes back from the end.
[[noreturn]] inline void playGame(Presenter& presenter) {
    Console console(presenter, gameConsole);
    SceneRunner runner(console, gameScenes, firstScene);
    runner.run();
}

}  // namespace zuba
