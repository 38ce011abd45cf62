#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "console/key_source.hpp"
#include "console/screen_presenter.hpp"
#include "vt/vt_screen.hpp"
#include "windows/console_cells.hpp"
#include "windows/console_io.hpp"

namespace zuba {

// The game in a Windows console. Where the console interprets VT sequences,
// the game is drawn by them in the PC's exact colours; where it cannot, the
// console's cells are written, only those that changed, in a colour table
// of the PC's own, with blinking text blinked by the game and the PC's
// cursor shapes. Its keys come from the source it is given: the console's
// key records, or a pipe. Below 80 by 25 a notice stands in for the game
// until the console grows; above, the game shows at its top left. Started
// alone in its console, the game waits for a key after its end, so that
// the window does not close on its last screen.
class WindowsPresenter final : public ScreenPresenter {
public:
    WindowsPresenter(ConsoleIo& console, std::unique_ptr<KeySource> keys);

    bool present(const Screen& screen, CursorLook cursor, Moment moment) override;
    void beep() override;
    bool asksForReportKey() const override { return console_.keysFromConsole(); }
    void end(const Screen& screen, CursorLook place) override;

    // What the notice says of a console of `size`, which is too small for the game.
    static std::string noticeFor(TerminalSize size);

private:
    KeySource& keySource() override { return *keys_; }
    TerminalSize screenSize() override { return console_.size(); }
    Micros now() override { return console_.now(); }
    Wake sleepUntil(Micros deadline) override { return console_.sleepUntil(deadline); }
    void redraw() override { draw(VtScreen::Frame::Ongoing); }

    void draw(VtScreen::Frame frame);
    void drawVt(VtScreen::Frame frame);
    void drawCells(VtScreen::Frame frame);
    void writeChangedRows();
    void awaitKeyToClose();

    ConsoleIo& console_;
    std::unique_ptr<KeySource> keys_;
    VtScreen vt_;              // the drawing by VT
    std::string output_;       // the VT frame being put together, reused
    ConsolePicture wanted_{};  // the cells' drawing: what the console is to show
    ConsolePicture shown_{};   // and what it shows, valid once pictureKnown_
    bool pictureKnown_ = false;
    std::optional<ConsoleCursor> cursorShown_;  // the cursor as last set; none: unknown
    const Screen* screen_ = nullptr;            // the console's screen, known from the first present on
    Screen presented_;                          // the screen as the last present showed it
    CursorLook cursor_;                         // the cursor of the last present
    std::uint64_t keysAtPresent_ = 0;           // the keys taken before the last present
    std::uint32_t generation_ = 0;              // the console's picture generation that the drawing knows
    std::optional<TerminalSize> noticeShown_;   // the notice shows, for a console of this size
    std::size_t beepsPending_ = 0;              // the cells' drawing: one for each key refused since the last frame
    bool gone_ = false;                         // the console is gone: nothing more is drawn
};

}  // namespace zuba
