#include <memory>
#include <optional>

#include "app/arguments.hpp"
#include "app/front_end.hpp"
#include "app/game.hpp"
#include "terminal/posix_terminal.hpp"

int main(int argc, char** argv) {
    if (const std::optional<int> status = zuba::replyToCommandLine(argc, argv, zuba::posixCommandLine)) return *status;
    return zuba::runToTheEnd([] {
        zuba::PosixTerminal terminal;
        const std::unique_ptr<zuba::Presenter> presenter = zuba::presenterFor(terminal, terminal.features());
        zuba::playGame(*presenter);
    });
}
