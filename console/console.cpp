#include "console/console.hpp"

#include <array>
#include <cstdio>

#include "console/answer.hpp"
#include "console/snapshot.hpp"

namespace zuba {

namespace {

// One step of pause lasts this long on a terminal, so the closing sequence's
// pauses of 35000 steps are 70 ms each; with no terminal to watch, none.
constexpr std::int64_t microsecondsPerStep = 2;
constexpr std::int64_t reportDelayMicroseconds = 500'000;

constexpr std::string_view moduleTail = " in module ZUBA     at address ";
constexpr std::string_view hitAnyKeyText = "Hit any key to return to system";

}  // namespace

Console::Console(TerminalIo& io) : io_(io) {
    output_.reserve(16 * 1024);
    lastSnapshot_.reserve(4 * 1024);
}

void Console::clearScreen() {
    ++operations_;
    screen_.clear();
}

void Console::setColor(int colour) {
    ++operations_;
    if (!Screen::validColour(colour)) fail(Failure::IllegalFunctionCall, Operation::SetColor);
    screen_.setColour(static_cast<std::uint8_t>(colour));
}

void Console::locate(int row, int column) {
    ++operations_;
    if (!screen_.validPlace(row, column)) fail(Failure::IllegalFunctionCall, Operation::Locate);
    screen_.moveCursor(row, column);
}

void Console::printLine(std::string_view text) {
    ++operations_;
    screen_.printLine(text);
}

// Ctrl-C is an ordinary key here; only a typed line treats it as a break.
KeyText Console::pollKey() {
    ++operations_;
    present(Moment::KeyPoll);
    for (;;) {
        while (const auto key = keys_.pop())
            if (key->hasText()) return KeyText(*key);
        if (!waitForInput()) endProgram();
        if (keys_.empty()) return {};
    }
}

std::string Console::inputLine(std::string_view prompt) {
    ++operations_;
    for (;;) {
        const TextAnswer answer = readTextAnswer(readLine(prompt, {}, Operation::InputLine));
        if (answer.readable) return std::string(answer.text);
        retry({});
    }
}

std::int16_t Console::inputNumber(std::string_view prompt) {
    ++operations_;
    for (;;) {
        const NumberAnswer answer = readNumberAnswer(readLine(prompt, "? ", Operation::InputNumber));
        switch (answer.outcome) {
            case NumberAnswer::Outcome::Good: return answer.value;
            case NumberAnswer::Outcome::Overflow: retry(failureMessage(Failure::Overflow)); break;
            case NumberAnswer::Outcome::TypeMismatch: retry(failureMessage(Failure::TypeMismatch)); break;
            case NumberAnswer::Outcome::Unreadable: retry({}); break;
        }
    }
}

void Console::pause(std::int32_t steps) {
    ++operations_;
    present(Moment::Pause);
    if (steps < 1 || !io_.screenIsTerminal()) return;
    if (!io_.sleepMicroseconds(steps * microsecondsPerStep)) endProgram();
}

void Console::endProgram() {
    if (screen_.labelLineOn()) screen_.blankLabelRow();
    editing_ = false;
    present(Moment::End);
    io_.restore();
    throw RunEnded{};
}

// The whole line is read on Enter wherever the editing position stands, and
// the line end comes after its last character, so nothing typed is overwritten.
std::string_view Console::readLine(std::string_view prompt, std::string_view after, Operation operation) {
    writeText(prompt);
    writeText(after);
    editor_.start(screen_);
    editing_ = true;
    present(Moment::LineStart);
    for (;;) {
        const LineEditor::Step step = editor_.feed(nextLineKey(operation), screen_);
        if (step.beep) beepPending_ = true;
        if (step.outcome == LineEditor::Outcome::Break) breakRun();
        if (step.outcome == LineEditor::Outcome::Done) break;
    }
    editing_ = false;
    editor_.moveToEnd(screen_);
    screen_.endLine();
    return editor_.text();
}

// The cursor already stands below the typed line, so one line end leaves
// that row empty before the messages.
void Console::retry(std::string_view message) {
    screen_.endLine();
    if (!message.empty()) {
        writeText(message);
        screen_.endLine();
    }
    writeText("Redo from start");
    screen_.endLine();
}

void Console::writeText(std::string_view text) {
    for (char c : text) screen_.writeCharacter(static_cast<std::uint8_t>(c));
}

Key Console::nextLineKey(Operation operation) {
    for (;;) {
        if (const auto key = keys_.pop()) return *key;
        present(Moment::LineKey);
        if (!waitForInput()) {
            if (io_.keysFromTerminal()) endProgram();
            fail(Failure::InputPastEndOfFile, operation);
        }
    }
}

// Gives up the processor until input comes, or until a pending Esc is due.
// False when the keys have run out.
bool Console::waitForInput() {
    std::array<std::uint8_t, 4096> buffer;
    const auto deadline = io_.keysFromTerminal() ? decoder_.deadline() : std::nullopt;
    const TerminalIo::ReadResult result = io_.read(buffer, deadline);
    switch (result.input) {
        case TerminalIo::Input::Bytes:
            takeBytes({buffer.data(), result.count});
            return true;
        case TerminalIo::Input::Nothing:
            if (io_.keysFromTerminal()) decoder_.expire(io_.now(), keys_);
            return true;
        case TerminalIo::Input::EndOfInput:
            return false;
        case TerminalIo::Input::Stop:
            break;
    }
    endProgram();
}

void Console::takeBytes(std::span<const std::uint8_t> bytes) {
    if (io_.keysFromTerminal()) {
        decoder_.feed(bytes, io_.now(), keys_);
        return;
    }
    for (std::uint8_t byte : bytes) keys_.push(Key::character(byte));
}

void Console::readAvailableInput() {
    std::array<std::uint8_t, 4096> buffer;
    for (;;) {
        const TerminalIo::ReadResult result = io_.read(buffer, io_.now());
        if (result.input != TerminalIo::Input::Bytes) return;
        takeBytes({buffer.data(), result.count});
    }
}

void Console::discardWaitingKeys() {
    readAvailableInput();
    keys_.clear();
}

void Console::present(Moment moment) {
    if (screenGone_) return;
    if (io_.screenIsTerminal())
        presentFrame(moment);
    else if (moment == Moment::KeyPoll || moment == Moment::LineStart || moment == Moment::End)
        presentSnapshot();
}

void Console::presentFrame(Moment moment) {
    output_.clear();
    if (!begun_) {
        renderer_.begin(output_);
        begun_ = true;
    }
    renderer_.render(screen_, cursorLook(), output_);
    if (beepPending_) output_ += '\a';
    beepPending_ = false;
    if (moment == Moment::End)
        renderer_.end({CursorLook::Shape::Hidden, screen_.cursorRow(), screen_.cursorColumn()}, output_);
    if (output_.empty()) return;
    if (!io_.write(output_)) {
        screenGone_ = true;
        endProgram();
    }
}

void Console::presentSnapshot() {
    output_.clear();
    appendSnapshot(screen_, output_);
    if (output_ == lastSnapshot_) return;
    if (!io_.write(output_)) {
        screenGone_ = true;
        endProgram();
    }
    lastSnapshot_.swap(output_);
}

CursorLook Console::cursorLook() const {
    if (!editing_) return {};
    const auto shape = editor_.mode() == LineEditor::Mode::Insert ? CursorLook::Shape::Block
                                                                  : CursorLook::Shape::Underline;
    return {shape, screen_.cursorRow(), screen_.cursorColumn()};
}

void Console::fail(Failure failure, Operation operation) {
    editing_ = false;
    char address[10];
    std::snprintf(address, sizeof address, "%04X:%04X", static_cast<unsigned>(operation),
                  static_cast<unsigned>(operations_));
    screen_.endLine();
    writeText(failureMessage(failure));
    writeText(moduleTail);
    writeText(address);
    screen_.endLine();
    if (interactive()) {
        screen_.endLine();
        hitAnyKey();
    }
    endProgram();
}

// Ctrl-C or Ctrl-Break in a typed line: the whole line shows, then the break.
void Console::breakRun() {
    editor_.moveToEnd(screen_);
    editing_ = false;
    discardWaitingKeys();
    writeText("*Break*");
    screen_.endLine();
    if (interactive()) hitAnyKey();
    endProgram();
}

// The keys pressed before the message was seen are not taken as the answer.
void Console::hitAnyKey() {
    writeText(hitAnyKeyText);
    present(Moment::Pause);
    if (!io_.sleepMicroseconds(reportDelayMicroseconds)) endProgram();
    discardWaitingKeys();
    while (keys_.empty())
        if (!waitForInput()) break;
    keys_.clear();
    screen_.endLine();
}

}  // namespace zuba
