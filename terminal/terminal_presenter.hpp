#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "console/presenter.hpp"
#include "console/terminal_io.hpp"
#include "vt/key_input.hpp"
#include "vt/renderer.hpp"

namespace zuba {

// The game on a terminal that can place the cursor: every present sends the
// frame that brings the terminal's picture up to date, the keys are decoded
// from the terminal's sequences (or taken byte by byte from a pipe), and the
// terminal is asked about itself at the start where its answers can be read.
// A new size or a continue after a stop has the picture drawn afresh; below
// 80 by 25 a notice stands in for the game until the terminal grows, which
// it is asked to do once at the start.
class TerminalPresenter final : public Presenter {
public:
    TerminalPresenter(TerminalIo& io, const TerminalFeatures& features);

    bool present(const Screen& screen, CursorLook cursor, Moment moment) override;
    void beep() override { ++beepsPending_; }
    bool showsGame() override;
    Wake awaitKeys(KeyQueue& keys) override;
    void discardWaitingKeys() override { input_.discardWaiting(); }
    Wake awaitViewChange(KeyQueue& keys) override;
    Wake sleepFor(Micros duration) override;
    bool asksForReportKey() const override { return input_.fromTerminal(); }
    void end(const Screen& screen, CursorLook place) override;

private:
    // Keys typed while the notice shows wait for the game up to this many,
    // a few screens' worth of typing; the rest are dropped.
    static constexpr std::size_t keysKeptUnseen = 4096;

    void draw(bool leaving);
    Wake sleepUntilViewChange();
    std::optional<Micros> blinkTurn();
    void takeReplies();
    void suspend();
    void send();
    void prepareEmergencyRestore();

    TerminalIo& io_;
    KeyInput input_;
    Renderer renderer_;
    std::string output_;                  // the frame being put together, reused
    std::string notice_;                  // the notice in place of the game, reused
    KeyQueue unseen_;                     // the keys of one read while the notice shows
    const Screen* screen_ = nullptr;      // the console's screen, known from the first present on
    CursorLook cursor_;                   // the cursor of the last present
    bool begun_ = false;                  // the first frame has been sent
    std::uint32_t generation_ = 0;        // the terminal's picture generation that the renderer knows
    bool keyboardProtocolTaken_ = false;  // the kitty flag has been asked of the renderer
    std::uint32_t modesVersion_ = 0;      // the renderer's modes that the emergency restore knows
    std::size_t beepsPending_ = 0;        // one for each key refused since the last frame
    bool blinking_ = false;               // the game blinks cells itself, and the last frame shows one
    bool gone_ = false;                   // writing to the terminal failed: nothing more is sent
};

}  // namespace zuba
