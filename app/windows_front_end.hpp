#pragma once

#include <memory>

#include "console/presenter.hpp"
#include "frontend/key_source.hpp"
#include "frontend/key_stream.hpp"
#include "frontend/screen_io.hpp"
#include "record/record_presenter.hpp"
#include "vt/key_input.hpp"
#include "windows/windows_io.hpp"
#include "windows/windows_keys.hpp"
#include "windows/windows_presenter.hpp"

namespace zuba {

// On Windows: the game in the console where the screen is one, else the
// plain record, written to the pipe or file `record`; the keys from the
// console's key records, or a byte a key from the pipe or file `keyBytes`.
inline std::unique_ptr<Presenter> presenterFor(WindowsIo& windows, KeyStream& keyBytes, ScreenIo& record) {
    std::unique_ptr<KeySource> keys;
    if (windows.keysFromKeyboard())
        keys = std::make_unique<WindowsKeys>(windows);
    else
        keys = std::make_unique<KeyInput>(keyBytes, KeyDecoder::Host::AnyTerminal);
    if (windows.screenIsWindow()) return windowsPresenter(windows, std::move(keys));
    return std::make_unique<RecordPresenter>(record, std::move(keys), Marks::Kept);
}

}  // namespace zuba
