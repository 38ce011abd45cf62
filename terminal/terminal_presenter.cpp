#include "terminal/terminal_presenter.hpp"

#include <utility>

#include "frontend/screen_presenter.hpp"
#include "vt/key_input.hpp"
#include "vt/vt_painter.hpp"

namespace zuba {

// The terminal is asked about itself only where its answers can be read,
// that is where the keys come from it too; elsewhere they would reach the shell.
std::unique_ptr<Presenter> terminalPresenter(TerminalIo& io, const TerminalFeatures& features) {
    auto keys = std::make_unique<KeyInput>(io, keyHostOf(features));
    KeyInput* replies = keys->fromTerminal() ? keys.get() : nullptr;
    auto painter = std::make_unique<VtPainter>(io, features, "terminal", replies);
    const auto from = io.keysFromTerminal() ? ScreenPresenter::KeysFrom::Keyboard : ScreenPresenter::KeysFrom::Stream;
    return std::make_unique<ScreenPresenter>(io, std::move(keys), std::move(painter), from);
}

}  // namespace zuba
