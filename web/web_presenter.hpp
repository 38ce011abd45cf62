#pragma once

#include <cstdint>

#include "console/presenter.hpp"

namespace zuba {

// The game in a web page: every present hands the console's own cells to
// the page, which draws the ones that changed on its canvas in the PC's font
// and colours, blinks them and the cursor, and reads the screen out to
// screen readers at each wait for a key, and a typed line as it is edited.
// Keys come from the page's key events, already turned into PC keys; each
// wait yields the processor to the page (Asyncify) until a key comes or the
// time is up, so a waiting game costs nothing.
class WebPresenter final : public Presenter {
public:
    bool present(const Screen& screen, CursorLook cursor, Moment moment) override;
    void beep() override { ++beepsPending_; }
    // The page scales the screen to the window, so the whole game always shows.
    bool showsGame() override { return true; }
    Wake awaitKeys(KeyQueue& keys) override;
    void discardWaitingKeys() override;
    Wake awaitViewChange(KeyQueue& /*keys*/) override { return Wake::Ready; }
    Wake sleepFor(Micros duration) override;
    bool asksForReportKey() const override { return true; }
    // Leaves the last screen on the page with a way to play again, and never
    // comes back: a page has nothing to restore, and the run is over.
    [[noreturn]] void end(const Screen& screen, CursorLook place) override;

    // The cursor as the PC's text mode draws it in its 16 scan lines: the
    // bottom two in overwrite mode, the lower half in insert mode.
    static constexpr int litScanLines(CursorLook::Shape shape) {
        switch (shape) {
            case CursorLook::Shape::Hidden: return 0;
            case CursorLook::Shape::Underline: return 2;
            case CursorLook::Shape::Block: return 8;
        }
        return 0;
    }

private:
    // Whether the player is asked something on a screen shown: a key, a typed
    // line or the end.
    enum class Shown : std::uint8_t { Passing, Asking };

    void show(const Screen& screen, CursorLook cursor, Shown shown);

    int beepsPending_ = 0;    // keys refused since the last present: the page beeps once for each
    bool lineShown_ = false;  // the last present was of a typed line waiting for its next key
};

}  // namespace zuba
