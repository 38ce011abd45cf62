#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/game.hpp"
#include "app/windows_front_end.hpp"
#include "console/console.hpp"
#include "engine/scene_runner.hpp"
#include "tests/support/fake_terminal.hpp"
#include "tests/support/game_walk.hpp"
#include "tests/support/windows_model.hpp"
#include "windows/windows_host.hpp"

namespace zuba::testing {

// The game on the model, as the Windows program puts it together: the
// console taken once the model is set up, the keys of a pipe unused.
struct GameOnModel {
    WindowsModel model;
    FakeTerminal pipe{FakeTerminal::Keys::FromPipe, TerminalIo::ScreenKind::Record};
    std::optional<WindowsHost> host;
    std::unique_ptr<Presenter> presenter;
    std::optional<Console> game;

    GameOnModel() = default;
    explicit GameOnModel(WindowsModel::Setup setup) : model(setup) {}

    void start() {
        host.emplace(model);
        presenter = presenterFor(*host, pipe, pipe);
        game.emplace(*presenter, gameConsole);
    }
    void press(const std::vector<Press>& keys, std::int64_t fromMillis) {
        for (std::size_t i = 0; i < keys.size(); ++i)
            model.press(keys[i].record, fromMillis + static_cast<std::int64_t>(i) * keyGapMillis);
    }
    void happen(const Timeline& walk) {
        for (const Timeline::Key& key : walk.keys) model.press(key.press.record, key.atMillis);
        for (const Timeline::Size& size : walk.sizes) model.resizeWindow(size.size, size.atMillis);
    }
    // Plays the whole game to its end, as the program does.
    void play() {
        SceneRunner runner(*game, gameScenes, firstScene);
        try {
            runner.run();
        } catch (const RunEnded&) {
            return;
        }
    }
    void endTheRun() {
        try {
            game->endProgram();
        } catch (const RunEnded&) {
            return;
        }
    }
};

}  // namespace zuba::testing
