#pragma once

// The command line. The game itself takes no arguments; --help and --version
// get the answers a user expects of any program, and anything else is refused
// before the terminal is touched: a mistyped option must not start a game
// that takes over the screen.

#include <optional>

namespace zuba {

// Writes the answer to the arguments of main, if they ask for one, and gives
// the exit status to end with; none when there are no arguments and the game
// is to be played.
std::optional<int> replyToCommandLine(int argc, const char* const* argv);

}  // namespace zuba
