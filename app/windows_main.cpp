#include <memory>
#include <optional>

#include "app/arguments.hpp"
#include "app/game.hpp"
#include "app/windows_front_end.hpp"
#include "windows/system_api.hpp"
#include "windows/windows_host.hpp"
#include "windows/windows_streams.hpp"

int main(int argc, char** argv) {
    if (const std::optional<int> status = zuba::replyToCommandLine(argc, argv, zuba::windowsCommandLine))
        return *status;
    return zuba::runToTheEnd([] {
        zuba::SystemApi system;
        zuba::WindowsHost windows(system);
        zuba::WindowsStreams streams(system);
        const std::unique_ptr<zuba::Presenter> presenter = zuba::presenterFor(windows, streams, streams);
        zuba::playGame(*presenter);
    });
}
