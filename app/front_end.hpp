#pragma once

#include <memory>

#include "console/presenter.hpp"
#include "console/terminal_io.hpp"
#include "record/record_presenter.hpp"
#include "terminal/key_input.hpp"
#include "terminal/terminal_presenter.hpp"

namespace zuba {

// The way the game is shown: frames on a terminal that can place the cursor,
// or else a plain record of its screens, whose keys are read as a
// terminal's are: decoded from a terminal, a byte a key from a pipe.
inline std::unique_ptr<Presenter> presenterFor(TerminalIo& io) {
    if (io.screenIsTerminal()) return std::make_unique<TerminalPresenter>(io);
    return std::make_unique<RecordPresenter>(io, std::make_unique<KeyInput>(io));
}

}  // namespace zuba
