#include "app/arguments.hpp"

#include <cstdio>
#include <span>

namespace zuba {

namespace {

void writeLine(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

}  // namespace

// Help is the fuller answer, so it wins over --version; a refusal goes to
// standard error with status 2, an answer to standard output with status 0.
std::optional<int> replyToCommandLine(int argc, const char* const* argv, const CommandLineSystem& system) {
    const std::span<const char* const> all(argv, static_cast<std::size_t>(argc));
    const std::span<const char* const> arguments = all.empty() ? all : all.subspan(1);
    if (arguments.empty()) return std::nullopt;
    bool help = false;
    for (const std::string_view argument : arguments) {
        if (argument == "--help" || (system.slashQuestion && argument == "/?")) {
            help = true;
        } else if (argument != "--version") {
            std::fprintf(stderr, "zuba: unknown argument '%.*s'; try 'zuba --help'\n",
                         static_cast<int>(argument.size()), argument.data());
            return 2;
        }
    }
    if (help) {
        writeLine(system.usage);
        writeLine(system.guide);
        if (!system.notes.empty()) writeLine(system.notes);
    } else {
        writeLine("zuba " ZUBA_VERSION);
    }
    return 0;
}

}  // namespace zuba
