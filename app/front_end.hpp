#pragma once

#include <memory>

#include "console/presenter.hpp"
#include "console/terminal_io.hpp"
#include "record/record_presenter.hpp"
#include "terminal/terminal_presenter.hpp"

namespace zuba {

// The way the game is shown: frames on a terminal that can place the cursor,
// or else a plain record of its screens.
inline std::unique_ptr<Presenter> presenterFor(TerminalIo& io) {
    if (io.screenIsTerminal()) return std::make_unique<TerminalPresenter>(io);
    return std::make_unique<RecordPresenter>(io);
}

}  // namespace zuba
