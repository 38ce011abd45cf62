#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "console/key_source.hpp"
#include "console/presenter.hpp"
#include "vt/renderer.hpp"
#include "windows/console_cells.hpp"
#include "windows/console_io.hpp"

namespace zuba {

// The game in a Windows console. Where the console interprets VT sequences,
// the terminal's renderer draws each frame in the PC's exact colours; where
// it cannot, the console's cells are written, only those that changed, in a
// colour table of the PC's own, with blinking text blinked by the game and
// the PC's cursor shapes. Its keys come from the source it is given: the
// console's key records, or a pipe. Below 80 by 25 a notice stands in for
// the game until the console grows; above, the game shows at its top left.
// Started alone in its console, the game waits for a key after its end, so
// that the window does not close on its last screen.
class WindowsPresenter final : public Presenter {
public:
    WindowsPresenter(ConsoleIo& console, std::unique_ptr<KeySource> keys);

    bool present(const Screen& screen, CursorLook cursor, Moment moment) override;
    void beep() override { ++beepsPending_; }
    bool showsGame() override;
    Wake awaitKeys(KeyQueue& keys) override;
    void discardWaitingKeys() override;
    Wake awaitViewChange(KeyQueue& keys) override;
    Wake sleepFor(Micros duration) override;
    bool asksForReportKey() const override { return console_.keysFromConsole(); }
    void end(const Screen& screen, CursorLook place) override;

    // What the notice says of a console of `size`, which is too small for the game.
    static std::string noticeFor(TerminalSize size);

private:
    // So many keys pressed while the notice shows are kept for the game; the rest are dropped.
    static constexpr std::size_t keysKeptWhileSmall = 64;

    void draw(bool leaving);
    void drawVt(bool tooSmall, bool leaving);
    void drawCells(bool tooSmall, bool leaving);
    void writeChangedRows();
    void prepareEmergencyRestore();
    std::optional<Micros> blinkTurn();
    bool keepIncoming();
    void handOver(KeyQueue& keys);
    void awaitKeyToClose();

    ConsoleIo& console_;
    std::unique_ptr<KeySource> keys_;
    Renderer renderer_;        // the VT drawing
    std::string output_;       // the VT frame being put together, reused
    ConsolePicture wanted_{};  // the cells' drawing: what the console is to show
    ConsolePicture shown_{};   // and what it shows, valid once pictureKnown_
    bool pictureKnown_ = false;
    std::optional<ConsoleCursor> cursorShown_;  // the cursor as last set; none: unknown
    KeyQueue incoming_;                         // keys just read
    KeyQueue held_;                             // keys kept for the console's queue
    const Screen* screen_ = nullptr;            // the console's screen, known from the first present on
    Screen presented_;                          // the screen as the last present showed it
    CursorLook cursor_;                         // the cursor of the last present
    std::uint32_t generation_ = 0;              // the console's picture generation that the drawing knows
    std::uint32_t modesVersion_ = 0;            // the renderer's modes that the emergency restore knows
    std::optional<TerminalSize> noticeShown_;   // the notice shows, for a console of this size
    std::size_t beepsPending_ = 0;              // one for each key refused since the last frame
    bool blinking_ = false;                     // the last frame shows a blinking cell
    bool gone_ = false;                         // the console is gone: nothing more is drawn
    bool stopped_ = false;                      // the run was told to end: nobody waits for a last key
    bool lastWaitTookKey_ = false;              // the run's last wait was for a key, and one came
};

}  // namespace zuba
