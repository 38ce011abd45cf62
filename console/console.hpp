#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/failure.hpp"
#include "console/key.hpp"
#include "console/key_decoder.hpp"
#include "console/key_queue.hpp"
#include "console/line_editor.hpp"
#include "console/renderer.hpp"
#include "console/screen.hpp"
#include "console/terminal_io.hpp"

namespace zuba {

// Thrown by endProgram once the terminal has been given back; the program's
// entry catches it and ends with exit status 0.
struct RunEnded {};

// The PC's text display and keyboard, as every scene of the game uses them.
// The operations change the screen model and take keys from the queue; the
// terminal is brought up to date each time the console is about to wait.
class Console {
public:
    explicit Console(TerminalIo& io);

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
    // Counts the steps, two microseconds each on a terminal, reading no key.
    void pause(std::int32_t steps);
    // Ends the run: the last screen stays, the terminal is given back, RunEnded is thrown.
    [[noreturn]] void endProgram();

    const Screen& screen() const { return screen_; }

private:
    // Where a failure happened, shown as the segment of its address.
    enum class Operation : std::uint8_t { SetColor = 1, Locate, InputLine, InputNumber };
    // The moments at which the console is about to wait.
    enum class Moment : std::uint8_t { KeyPoll, LineStart, LineKey, Pause, End };

    static constexpr std::string_view smallTerminalNotice =
        "The game needs a terminal of at least 80 columns and 25 rows.";

    std::string_view readLine(std::string_view prompt, std::string_view after, Operation operation);
    void retry(std::string_view message);
    void writeText(std::string_view text);

    Key nextLineKey(Operation operation);
    bool waitForInput();
    void readAvailableInput();
    void takeBytes(std::span<const std::uint8_t> bytes);
    void takeReplies();
    void discardWaitingKeys();
    void awaitOutstandingReplies();
    void sleepFor(std::int64_t microseconds);
    void awaitSignal();
    void suspendRun();
    KeyDecoder::Millis nowMillis() { return io_.now() / 1000; }

    void present(Moment moment);
    void presentFrame(Moment moment);
    void presentSnapshot();
    void send();
    void prepareEmergencyRestore();
    bool terminalTooSmall();
    CursorLook cursorLook() const;
    CursorLook cursorPlace() const;
    bool interactive() const { return io_.keysFromTerminal() && io_.screenIsTerminal(); }

    [[noreturn]] void fail(Failure failure, Operation operation);
    [[noreturn]] void breakRun();
    void hitAnyKey();

    TerminalIo& io_;
    Screen screen_;
    KeyQueue keys_;
    KeyDecoder decoder_;
    LineEditor editor_;
    Renderer renderer_;
    std::string output_;              // the frame or snapshot being put together, reused
    std::string lastSnapshot_;        // the last snapshot written
    std::uint16_t operations_ = 0;    // console operations so far: the offset of a failure's address
    bool begun_ = false;              // the first frame has been sent
    std::uint32_t generation_ = 0;    // the terminal's picture generation that the renderer knows
    bool pushedFlagsAsked_ = false;   // the kitty flag has been asked of the renderer
    std::uint32_t modesVersion_ = 0;  // the renderer's modes that the emergency restore knows
    bool editing_ = false;            // a typed line is being read: the cursor shows
    std::size_t beepsPending_ = 0;    // one for each key refused since the last frame
    bool screenGone_ = false;         // writing to the screen failed: nothing more is sent
};

}  // namespace zuba
