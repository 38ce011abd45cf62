#include "windows/windows_presenter.hpp"

#include <utility>

#include "frontend/screen_presenter.hpp"
#include "vt/vt_painter.hpp"
#include "windows/cell_painter.hpp"

namespace zuba {

namespace {

// A console is asked nothing: a console that is no VT terminal turns answers into key records.
std::unique_ptr<Painter> painterFor(WindowsIo& windows) {
    if (windows.drawing() == WindowsIo::Drawing::Vt)
        return std::make_unique<VtPainter>(windows, windows.vtFeatures(), "console", nullptr);
    return std::make_unique<CellPainter>(windows);
}

}  // namespace

std::unique_ptr<Presenter> windowsPresenter(WindowsIo& windows, std::unique_ptr<KeySource> keys) {
    const auto from =
        windows.keysFromKeyboard() ? ScreenPresenter::KeysFrom::Keyboard : ScreenPresenter::KeysFrom::Stream;
    const auto last =
        windows.ownsWindow() ? ScreenPresenter::LastScreen::HeldForAKey : ScreenPresenter::LastScreen::Restored;
    return std::make_unique<ScreenPresenter>(windows, std::move(keys), painterFor(windows), from, last);
}

}  // namespace zuba
