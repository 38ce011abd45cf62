#pragma once

#include <string>

#include "app/scene_table.hpp"
#include "console/console.hpp"
#include "console/record_presenter.hpp"
#include "console/snapshot.hpp"
#include "engine/scene_runner.hpp"
#include "fake_terminal.hpp"
#include "screen_text.hpp"

namespace zuba::testing {

// The whole game on a fake terminal whose keys are decoded as a terminal's
// and whose screen takes snapshots, so that a test can read every screen.
struct Game {
    FakeTerminal terminal{true, false};
    RecordPresenter presenter{terminal};
    Console console{presenter};
    SceneRunner runner{console, gameScenes};

    // Plays the keys from the title on until the run ends or the keys run out.
    bool play(std::string_view keys) {
        terminal.type(keys);
        terminal.endInputAfterScript();
        try {
            runner.run();
        } catch (const RunEnded&) {
            return true;
        }
        return false;
    }

    std::string row(int r) const { return rowText(console.screen(), r); }
};

}  // namespace zuba::testing
