#pragma once

#include <cstdint>

#include "console/cursor_look.hpp"
#include "console/key_queue.hpp"
#include "console/screen.hpp"
#include "console/wait.hpp"

namespace zuba {

// The moments at which the console is about to wait, and so shows the screen.
enum class Moment : std::uint8_t {
    KeyPoll,      // a key poll: the screen as a scene left it
    LineStart,    // a typed line begins: the prompt shows
    NumberStart,  // a typed line for a number begins: the prompt shows
    LineKey,      // the typed line waits for its next key
    Pause,        // a pause, or the report's delay
};

// Whether the player is asked for something at this moment: a key, or a
// typed line; what a record writes down and a screen reader reads out.
constexpr bool asksThePlayer(Moment moment) {
    return moment == Moment::KeyPoll || moment == Moment::LineStart || moment == Moment::NumberStart;
}

// One way of showing the game and of taking its keys: a terminal, a plain
// record written to a file, a web page. The console's blocking operations
// run on top of it and ask it nothing about what it is; the program's entry
// chooses one. The screen passed in stays the same object for the whole run,
// so a presenter may draw it again by itself while it waits (a new window
// size, a blinking cell's turn).
class Presenter {
public:
    virtual ~Presenter() = default;

    // Brings the view up to date with the screen and the cursor; false once the view is gone.
    virtual bool present(const Screen& screen, CursorLook cursor, Moment moment) = 0;
    // A key was refused: the beep sounds with the next present.
    virtual void beep() = 0;
    // Whether the game can be seen now; while it cannot (a terminal too
    // small), keys wait in the queue, so that nothing is chosen blind.
    virtual bool showsGame() = 0;

    // Gives up the processor until keys come or something asks for the run's
    // attention; the keys that came are added to `keys`. Ready: keys may
    // wait in the queue now, or the time is up. A stop of the run for a
    // while is the presenter's to carry out: it answers Ready after it.
    virtual Wake awaitKeys(KeyQueue& keys) = 0;
    // Throws away the keys that wait now, and no more: keys that come while
    // it runs are left for later, and none of them is kept meanwhile.
    virtual void discardWaitingKeys() = 0;
    // While the game cannot be seen: waits for the view to change (a new
    // size). Keys that come meanwhile are added to `keys`, up to a bound past
    // which they are dropped, and a break (Ctrl-C, Ctrl-Break) ends the run
    // (Stop), as the player can see no game to break into.
    virtual Wake awaitViewChange(KeyQueue& keys) = 0;
    // Lets the time pass (a pause); Ready once it has, Stop if the run must end first.
    virtual Wake sleepFor(Micros duration) = 0;

    // Whether a failure report waits for a key before the end: only where a
    // person is there to read it.
    virtual bool asksForReportKey() const = 0;
    // The end of the run: shows the last screen with the console's cursor
    // at `place`, then restores the view and the keys as they were before.
    virtual void end(const Screen& screen, CursorLook place) = 0;
};

}  // namespace zuba
