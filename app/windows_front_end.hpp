#pragma once

#include <memory>

#include "console/key_source.hpp"
#include "console/presenter.hpp"
#include "console/terminal_io.hpp"
#include "record/record_presenter.hpp"
#include "vt/key_input.hpp"
#include "windows/console_io.hpp"
#include "windows/console_keys.hpp"
#include "windows/windows_presenter.hpp"

namespace zuba {

// On Windows: the game in the console where the screen is one, else the
// plain record, written to the pipe or file of `streams`; the keys from the
// console's key records, or a byte a key from the pipe or file of `streams`.
inline std::unique_ptr<Presenter> presenterFor(ConsoleIo& console, TerminalIo& streams) {
    std::unique_ptr<KeySource> keys;
    if (console.keysFromConsole())
        keys = std::make_unique<ConsoleKeys>(console);
    else
        keys = std::make_unique<KeyInput>(streams, KeyDecoder::Host::AnyTerminal);
    if (console.screenIsConsole()) return std::make_unique<WindowsPresenter>(console, std::move(keys));
    return std::make_unique<RecordPresenter>(streams, std::move(keys), Marks::Kept);
}

}  // namespace zuba
