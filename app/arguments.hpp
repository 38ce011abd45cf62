#pragma once

// The command line. The game itself takes no arguments; --help and --version
// get the answers a user expects of any program, and anything else is refused
// before the terminal is touched, so that a mistyped option never starts the
// game in a shell script or leaves the terminal in raw mode.

#include <optional>
#include <span>
#include <string>

namespace zuba {

// What the command line asks for instead of the game.
struct CommandLineAnswer {
    enum class Stream { output, error };
    Stream stream;     // where `text` goes: standard output for an answer, standard error for a refusal
    std::string text;  // ended by a line break
    int exitStatus;    // 0 for an answer, 2 for a refusal
};

// The answer to the arguments that follow the program's name; none when there
// are none, and the game is played.
std::optional<CommandLineAnswer> answerCommandLine(std::span<const char* const> arguments);

// Writes the answer to the arguments of main, if they ask for one, and gives
// the exit status to end with; none when the game is to be played.
std::optional<int> replyToCommandLine(int argc, const char* const* argv);

}  // namespace zuba
