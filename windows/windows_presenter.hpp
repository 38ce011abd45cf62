#pragma once

#include <memory>

#include "console/presenter.hpp"
#include "frontend/key_source.hpp"
#include "windows/windows_io.hpp"

namespace zuba {

// The game in a Windows console. Where the console interprets VT sequences,
// the game is drawn by them in the PC's exact colours; where it cannot, the
// console's cells are written. Its keys come from the source it is given:
// the console's key records, or a pipe. Started alone in its console, the
// game waits for a key after its end, so that the window does not close on
// its last screen.
std::unique_ptr<Presenter> windowsPresenter(WindowsIo& windows, std::unique_ptr<KeySource> keys);

}  // namespace zuba
