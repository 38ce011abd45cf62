#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/game.hpp"
#include "console/console.hpp"
#include "engine/scene_runner.hpp"
#include "terminal/terminal_presenter.hpp"
#include "tests/support/fake_terminal.hpp"
#include "windows/key_record.hpp"

// A walk through the game as a player makes it, for a Windows console and
// for a terminal alike: what the tests of the console's model and its
// benchmark play.
namespace zuba::testing {

// A PC key as a console's key record and as a terminal's bytes.
struct Press {
    KeyRecord record;
    std::string bytes;
};

inline Press typed(char c) { return {KeyRecord{true, 1, 0, 0, static_cast<char16_t>(c), 0}, std::string(1, c)}; }
inline Press named(std::uint16_t vk, std::string bytes, char16_t c = 0) {
    return {KeyRecord{true, 1, vk, 0, c, vk == virtualKey::enter ? 0u : controlKey::enhanced}, std::move(bytes)};
}
inline const Press enter = named(virtualKey::enter, "\r", u'\r');
inline const Press backspace = {KeyRecord{true, 1, virtualKey::back, 0, 8, 0}, "\x7f"};
inline const Press left = named(virtualKey::left, "\x1b[D");
inline const Press insert = named(virtualKey::insert, "\x1b[2~");
inline const Press end = named(virtualKey::end, "\x1b[F");

inline void typeIn(std::vector<Press>& keys, std::string_view text) {
    for (const char c : text) keys.push_back(typed(c));
}

// The name prompts, edited as a player edits: a slip, Backspace, a letter
// put in by Insert, End; then the callname and Enter at "Press Enter".
inline void nameEntry(std::vector<Press>& keys) {
    typeIn(keys, "Pekkx");
    keys.push_back(backspace);
    typeIn(keys, "a");
    keys.insert(keys.end(), {left, left, insert});
    typeIn(keys, "k");
    keys.push_back(end);
    keys.push_back(enter);
    typeIn(keys, "Zuba");
    keys.insert(keys.end(), {enter, enter});
}

// A walk of about 200 keys through the typed lines and the menus: from the
// title to home again and again, a game over each time (the prank calls,
// the marriage, the bus question and its typed answer), and the farewell.
inline std::vector<Press> walk() {
    std::vector<Press> keys = {typed('x')};
    for (int round = 0; round < 9; ++round) {
        nameEntry(keys);
        switch (round % 3) {
            case 0: keys.push_back(typed('2')); break;
            case 1: keys.push_back(typed('3')); break;
            case 2:
                keys.push_back(typed('4'));
                typeIn(keys, "en tiedä");
                keys.push_back(enter);
                break;
        }
        keys.push_back(typed('x'));
        keys.push_back(typed(round == 8 ? 'e' : 'k'));
    }
    return keys;
}

// The keys of a walk come this far apart, each in a wait of its own.
inline constexpr std::int64_t keyGapMillis = 100;

// The same walk on a terminal that draws as the console does: the bytes
// the terminal's renderer sends for it.
inline std::size_t terminalBytesFor(const std::vector<Press>& keys) {
    FakeTerminal terminal(FakeTerminal::Keys::FromTerminal, TerminalIo::ScreenKind::Terminal);
    for (std::size_t i = 0; i < keys.size(); ++i)
        terminal.type(keys[i].bytes, static_cast<std::int64_t>(i) * keyGapMillis);
    terminal.endInputAfterScript();
    const std::unique_ptr<Presenter> presenter =
        terminalPresenter(terminal, {.colours = TerminalFeatures::Colours::TrueColour,
                                     .blink = TerminalFeatures::Blink::Emulated,
                                     .window = TerminalFeatures::Window::LeftAlone});
    Console console(*presenter, gameConsole);
    SceneRunner runner(console, gameScenes, firstScene);
    try {
        runner.run();
    } catch (const RunEnded&) {
    }
    return terminal.written().size();
}

}  // namespace zuba::testing
