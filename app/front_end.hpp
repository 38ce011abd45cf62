#pragma once

#include <memory>

#include "console/presenter.hpp"
#include "record/record_presenter.hpp"
#include "terminal/terminal_io.hpp"
#include "terminal/terminal_presenter.hpp"
#include "vt/key_input.hpp"

namespace zuba {

// The way the game is shown: frames on a terminal that can place the cursor,
// or else a record of its screens, marked for a file or a pipe, plain text
// for a person at a terminal that cannot place the cursor. The record's keys
// are read as a terminal's are: decoded from a terminal, a byte a key from a pipe.
inline std::unique_ptr<Presenter> presenterFor(TerminalIo& io, const TerminalFeatures& features) {
    switch (io.screenKind()) {
        case TerminalIo::ScreenKind::Terminal: return terminalPresenter(io, features);
        case TerminalIo::ScreenKind::PlainTerminal:
            return std::make_unique<RecordPresenter>(io, std::make_unique<KeyInput>(io, keyHostOf(features)),
                                                     Marks::LeftOut);
        case TerminalIo::ScreenKind::Record: break;
    }
    return std::make_unique<RecordPresenter>(io, std::make_unique<KeyInput>(io, keyHostOf(features)), Marks::Kept);
}

}  // namespace zuba
