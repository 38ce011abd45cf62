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
// How long the end of a run waits at most for the answers to the queries of
// the start, so that they do not reach the shell after the game.
constexpr std::int64_t replyWaitMicroseconds = 200'000;

constexpr std::string_view moduleTail = " in module ZUBA     at address ";
constexpr std::string_view hitAnyKeyText = "Hit any key to return to system";

}  // namespace

Console::Console(TerminalIo& io)
    : io_(io), renderer_(io.features(), io.keysFromTerminal()), generation_(io.generation()) {
    output_.reserve(std::size_t{16} * 1024);
    lastSnapshot_.reserve(std::size_t{4} * 1024);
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
// While the terminal is too small to show the game, keys wait in the queue:
// nothing is chosen blind.
KeyText Console::pollKey() {
    ++operations_;
    present(Moment::KeyPoll);
    for (;;) {
        if (!terminalTooSmall()) {
            while (const auto key = keys_.pop())
                if (key->hasText()) return KeyText(*key);
        } else if (!keys_.empty()) {
            awaitSignal();
            return {};
        }
        if (!waitForInput()) endProgram();
        if (keys_.empty() || terminalTooSmall()) return {};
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
    sleepFor(steps * microsecondsPerStep);
}

void Console::endProgram() {
    if (screen_.labelLineOn()) screen_.blankLabelRow();
    editing_ = false;
    awaitOutstandingReplies();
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
        if (step.beep) ++beepsPending_;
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
        if (!terminalTooSmall())
            if (const auto key = keys_.pop()) return *key;
        present(Moment::LineKey);
        if (terminalTooSmall() && !keys_.empty()) {
            awaitSignal();
            continue;
        }
        if (!waitForInput()) {
            if (io_.keysFromTerminal()) endProgram();
            fail(Failure::InputPastEndOfFile, operation);
        }
    }
}

// Gives up the processor until input comes, a pending Esc is due or a signal
// asks something of the run. False when the keys have run out.
bool Console::waitForInput() {
    std::array<std::uint8_t, 4096> buffer;
    const auto due = io_.keysFromTerminal() ? decoder_.deadline() : std::nullopt;
    const auto deadline = due ? std::optional<TerminalIo::Micros>(*due * 1000) : std::nullopt;
    const TerminalIo::ReadResult result = io_.read(buffer, deadline);
    switch (result.input) {
        case TerminalIo::Input::Bytes: takeBytes({buffer.data(), result.count}); return true;
        case TerminalIo::Input::Nothing:
            if (io_.keysFromTerminal()) decoder_.expire(nowMillis(), keys_);
            return true;
        case TerminalIo::Input::Suspend: suspendRun(); return true;
        case TerminalIo::Input::EndOfInput: return false;
        case TerminalIo::Input::Stop: break;
    }
    endProgram();
}

void Console::takeBytes(std::span<const std::uint8_t> bytes) {
    if (io_.keysFromTerminal()) {
        decoder_.feed(bytes, nowMillis(), keys_);
        takeReplies();
        return;
    }
    for (std::uint8_t byte : bytes) keys_.push(Key::character(byte));
}

void Console::takeReplies() {
    const KeyDecoder::Replies& replies = decoder_.replies();
    if (replies.keyboardProtocol && !pushedFlagsAsked_) {
        decoder_.useKeyboardProtocol();
        renderer_.useKeyboardProtocol();
        pushedFlagsAsked_ = true;
    }
    if (replies.cursorShape) renderer_.rememberCursorShape(*replies.cursorShape);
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

// The answers to the start's queries are read before the end, so that they
// never reach the shell; keys that come meanwhile stay unread, as at any end.
void Console::awaitOutstandingReplies() {
    if (!begun_ || !io_.keysFromTerminal() || !io_.screenIsTerminal() || screenGone_) return;
    const TerminalIo::Micros deadline = io_.now() + replyWaitMicroseconds;
    std::array<std::uint8_t, 4096> buffer;
    while (!decoder_.replies().attributes && io_.now() < deadline) {
        const TerminalIo::ReadResult result = io_.read(buffer, deadline);
        if (result.input != TerminalIo::Input::Bytes) return;
        takeBytes({buffer.data(), result.count});
    }
}

// A new size or a continue wakes the sleep early: the screen is drawn again
// and the sleep goes on to its deadline.
void Console::sleepFor(std::int64_t microseconds) {
    const TerminalIo::Micros deadline = io_.now() + microseconds;
    for (;;) {
        switch (io_.sleepUntil(deadline)) {
            case TerminalIo::Input::Stop: endProgram();
            case TerminalIo::Input::Suspend: suspendRun(); break;
            default:
                if (io_.now() >= deadline) return;
                break;
        }
        present(Moment::Pause);
    }
}

// While the game cannot be shown and keys already wait, no more input is
// read, so that nothing the terminal sends meanwhile piles up here: only a
// signal (a new size above all) ends the wait.
void Console::awaitSignal() {
    constexpr TerminalIo::Micros anHour = 3'600'000'000;
    switch (io_.sleepUntil(io_.now() + anHour)) {
        case TerminalIo::Input::Stop: endProgram();
        case TerminalIo::Input::Suspend: suspendRun(); return;
        default: return;
    }
}

// The terminal is given back while the game is stopped and the whole screen
// drawn again when it goes on.
void Console::suspendRun() {
    if (io_.screenIsTerminal() && begun_ && !screenGone_) {
        output_.clear();
        renderer_.leave(cursorPlace(), output_);
        send();
        prepareEmergencyRestore();
    }
    io_.suspend();
}

void Console::present(Moment moment) {
    if (screenGone_) return;
    if (io_.screenIsTerminal())
        presentFrame(moment);
    else if (moment == Moment::KeyPoll || moment == Moment::LineStart || moment == Moment::End)
        presentSnapshot();
}

bool Console::terminalTooSmall() {
    if (!io_.screenIsTerminal()) return false;
    const TerminalSize size = io_.size();
    return size.rows < screenRows || size.columns < screenColumns;
}

void Console::presentFrame(Moment moment) {
    output_.clear();
    const std::uint32_t generation = io_.generation();
    if (generation != generation_) {
        renderer_.invalidate();
        generation_ = generation;
    }
    const bool tooSmall = terminalTooSmall() && moment != Moment::End;
    if (tooSmall)
        renderer_.notice(smallTerminalNotice, io_.size().columns, output_);
    else
        renderer_.frame(screen_, cursorLook(), output_);
    begun_ = true;
    if (!tooSmall) output_.append(beepsPending_, '\a');
    beepsPending_ = 0;
    if (moment == Moment::End) renderer_.leave(cursorPlace(), output_);
    send();
    prepareEmergencyRestore();
}

void Console::prepareEmergencyRestore() {
    if (renderer_.modesVersion() == modesVersion_) return;
    modesVersion_ = renderer_.modesVersion();
    output_.clear();
    output_ += "\x1b[?2026l";  // a frame may be cut off halfway
    renderer_.appendModesUndone(output_);
    io_.prepareEmergencyRestore(output_);
}

void Console::send() {
    if (output_.empty()) return;
    if (!io_.write(output_)) {
        screenGone_ = true;
        endProgram();
    }
}

void Console::presentSnapshot() {
    output_.clear();
    appendSnapshot(screen_, cursorLook(), output_);
    if (output_ == lastSnapshot_) return;
    if (!io_.write(output_)) {
        screenGone_ = true;
        endProgram();
    }
    lastSnapshot_.swap(output_);
}

// Where the terminal's cursor is left when the game gives the terminal back.
CursorLook Console::cursorPlace() const {
    return {CursorLook::Shape::Hidden, screen_.cursorRow(), screen_.cursorColumn()};
}

CursorLook Console::cursorLook() const {
    if (!editing_) return {};
    const auto shape =
        editor_.mode() == LineEditor::Mode::Insert ? CursorLook::Shape::Block : CursorLook::Shape::Underline;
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
    sleepFor(reportDelayMicroseconds);
    discardWaitingKeys();
    while (keys_.empty())
        if (!waitForInput()) break;
    keys_.clear();
    screen_.endLine();
}

}  // namespace zuba
