#pragma once

#include <cstdio>
#include <new>
#include <string_view>

#include "console/console.hpp"
#include "console/failure.hpp"
#include "console/presenter.hpp"
#include "engine/scene_runner.hpp"
#include "story/game.hpp"

namespace zuba {

// The console as this game needs it: a failure report names the module as
// the PC's program named itself.
inline constexpr ConsoleSetup gameConsole{.moduleName = "ZUBA    "};

// Plays the game on the presenter's view, from its first scene until a
// scene ends the run: endProgram then throws RunEnded, unless the presenter
// never comes back from the end.
[[noreturn]] inline void playGame(Presenter& presenter) {
    Console console(presenter, gameConsole);
    SceneRunner runner(console, gameScenes, firstScene);
    runner.run();
}

// The program's run, whatever the system: `play` takes the screen and the
// keys, makes the presenter and plays, and every end of it gives exit
// status 0. Too little memory, at the start or later in the run, ends it
// with the report that has no address and waits for no key; the screen has
// been restored by then.
template <typename Play>
int runToTheEnd(Play play) {
    try {
        play();
    } catch (const RunEnded&) {
        return 0;
    } catch (const std::bad_alloc&) {
        const std::string_view message = failures::outOfMemory.message;
        std::fputs("\r\n", stdout);
        std::fwrite(message.data(), 1, message.size(), stdout);
        std::fputs("\r\n", stdout);
    }
    return 0;
}

}  // namespace zuba
