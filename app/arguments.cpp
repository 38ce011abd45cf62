#include "app/arguments.hpp"

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace zuba {

namespace {

constexpr std::string_view usage =
    "usage: zuba [--help | --version]\n"
    "With no argument the game starts; the manual page tells how to play: man 6 zuba\n";

// What the command line asks for instead of the game.
struct CommandLineAnswer {
    enum class Stream { output, error };
    Stream stream;     // where `text` goes: standard output for an answer, standard error for a refusal
    std::string text;  // ended by a line break
    int exitStatus;    // 0 for an answer, 2 for a refusal
};

// The answer to the arguments that follow the program's name; none when there
// are none. Help is the fuller answer, so it wins over --version.
std::optional<CommandLineAnswer> answerCommandLine(std::span<const char* const> arguments) {
    if (arguments.empty()) return std::nullopt;
    bool help = false;
    for (const std::string_view argument : arguments) {
        if (argument == "--help") {
            help = true;
        } else if (argument != "--version") {
            return CommandLineAnswer{CommandLineAnswer::Stream::error,
                                     "zuba: unknown argument '" + std::string(argument) + "'; try 'zuba --help'\n", 2};
        }
    }
    if (help) return CommandLineAnswer{CommandLineAnswer::Stream::output, std::string(usage), 0};
    return CommandLineAnswer{CommandLineAnswer::Stream::output, "zuba " ZUBA_VERSION "\n", 0};
}

}  // namespace

std::optional<int> replyToCommandLine(int argc, const char* const* argv) {
    const std::span<const char* const> arguments(argv, static_cast<std::size_t>(argc));
    const std::optional<CommandLineAnswer> answer =
        answerCommandLine(arguments.empty() ? arguments : arguments.subspan(1));
    if (!answer) return std::nullopt;
    std::fputs(answer->text.c_str(), answer->stream == CommandLineAnswer::Stream::output ? stdout : stderr);
    return answer->exitStatus;
}

}  // namespace zuba
