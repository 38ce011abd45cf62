#pragma once

#include <memory>

#include "console/presenter.hpp"
#include "terminal/terminal_io.hpp"
#include "vt/terminal_features.hpp"

namespace zuba {

// The game on a terminal that can place the cursor: every present sends the
// frame that brings the terminal's picture up to date, the keys are decoded
// from the terminal's sequences (or taken byte by byte from a pipe), and the
// terminal is asked about itself at the start where its answers can be read.
// A new size or a continue after a stop has the picture drawn afresh; below
// 80 by 25 a notice stands in for the game until the terminal grows, which
// it is asked to do once at the start.
std::unique_ptr<Presenter> terminalPresenter(TerminalIo& io, const TerminalFeatures& features);

}  // namespace zuba
