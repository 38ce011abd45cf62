#include "windows/windows_presenter.hpp"

#include <utility>

#include "frontend/screen_presenter.hpp"
#include "vt/vt_painter.hpp"
#include "windows/cell_painter.hpp"

namespace zuba {

namespace {

// A console that interprets VT sequences shows the PC's colours in the form
// it tells. It is asked nothing; the game blinks its text at the PC's rate
// itself, as a console blinks at a pace of its own or not at all; its
// cursor takes the underline and block shapes of DECSCUSR; its window's
// size is the player's.
constexpr TerminalFeatures vtConsole(TerminalFeatures::Colours colours) {
    return {
        .colours = colours,
        .cursor = TerminalFeatures::Cursor::Decscusr,
        .blink = TerminalFeatures::Blink::Emulated,
        .window = TerminalFeatures::Window::LeftAlone,
    };
}

std::unique_ptr<Painter> painterFor(WindowsIo& windows) {
    if (windows.drawing() == WindowsIo::Drawing::Vt)
        return std::make_unique<VtPainter>(windows, vtConsole(windows.vtColours()), "console", nullptr);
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
