#include <memory>
#include <optional>

#include "app/arguments.hpp"
#include "app/game.hpp"
#include "app/windows_front_end.hpp"
#include "windows/system_console.hpp"
#include "windows/windows_console.hpp"
#include "windows/windows_streams.hpp"

int main(int argc, char** argv) {
    if (const std::optional<int> status = zuba::replyToCommandLine(argc, argv, zuba::windowsCommandLine))
        return *status;
    return zuba::runToTheEnd([] {
        zuba::SystemConsole system;
        zuba::WindowsConsole console(system);
        zuba::WindowsStreams streams(system);
        const std::unique_ptr<zuba::Presenter> presenter = zuba::presenterFor(console, streams);
        zuba::playGame(*presenter);
    });
}
