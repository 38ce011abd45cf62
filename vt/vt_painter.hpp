#pragma once

#include <string>
#include <string_view>

#include "frontend/painter.hpp"
#include "frontend/screen_io.hpp"
#include "vt/key_input.hpp"
#include "vt/terminal_features.hpp"
#include "vt/vt_screen.hpp"

namespace zuba {

// Draws by VT sequences, on a terminal or a Windows console that interprets
// them: each frame is the fewest bytes that bring the screen up to date,
// written at once, and what restores the screen should the program die is
// kept up to date beside it. Where the terminal is asked about itself, its
// answers, read among the keys, go into the modes it is drawn with: the
// first frame carries the queries, and the last waits a while for answers
// still owed, so that they never reach the shell after the game.
class VtPainter final : public Painter {
public:
    // `replies` reads the terminal's answers where it is asked about
    // itself; none where it is not. `screenName` is what the notice calls
    // the screen: "terminal", "console".
    VtPainter(ScreenIo& screen, const TerminalFeatures& features, std::string_view screenName, KeyInput* replies);

    void paint(const Screen& screen, CursorLook cursor, TerminalSize size, Micros now, Frame frame) override;
    bool blinksCells() const override { return vt_.blinksCells(); }
    void invalidate() override { vt_.invalidate(); }
    void beep() override { vt_.beep(); }
    bool gone() const override { return gone_; }
    void suspend(CursorLook place) override;
    void finish() override;

private:
    void takeReplies();
    void send();
    void prepareEmergencyRestore();

    ScreenIo& screen_;
    KeyInput* replies_;
    VtScreen vt_;
    std::string output_;                  // the frame being put together, reused
    bool begun_ = false;                  // the first frame has been sent
    bool keyboardProtocolTaken_ = false;  // the kitty flag has been asked of the renderer
    bool gone_ = false;                   // writing failed: nothing more is sent
};

}  // namespace zuba
