#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/game.hpp"
#include "console/console.hpp"
#include "engine/scene_runner.hpp"
#include "terminal/terminal_env.hpp"
#include "terminal/terminal_presenter.hpp"
#include "tests/support/fake_terminal.hpp"
#include "tests/support/game_walk.hpp"
#include "tests/support/vt_replay.hpp"

namespace zuba {
namespace {

using testing::FakeTerminal;
using testing::VtReplay;

// A terminal as the walk meets it: what its environment says, what it
// answers to the start's queries, and what it makes of strings.
struct MacTerminal {
    const char* name;
    TerminalEnvironment environment;
    std::string answers;  // sent back at once after the first frame
    VtReplay::Strings strings;
};

// Terminal.app answers Primary DA as a VT100 and nothing else, and shows a
// DCS's body as text; over ssh TERM is all that tells of it. iTerm2 answers
// the kitty protocol's query, and DA1, here as a VT220 (doc/terminals.md
// names the sources). A terminal that answers nothing may be any of them, so it gets
// Terminal.app's way with strings.
const MacTerminal macTerminals[] = {
    {"Terminal.app of macOS 26",
     {.term = "xterm-256color", .termProgram = "Apple_Terminal", .termProgramVersion = "466"},
     "\x1b[?1;2c",
     VtReplay::Strings::ShownAsText},
    {"Terminal.app reached over ssh, TERM alone",
     {.term = "xterm-256color"},
     "\x1b[?1;2c",
     VtReplay::Strings::ShownAsText},
    {"iTerm2 3.5",
     {.term = "xterm-256color", .colorterm = "truecolor", .termProgram = "iTerm.app", .termProgramVersion = "3.5.0"},
     "\x1b[?0u\x1b[?62;4c",
     VtReplay::Strings::Parsed},
    {"a terminal that answers nothing at all", {.term = "xterm-256color"}, "", VtReplay::Strings::ShownAsText},
};

class MacTerminalWalk : public ::testing::TestWithParam<MacTerminal> {};

// The whole walk, from the title to the farewell: no screen of it shows a
// character that the game did not draw, and the end leaves none either.
TEST_P(MacTerminalWalk, ShowsNoStrayCharacterOnAnyScreen) {
    const MacTerminal& mac = GetParam();
    FakeTerminal terminal(FakeTerminal::Keys::FromTerminal, TerminalIo::ScreenKind::Terminal);
    if (!mac.answers.empty()) terminal.type(mac.answers, 1);
    std::int64_t at = 10;
    for (const testing::Press& key : testing::walk()) {
        terminal.type(key.bytes, at);
        at += testing::keyGapMillis;
    }
    terminal.endInputAfterScript();
    const std::unique_ptr<Presenter> presenter = terminalPresenter(terminal, terminalFeatures(mac.environment));
    Console console(*presenter, gameConsole);
    SceneRunner runner(console, gameScenes, firstScene);
    try {
        runner.run();
    } catch (const RunEnded&) {
    }
    EXPECT_FALSE(terminal.inputLeft()) << "the walk played to its end";

    VtReplay shown(mac.strings);
    shown.feed(terminal.written());
    EXPECT_EQ(shown.strayText, "") << "strings shown as text";
    EXPECT_EQ(shown.unknown, "");
    VtReplay parsed;
    parsed.feed(terminal.written());
    for (int row = 1; row <= screenRows; ++row) EXPECT_EQ(shown.text(row), parsed.text(row)) << "row " << row;
    EXPECT_EQ(shown.cursorShape, 0) << "no shape was reported: the terminal's own at the end";
}

INSTANTIATE_TEST_SUITE_P(Terminals, MacTerminalWalk, ::testing::ValuesIn(macTerminals),
                         [](const ::testing::TestParamInfo<MacTerminal>& info) {
                             std::string name;
                             for (const char c : std::string_view(info.param.name))
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             return name;
                         });

}  // namespace
}  // namespace zuba
