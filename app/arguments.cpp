#include "app/arguments.hpp"

#include <cstdio>
#include <span>
#include <string_view>

namespace zuba {

namespace {

constexpr std::string_view usage =
    "usage: zuba [--help | --version]\n"
    "With no argument the game starts; the manual page tells how to play: man 6 zuba\n";

}  // namespace

// Help is the fuller answer, so it wins over --version; a refusal goes to
// standard error with status 2, an answer to standard output with status 0.
std::optional<int> replyToCommandLine(int argc, const char* const* argv) {
    const std::span<const char* const> all(argv, static_cast<std::size_t>(argc));
    const std::span<const char* const> arguments = all.empty() ? all : all.subspan(1);
    if (arguments.empty()) return std::nullopt;
    bool help = false;
    for (const std::string_view argument : arguments) {
        if (argument == "--help") {
            help = true;
        } else if (argument != "--version") {
            std::fprintf(stderr, "zuba: unknown argument '%.*s'; try 'zuba --help'\n",
                         static_cast<int>(argument.size()), argument.data());
            return 2;
        }
    }
    std::fputs(help ? usage.data() : "zuba " ZUBA_VERSION "\n", stdout);
    return 0;
}

}  // namespace zuba
