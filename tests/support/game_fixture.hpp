#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/game.hpp"
#include "console/console.hpp"
#include "engine/scene_runner.hpp"
#include "record/record_presenter.hpp"
#include "record/snapshot.hpp"
#include "tests/support/fake_terminal.hpp"
#include "tests/support/printers.hpp"
#include "tests/support/screen_text.hpp"
#include "vt/key_input.hpp"

namespace zuba::testing {

// The whole game on a fake terminal whose keys are decoded as a terminal's
// and whose screen takes snapshots, so that a test can read every screen.
struct Game {
    FakeTerminal terminal{FakeTerminal::Keys::FromTerminal, TerminalIo::ScreenKind::Record};
    RecordPresenter presenter{terminal, std::make_unique<KeyInput>(terminal, KeyDecoder::Host::AnyTerminal),
                              Marks::Kept};
    Console console{presenter, gameConsole};
    SceneRunner runner{console, gameScenes, firstScene};

    // Plays from the first scene on until the run ends: `keys` come in one read,
    // `later` in a read of its own once all of `keys` have been taken, and
    // then the keys run out. The run ends only by endProgram, so this comes
    // back when a scene ended it or when it wanted a key past the last.
    void play(std::string_view keys, std::string_view later = {}) {
        terminal.type(keys);
        if (!later.empty()) terminal.type(later);
        terminal.endInputAfterScript();
        try {
            runner.run();
        } catch (const RunEnded&) {
            return;
        }
    }

    // The keys of `later` were never read: the run ended before it wanted them.
    bool laterKeysUnread() const { return terminal.inputLeft(); }

    std::string row(int r) const { return rowText(console.screen(), r); }
};

}  // namespace zuba::testing
