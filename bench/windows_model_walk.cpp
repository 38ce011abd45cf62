// Plays the walk of about 200 keys of the console's tests on the model of the
// consoles of Windows 10 and 11, as the Windows program draws there by VT,
// and the same walk on a terminal drawn by the same renderer, and tells what
// it measured, one "name value" line each:
//
//   keys                        the keys of the walk
//   console_bytes_per_key       what the console was sent by VT, per key (UTF-8)
//   terminal_bytes_per_key      what the terminal was sent, per key
//   rows_before_the_game        the shell's rows on the console's screen at the start
//   rows_above_the_window       the console's scrollback at the end: the rows above its window
//   erase_alls                  the ED 2 that the console was sent
//   blink_bytes_per_turn        a blinking line's cost at each of 100 turns of the blink
//
//   zuba_windows_model_walk
#include <cstdio>
#include <vector>

#include "tests/support/game_on_model.hpp"
#include "tests/support/game_walk.hpp"

namespace {

using zuba::testing::GameOnModel;

constexpr int shellRows = 12;
constexpr int blinkTurns = 100;

void walkOnTheConsole(const std::vector<zuba::testing::Press>& keys) {
    GameOnModel on;
    on.model.printBefore(shellRows);
    on.start();
    on.press(keys, 0);
    on.play();
    const double perKey = static_cast<double>(on.model.vtBytes()) / static_cast<double>(keys.size());
    std::printf("console_bytes_per_key %.1f\n", perKey);
    std::printf("rows_before_the_game %d\n", shellRows);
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

}  // namespace

int main() {
    const std::vector<zuba::testing::Press> keys = zuba::testing::walk();
    std::printf("keys %zu\n", keys.size());
    walkOnTheConsole(keys);
    std::printf("terminal_bytes_per_key %.1f\n",
                static_cast<double>(zuba::testing::terminalBytesFor(keys)) / static_cast<double>(keys.size()));
    blinkOnTheConsole();
}
