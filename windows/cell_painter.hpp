#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "frontend/painter.hpp"
#include "windows/windows_cells.hpp"
#include "windows/windows_io.hpp"

namespace zuba {

// Draws a Windows console that cannot interpret VT sequences by writing its
// cells: only those that changed, in a colour table of the PC's own, with
// blinking text blinked by the game and the PC's cursor shapes set through
// the console's own cursor. Below 80 by 25 a notice stands in for the game;
// above, the game shows at the window's top left.
class CellPainter final : public Painter {
public:
    explicit CellPainter(WindowsIo& windows) : windows_(windows) {}

    void paint(const Screen& screen, CursorLook cursor, TerminalSize size, Micros now, Frame frame) override;
    bool blinksCells() const override { return blinksCells_; }
    void invalidate() override;
    void beep() override { ++beepsPending_; }
    bool gone() const override { return gone_; }

    // What the notice says of a console of `size`, which is too small for the game.
    static std::string noticeFor(TerminalSize size);

private:
    void writeChangedRows();

    WindowsIo& windows_;
    WindowsPicture wanted_{};  // what the console is to show
    WindowsPicture shown_{};   // and what it shows, valid once pictureKnown_
    bool pictureKnown_ = false;
    std::optional<WindowsCursor> cursorShown_;  // the cursor as last set; none: unknown
    std::optional<TerminalSize> noticeShown_;   // the notice shows, for a console of this size
    std::size_t beepsPending_ = 0;              // one for each key refused since the last frame
    bool blinksCells_ = false;
    bool gone_ = false;  // the console is gone: nothing more is drawn
};

}  // namespace zuba
