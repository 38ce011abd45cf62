#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "console/key.hpp"
#include "console/key_queue.hpp"
#include "console/presenter.hpp"
#include "console/screen.hpp"
#include "console/wait.hpp"
#include "frontend/key_source.hpp"
#include "frontend/painter.hpp"
#include "frontend/screen_io.hpp"

namespace zuba {

// Ctrl-C and Ctrl-Break end the run while the game cannot be seen, as the
// notice in its place says: there is no game to break into.
constexpr bool endsTheRunUnseen(Key key) { return key == Key::character(3) || key.kind == Key::Kind::Break; }

// The game on a screen of its own, a terminal or a Windows console, made of
// the screen's I/O, a key source and a painter; the front ends only choose
// the three. It is the one policy of such a screen's waits: the game shows
// where the screen fits it; while it does not, the keyboard is read, so
// that a break can end the run, and its keys are kept for the game up to a
// bound; a screen whose cells the painter blinks wakes the waits at each
// turn of the blink, and no other screen wakes them at all. A new picture
// generation has the screen drawn afresh.
class ScreenPresenter final : public Presenter {
public:
    // Where the keys come from: the screen's own keyboard, which is read
    // while the game cannot be seen, or a pipe or a file, which waits.
    enum class KeysFrom : std::uint8_t { Keyboard, Stream };
    // What the end leaves: the screen restored at once, or, in a window
    // that closes with the game, the last screen held until a key is pressed.
    enum class LastScreen : std::uint8_t { Restored, HeldForAKey };

    ScreenPresenter(ScreenIo& io, std::unique_ptr<KeySource> keys, std::unique_ptr<Painter> painter, KeysFrom from,
                    LastScreen last = LastScreen::Restored);

    bool present(const Screen& screen, CursorLook cursor, Moment moment) override;
    void beep() override { painter_->beep(); }
    bool showsGame() override { return fitsTheGame(io_.size()); }
    Wake awaitKeys(KeyQueue& keys) override;
    void discardWaitingKeys() override { keys_->discardWaiting(); }
    Wake awaitViewChange(KeyQueue& keys) override;
    Wake sleepFor(Micros duration) override;
    bool asksForReportKey() const override { return keysFromKeyboard(); }
    void end(const Screen& screen, CursorLook place) override;

private:
    // Keys typed while the game cannot be seen wait for it up to this many,
    // a few screens' worth of typing; the rest are dropped.
    static constexpr std::size_t keysKeptUnseen = 4096;
    // How often a wait looks at the size of a screen that tells no new size
    // by itself: soon enough for the player, rarely enough to cost nothing.
    static constexpr Micros sizeLookMicroseconds = 250'000;

    bool keysFromKeyboard() const { return keysFrom_ == KeysFrom::Keyboard; }
    void draw(Painter::Frame frame);
    void suspend();
    std::optional<Micros> blinkTurn();
    std::optional<Micros> sizeLook();
    std::optional<Micros> nextWake();
    bool take(KeyQueue& keys);
    Wake sleepUntilViewChange();
    Wake stop();
    bool lastScreenSeen(const Screen& screen) const;
    void awaitKeyToClose();

    ScreenIo& io_;
    std::unique_ptr<KeySource> keys_;
    std::unique_ptr<Painter> painter_;
    KeysFrom keysFrom_;
    LastScreen lastScreen_;
    KeyQueue incoming_;               // the keys of one read, before they are the console's
    const Screen* screen_ = nullptr;  // the console's screen, known from the first present on
    CursorLook cursor_;               // the cursor of the last present
    std::uint32_t generation_ = 0;    // the screen's picture generation that the painter knows
    bool blinking_ = false;           // the last frame shows a cell that the painter blinks
    bool toldToStop_ = false;         // a wait has ended with Stop: nobody waits for a key
    std::uint64_t keysTaken_ = 0;     // the keys the waits have handed to the console
    // Where the last screen is held: the screen as the last present showed
    // it, and the keys taken before it.
    Screen presented_;
    std::uint64_t keysAtPresent_ = 0;
};

}  // namespace zuba
