#pragma once

#include <memory>

#include "console/key_source.hpp"
#include "console/presenter.hpp"
#include "console/terminal_io.hpp"
#include "record/record_presenter.hpp"
#include "terminal/key_input.hpp"
#include "terminal/terminal_presenter.hpp"
#include "windows/console_io.hpp"
#include "windows/console_keys.hpp"
#include "windows/windows_presenter.hpp"

namespace zuba {

// The way the game is shown: frames on a terminal that can place the cursor,
// or else a plain record of its screens, whose keys are read as a
// terminal's are: decoded from a terminal, a byte a key from a pipe.
inline std::unique_ptr<Presenter> presenterFor(TerminalIo& io) {
    if (io.screenIsTerminal()) return std::make_unique<TerminalPresenter>(io);
    return std::make_unique<RecordPresenter>(io, std::make_unique<KeyInput>(io));
}

// On Windows: the game in the console where the screen is one, else the
// plain record, written to the pipe or file of `streams`; the keys from the
// console's key records, or a byte a key from the pipe or file of `streams`.
inline std::unique_ptr<Presenter> presenterFor(ConsoleIo& console, TerminalIo& streams) {
    std::unique_ptr<KeySource> keys;
    if (console.keysFromConsole())
        keys = std::make_unique<ConsoleKeys>(console);
    else
        keys = std::make_unique<KeyInput>(streams);
    if (console.screenIsConsole()) return std::make_unique<WindowsPresenter>(console, std::move(keys));
    return std::make_unique<RecordPresenter>(streams, std::move(keys));
}

}  // namespace zuba
