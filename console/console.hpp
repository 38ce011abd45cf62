#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/failure.hpp"
#include "console/key.hpp"
#include "console/key_queue.hpp"
#include "console/line_editor.hpp"
#include "console/presenter.hpp"
#include "console/screen.hpp"

namespace zuba {

// Thrown by endProgram once the terminal has been restored; the program's
// entry catches it and ends with exit status 0.
struct RunEnded {};

// What the console is told of the program it runs.
struct ConsoleSetup {
    std::string_view moduleName;  // named by a failure report: "in module NAME at address ..."
};

// One step of a counted pause lasts this long where somebody watches: as
// long as a step of the PC's counting loop took on the machines the game
// was written for. Where nobody watches (a record), a pause takes no time.
inline constexpr Micros pauseStepMicroseconds = 2;

// How long the failure report's "Hit any key to return to system" shows
// before a key counts as its answer; keys pressed before are thrown away.
inline constexpr Micros reportDelayMicroseconds = 500'000;

// The PC's text display and keyboard, as every scene of the game uses them.
// The operations change the screen model and take keys from the queue; the
// presenter shows the screen each time the console is about to wait, and
// brings the keys.
class Console {
public:
    Console(Presenter& presenter, const ConsoleSetup& setup);

    // Blanks the whole screen in the current colour; the cursor to row 1, column 1.
    void clearScreen();
    // The colour (0 to 31) of what is written next; any other is a failure.
    void setColor(int colour);
    // Moves the cursor (row 1 to 24, or 25 without the label line; column 1 to 80).
    void locate(int row, int column);
    // Writes the text at the cursor, wrapping and scrolling, and ends the line.
    void printLine(std::string_view text);
    // The oldest waiting key's text; empty when none came.
    KeyText pollKey();
    // Shows the prompt, reads an edited line and gives its text answer, asking again until one is readable.
    std::string inputLine(std::string_view prompt);
    // As inputLine with "? " after the prompt, for a whole number from -32768 to 32767.
    std::int16_t inputNumber(std::string_view prompt);
    // Counts the steps, each as long as the setup says where somebody watches, reading no key.
    void pause(std::int32_t steps);
    // Ends the run: the last screen stays, the terminal is restored, RunEnded is thrown.
    [[noreturn]] void endProgram();

    const Screen& screen() const { return screen_; }

private:
    // Where a failure happened, shown as the segment of its address.
    enum class Operation : std::uint8_t { SetColor = 1, Locate, InputLine, InputNumber };

    std::string_view readLine(std::string_view prompt, std::string_view after, Operation operation);
    void retry(std::string_view message);
    void writeText(std::string_view text);

    Key nextLineKey(Operation operation);
    bool awaitKeys();
    void awaitViewChange();
    void sleepFor(Micros duration);
    void discardWaitingKeys();
    void present(Moment moment);
    CursorLook cursorLook() const;

    [[noreturn]] void fail(const Failure& failure, Operation operation);
    [[noreturn]] void breakRun();
    void hitAnyKey();

    Presenter& presenter_;
    ConsoleSetup setup_;
    Screen screen_;
    KeyQueue keys_;
    LineEditor editor_;
    std::uint16_t operations_ = 0;  // console operations so far: the offset of a failure's address
    bool editing_ = false;          // a typed line is being read: the cursor shows
};

}  // namespace zuba
