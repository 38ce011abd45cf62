#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/key.hpp"
#include "console/key_queue.hpp"
#include "console/key_source.hpp"
#include "console/presenter.hpp"
#include "console/screen.hpp"
#include "console/wait.hpp"

namespace zuba {

// Ctrl-C and Ctrl-Break end the run while the game cannot be seen, as the
// notice in its place says: there is no game to break into.
constexpr bool endsTheRunUnseen(Key key) { return key == Key::character(3) || key.kind == Key::Kind::Break; }

// How every presenter that shows the game on a screen of its own waits: a
// terminal, a Windows console. It is the one policy of their waits: the game
// shows where the screen fits it; while it does not, the screen's own keys
// are read, so that a break can end the run, and kept for the game up to a
// bound; a screen whose cells the presenter blinks itself wakes the waits
// at each turn of the blink, and no other screen wakes them at all. A
// presenter built on it only draws and reads: it tells the screen's size
// and the time, sleeps, and draws again when it is asked to.
class ScreenPresenter : public Presenter {
public:
    bool showsGame() final { return fitsTheGame(screenSize()); }
    Wake awaitKeys(KeyQueue& keys) final;
    void discardWaitingKeys() final { keySource().discardWaiting(); }
    Wake awaitViewChange(KeyQueue& keys) final;
    Wake sleepFor(Micros duration) final;

protected:
    // Where the keys come from: the screen's own keyboard, which is read
    // while the game cannot be seen, or a pipe or a file, which waits.
    enum class KeysFrom : std::uint8_t { Screen, Stream };

    // Keys typed while the game cannot be seen wait for it up to this many,
    // a few screens' worth of typing; the rest are dropped.
    static constexpr std::size_t keysKeptUnseen = 4096;

    explicit ScreenPresenter(KeysFrom from) : keysFrom_(from) {}

    // Where the keys come from.
    virtual KeySource& keySource() = 0;
    // The screen's size now, in cells.
    virtual TerminalSize screenSize() = 0;
    virtual Micros now() = 0;
    // Sleeps until the deadline; a new size may end it early.
    virtual Wake sleepUntil(Micros deadline) = 0;
    // Draws the screen again as the last present left it, in the blink's
    // phase of now, at the screen's size of now.
    virtual void redraw() = 0;
    // After each read of the keys: what else came with them may be taken.
    virtual void keysRead() {}
    // The run stops for a while: the screen is given back meanwhile.
    virtual void suspend() {}

    // Each frame tells whether it shows a cell that the presenter blinks
    // itself: only then does a wait have a deadline.
    void blinksCells(bool blinking) { blinking_ = blinking; }
    bool keysFromScreen() const { return keysFrom_ == KeysFrom::Screen; }
    // A wait has ended with Stop: the run is ending, and nobody waits for a key.
    bool toldToStop() const { return toldToStop_; }
    // How many keys the waits have handed to the console so far.
    std::uint64_t keysTaken() const { return keysTaken_; }

private:
    std::optional<Micros> blinkTurn();
    bool take(KeyQueue& keys);
    Wake sleepUntilViewChange();
    Wake stop();

    KeysFrom keysFrom_;
    KeyQueue incoming_;  // the keys of one read, before they are the console's
    bool blinking_ = false;
    bool toldToStop_ = false;
    std::uint64_t keysTaken_ = 0;
};

}  // namespace zuba
