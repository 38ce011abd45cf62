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

// Ctrl+Break as a console reports it; a terminal's Ctrl-C, which breaks a typed line too.
inline const Press ctrlBreak = {
    KeyRecord{true, 1, virtualKey::cancel, 0x46, 0, controlKey::leftCtrl | controlKey::enhanced}, "\x03"};

// A walk as it happens: each key at its moment, and the window's sizes meanwhile.
struct Timeline {
    struct Key {
        Press press;
        std::int64_t atMillis;
    };
    struct Size {
        TerminalSize size;
        std::int64_t atMillis;
    };
    std::vector<Key> keys;
    std::vector<Size> sizes;
    std::int64_t resizedFromMillis = 0;  // the stop at home, where the window changes size
    std::int64_t shrunkAtMillis = 0;     // the window made smaller than the game
    std::int64_t grownAtMillis = 0;      // and as large again as it began

    void add(const std::vector<Press>& presses, std::int64_t& atMillis) {
        for (const Press& p : presses) {
            keys.push_back({p, atMillis});
            atMillis += keyGapMillis;
        }
    }
};

// The window that cmd opens in on Windows 10 and 11.
inline constexpr TerminalSize cmdWindow{30, 120};

// How a walk ends: by the farewell after a game over, or by a break in a
// typed line and the key that the report waits for.
enum class WalkEnd : std::uint8_t { Farewell, Break };

// The walk, from the title to home; there, with nothing blinking, the
// window is made narrower, then shorter and smaller than the game, then
// smaller still, and a second later as large as it began; then the walk
// goes on to its end.
inline Timeline resizingWalk(WalkEnd end) {
    Timeline timeline;
    std::int64_t at = 0;
    std::vector<Press> opening = {typed('x')};
    nameEntry(opening);
    timeline.add(opening, at);
    at += 1000;
    timeline.resizedFromMillis = at;
    const TerminalSize sizes[] = {{30, 100}, {20, 100}, {20, 40}, cmdWindow};
    for (const TerminalSize size : sizes) {
        timeline.sizes.push_back({size, at});
        at += 1000;
    }
    timeline.shrunkAtMillis = timeline.sizes[1].atMillis;
    timeline.grownAtMillis = timeline.sizes[3].atMillis;
    if (end == WalkEnd::Farewell) {
        const std::vector<Press> whole = walk();
        timeline.add({whole.begin() + static_cast<std::ptrdiff_t>(opening.size()), whole.end()}, at);
        return timeline;
    }
    std::vector<Press> typing = {typed('4')};
    typeIn(typing, "en ti");
    typing.push_back(ctrlBreak);
    timeline.add(typing, at);
    at += 1000;  // the report's delay, in which keys are thrown away
    timeline.add({typed('x')}, at);
    return timeline;
}

// The same walk on a terminal that draws as the console does: the bytes
// the terminal's renderer sends for it.
inline std::size_t terminalBytesFor(const Timeline& walk, TerminalSize window, const TerminalFeatures& features) {
    FakeTerminal terminal(FakeTerminal::Keys::FromTerminal, TerminalIo::ScreenKind::Terminal);
    terminal.resize(window);
    for (const Timeline::Key& key : walk.keys) terminal.type(key.press.bytes, key.atMillis);
    for (const Timeline::Size& size : walk.sizes) terminal.resize(size.size, size.atMillis);
    terminal.endInputAfterScript();
    const std::unique_ptr<Presenter> presenter = terminalPresenter(terminal, features);
    Console console(*presenter, gameConsole);
    SceneRunner runner(console, gameScenes, firstScene);
    try {
        runner.run();
    } catch (const RunEnded&) {
    }
    return terminal.written().size();
}

// A walk of keys alone, this far apart.
inline Timeline timelineOf(const std::vector<Press>& keys) {
    Timeline walk;
    std::int64_t at = 0;
    walk.add(keys, at);
    return walk;
}
// What the console of Windows 10 22H2 takes.
inline constexpr TerminalFeatures windowsFeatures{.colours = TerminalFeatures::Colours::TrueColour,
                                                  .cursor = TerminalFeatures::Cursor::DecscusrUnrestored,
                                                  .blink = TerminalFeatures::Blink::Emulated,
                                                  .window = TerminalFeatures::Window::LeftAlone,
                                                  .buffer = TerminalFeatures::Buffer::Alternate};
inline std::size_t terminalBytesFor(const std::vector<Press>& keys) {
    return terminalBytesFor(timelineOf(keys), {}, windowsFeatures);
}

}  // namespace zuba::testing
