#pragma once

// The command line. The game itself takes no arguments; --help and --version
// get the answers a user expects of any program, and anything else is refused
// before the screen is touched: a mistyped option must not start a game that
// takes over the screen.

#include <optional>
#include <string_view>

namespace zuba {

// What the answers say on the system the program runs on.
struct CommandLineSystem {
    std::string_view usage;  // the help's first line: how to call the program
    std::string_view guide;  // the help's second: where the manual is
    std::string_view notes;  // what the help adds about the system's terminals, line by line; empty for none
    bool slashQuestion;      // /? asks for the help too, as Windows programs take it
};

inline constexpr CommandLineSystem posixCommandLine{
    .usage = "usage: zuba [--help | --version]",
    .guide = "With no argument the game starts; the manual page tells how to play: man 6 zuba",
    .notes =
        "In macOS's Terminal, Home, End, Page Up and Page Down scroll its window: hold Shift to send them\n"
        "to the game, or have its profile's Keyboard settings send them. Ctrl with the arrows is macOS's\n"
        "own: Option with Left and Right moves by words in a typed line, there and in iTerm2.",
    .slashQuestion = false,
};
inline constexpr CommandLineSystem windowsCommandLine{
    .usage = "usage: zuba [--help | --version | /?]",
    .guide = "With no argument the game starts; MANUAL.txt, beside zuba.exe, tells how to play",
    .notes = {},
    .slashQuestion = true,
};

// Writes the answer to the arguments of main, if they ask for one, and gives
// the exit status to end with; none when there are no arguments and the game
// is to be played.
std::optional<int> replyToCommandLine(int argc, const char* const* argv, const CommandLineSystem& system);

}  // namespace zuba
