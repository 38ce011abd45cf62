// Plays the walks of the Windows tests on the models of the consoles that
// the Windows edition runs in, and tells what it measured, one "name value"
// line each. On the console of Windows 10 22H2, as cmd opens it with a
// shell's rows on its screen:
//
//   keys                        the keys of the walk of about 200 keys
//   console_bytes_per_key       what the console was sent by VT, per key (UTF-8)
//   terminal_bytes_per_key      what a terminal drawn by the same renderer was sent, per key
//   rows_before_the_game        the shell's rows on the console's screen at the start
//   rows_above_the_window       the console's scrollback at the end: the rows above its window
//   erase_alls                  the ED 2 that the console was sent
//   blink_bytes_per_turn        a blinking line's cost at each of 100 turns of the blink
//
// And for each console (console: Windows 10 22H2; console_1511: Windows 10
// 1511, which has no alternate screen; terminal: Windows Terminal behind the pseudo-console), on
// the walk whose window is made narrower, smaller than the game and as large
// again at home:
//
//   CONSOLE_rows_moved               rows of the player's console before the game that are not as they were after it
//   CONSOLE_resized_picture_copies   rows after the game that hold the picture shown while it was resized
//   CONSOLE_last_picture_copies      rows after the game that hold the last picture's farewell
//   CONSOLE_keys_until_resize_seen   keys pressed, a second apart, before a shorter window is seen
//   CONSOLE_split_rows_left          rows of a picture that a window made narrower split into the
//                                    player's console, where they stay after the game
//   CONSOLE_resizing_bytes_per_key   what the console was sent by VT per key of that walk
//   CONSOLE_terminal_bytes_per_key   and what a terminal was, with the same sizes
//
//   zuba_windows_model_walk
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/game_on_model.hpp"
#include "tests/support/game_walk.hpp"

namespace {

using zuba::testing::GameOnModel;
using zuba::testing::Timeline;
using zuba::testing::WindowsModel;

constexpr int shellRows = 12;
constexpr int blinkTurns = 100;

void walkOnTheConsole(const std::vector<zuba::testing::Press>& keys) {
    GameOnModel on;
    on.model.printBefore(shellRows);
    const std::size_t rowsBefore = on.model.history().size();
    on.start();
    on.press(keys, 0);
    on.play();
    const double perKey = static_cast<double>(on.model.vtBytes()) / static_cast<double>(keys.size());
    std::printf("console_bytes_per_key %.1f\n", perKey);
    std::printf("rows_before_the_game %zu\n", rowsBefore);
    std::printf("rows_above_the_window %d\n", on.model.rowsAboveWindow());
    std::printf("erase_alls %d\n", on.model.eraseAlls());
}

void blinkOnTheConsole() {
    GameOnModel on;
    on.start();
    on.game->setColor(zuba::blinking(zuba::colour::green));
    on.game->printLine("Kuva 1");
    on.model.press(zuba::testing::typed('1').record, blinkTurns * zuba::blinkPhaseMicroseconds / 1000 + 100);
    on.game->pollKey();
    const std::size_t first = on.model.vtBytes();
    while (on.game->pollKey().empty()) {
    }
    std::printf("blink_bytes_per_turn %.1f\n", static_cast<double>(on.model.vtBytes() - first) / blinkTurns);
}

struct Model {
    const char* name;
    WindowsModel::Setup setup;
};

void resizingWalk(const Model& model) {
    const Timeline walk = zuba::testing::resizingWalk(zuba::testing::WalkEnd::Farewell);
    GameOnModel on(model.setup);
    on.model.printBefore(shellRows * 4);
    const std::vector<WindowsModel::RowCells> before = on.model.history();
    on.start();
    on.happen(walk);
    on.play();
    const double keys = static_cast<double>(walk.keys.size());
    std::printf("%s_rows_moved %d\n", model.name, on.model.rowsMoved(before));
    std::printf("%s_resized_picture_copies %d\n", model.name, on.model.rowsHolding(u"You are at home."));
    std::printf("%s_last_picture_copies %d\n", model.name, on.model.rowsHolding(u"SOLOOOOOONGGG"));
    std::printf("%s_resizing_bytes_per_key %.1f\n", model.name, static_cast<double>(on.model.vtBytes()) / keys);
    std::printf(
        "%s_terminal_bytes_per_key %.1f\n", model.name,
        static_cast<double>(zuba::testing::terminalBytesFor(walk, model.setup.window, on.host->vtFeatures())) / keys);
}

// A screen that waits for a key, its window made shorter than the game;
// then keys that do nothing, a second apart, until the notice shows.
void keysUntilAResizeIsSeen(const Model& model) {
    GameOnModel on(model.setup);
    on.start();
    constexpr std::int64_t resizedAt = 1000;
    constexpr std::int64_t keysAtMost = 10;
    on.model.resizeWindow({20, model.setup.window.columns}, resizedAt);
    for (std::int64_t k = 1; k <= keysAtMost; ++k)
        on.model.press(zuba::testing::typed('x').record, resizedAt + k * 1000);
    on.model.closeWindow(resizedAt + (keysAtMost + 1) * 1000);
    try {
        for (;;) on.game->pollKey();
    } catch (const zuba::RunEnded&) {
        // the window closed after the last key
    }
    std::int64_t keys = keysAtMost;
    for (const WindowsModel::Change& change : on.model.firstRowChanges())
        if (change.at >= resizedAt * 1000 && change.firstRow.starts_with(u"The game needs")) {
            keys = (change.at / 1000 - resizedAt) / 1000;
            break;
        }
    std::printf("%s_keys_until_resize_seen %lld\n", model.name, static_cast<long long>(keys));
}

// A picture of long rows with the cursor below them, and the window made
// 40 columns wide and as wide again: the rows of it that stay in the
// player's console after the game, which shows another picture last.
void rowsSplitIntoTheScrollback(const Model& model) {
    GameOnModel on(model.setup);
    on.model.printBefore(shellRows);
    on.start();
    for (int row = 1; row <= 10; ++row) {
        on.game->locate(row, 1);
        on.game->printLine("     Soitit vahingossa poliisin numeroon ja j\x84it kiinni!");
    }
    on.game->locate(20, 1);
    on.model.resizeWindow({model.setup.window.rows, 40}, 100);
    on.model.resizeWindow(model.setup.window, 200);
    on.model.press(zuba::testing::typed('1').record, 300);
    while (on.game->pollKey().empty()) {
    }
    on.game->clearScreen();
    on.endTheRun();
    std::printf("%s_split_rows_left %d\n", model.name, on.model.rowsHolding(u"Soitit vahingossa"));
}

}  // namespace

int main() {
    const std::vector<zuba::testing::Press> keys = zuba::testing::walk();
    std::printf("keys %zu\n", keys.size());
    walkOnTheConsole(keys);
    std::printf("terminal_bytes_per_key %.1f\n",
                static_cast<double>(zuba::testing::terminalBytesFor(keys)) / static_cast<double>(keys.size()));
    blinkOnTheConsole();
    const Model models[] = {
        {"console", {.window = zuba::testing::cmdWindow}},
        {"console_1511", {.build = 10586, .window = zuba::testing::cmdWindow}},
        {"terminal",
         {.host = WindowsModel::Host::TerminalBehindConpty, .build = 22631, .window = zuba::testing::cmdWindow}},
    };
    for (const Model& model : models) {
        resizingWalk(model);
        keysUntilAResizeIsSeen(model);
        rowsSplitIntoTheScrollback(model);
    }
}
