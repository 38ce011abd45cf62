#pragma once

#include <cstdint>
#include <string>

#include "console/screen_presenter.hpp"
#include "console/terminal_io.hpp"
#include "vt/key_input.hpp"
#include "vt/terminal_features.hpp"
#include "vt/vt_screen.hpp"

namespace zuba {

// The game on a terminal that can place the cursor: every present sends the
// frame that brings the terminal's picture up to date, the keys are decoded
// from the terminal's sequences (or taken byte by byte from a pipe), and the
// terminal is asked about itself at the start where its answers can be read.
// A new size or a continue after a stop has the picture drawn afresh; below
// 80 by 25 a notice stands in for the game until the terminal grows, which
// it is asked to do once at the start.
class TerminalPresenter final : public ScreenPresenter {
public:
    TerminalPresenter(TerminalIo& io, const TerminalFeatures& features);

    bool present(const Screen& screen, CursorLook cursor, Moment moment) override;
    void beep() override { vt_.beep(); }
    bool asksForReportKey() const override { return input_.fromTerminal(); }
    void end(const Screen& screen, CursorLook place) override;

private:
    KeySource& keySource() override { return input_; }
    TerminalSize screenSize() override { return io_.size(); }
    Micros now() override { return io_.now(); }
    Wake sleepUntil(Micros deadline) override { return io_.sleepUntil(deadline); }
    void redraw() override { draw(VtScreen::Frame::Ongoing); }
    void keysRead() override { takeReplies(); }
    void suspend() override;

    void draw(VtScreen::Frame frame);
    void takeReplies();
    void send();
    void prepareEmergencyRestore();

    TerminalIo& io_;
    KeyInput input_;
    VtScreen vt_;
    std::string output_;                  // the frame being put together, reused
    const Screen* screen_ = nullptr;      // the console's screen, known from the first present on
    CursorLook cursor_;                   // the cursor of the last present
    bool begun_ = false;                  // the first frame has been sent
    std::uint32_t generation_ = 0;        // the terminal's picture generation that the renderer knows
    bool keyboardProtocolTaken_ = false;  // the kitty flag has been asked of the renderer
    bool gone_ = false;                   // writing to the terminal failed: nothing more is sent
};

}  // namespace zuba
