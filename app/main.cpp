#include <cstdio>
#include <memory>
#include <new>
#include <optional>

#include "app/arguments.hpp"
#include "app/front_end.hpp"
#include "app/game.hpp"
#include "console/console.hpp"
#include "terminal/posix_terminal.hpp"

int main(int argc, char** argv) {
    if (const std::optional<int> status = zuba::replyToCommandLine(argc, argv)) return *status;
    try {
        zuba::PosixTerminal terminal;
        const std::unique_ptr<zuba::Presenter> presenter = zuba::presenterFor(terminal, terminal.features());
        zuba::playGame(*presenter);
    } catch (const zuba::RunEnded&) {
        return 0;
    } catch (const std::bad_alloc&) {
        // Too little memory, at the start or later in the run; the terminal
        // has been given back by now. The report has no address and waits
        // for no key.
        std::fputs("\r\nOut of memory\r\n", stdout);
    }
    return 0;
}
