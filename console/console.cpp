#include "console/console.hpp"

#include <cstdio>

#include "console/answer.hpp"

namespace zuba {

namespace {

constexpr std::string_view hitAnyKeyText = "Hit any key to return to system";

}  // namespace

Console::Console(Presenter& presenter, const ConsoleSetup& setup) : presenter_(presenter), setup_(setup) {}

void Console::clearScreen() {
    ++operations_;
    screen_.clear();
}

void Console::setColor(int colour) {
    ++operations_;
    if (!Screen::validColour(colour)) fail(failures::illegalFunctionCall, Operation::SetColor);
    screen_.setColour(static_cast<std::uint8_t>(colour));
}

void Console::locate(int row, int column) {
    ++operations_;
    if (!screen_.validPlace(row, column)) fail(failures::illegalFunctionCall, Operation::Locate);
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
        if (!presenter_.showsGame()) {
            awaitViewChange();
            return {};
        }
        while (const auto key = keys_.pop())
            if (key->hasText()) return KeyText(*key);
        if (!awaitKeys()) endProgram();
        if (keys_.empty() || !presenter_.showsGame()) return {};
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
            case NumberAnswer::Outcome::Overflow: retry(failureMessage(failures::overflow.number)); break;
            case NumberAnswer::Outcome::TypeMismatch: retry(failureMessage(failures::typeMismatch.number)); break;
            case NumberAnswer::Outcome::Unreadable: retry({}); break;
        }
    }
}

void Console::pause(std::int32_t steps) {
    ++operations_;
    present(Moment::Pause);
    if (steps >= 1) sleepFor(steps * pauseStepMicroseconds);
}

void Console::endProgram() {
    if (screen_.labelLineOn()) screen_.blankLabelRow();
    editing_ = false;
    presenter_.end(screen_, cursorLook());
    throw RunEnded{};
}

// The whole line is read on Enter wherever the editing position stands, and
// the line end comes after its last character, so nothing typed is overwritten.
std::string_view Console::readLine(std::string_view prompt, std::string_view after, Operation operation) {
    writeText(prompt);
    writeText(after);
    editor_.start(screen_);
    editing_ = true;
    present(operation == Operation::InputNumber ? Moment::NumberStart : Moment::LineStart);
    for (;;) {
        const LineEditor::Step step = editor_.feed(nextLineKey(operation), screen_);
        if (step.beep) presenter_.beep();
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
        if (presenter_.showsGame())
            if (const auto key = keys_.pop()) return *key;
        present(Moment::LineKey);
        if (!presenter_.showsGame()) {
            awaitViewChange();
            continue;
        }
        if (!awaitKeys()) fail(failures::inputPastEndOfFile, operation);
    }
}

// Gives up the processor until keys come or something asks for the run's
// attention. False when the keys have run out.
bool Console::awaitKeys() {
    switch (presenter_.awaitKeys(keys_)) {
        case Wake::Ready:
        case Wake::Suspend: return true;
        case Wake::EndOfInput: return false;
        case Wake::Stop: break;
    }
    endProgram();
}

void Console::awaitViewChange() {
    if (presenter_.awaitViewChange(keys_) == Wake::Stop) endProgram();
}

void Console::sleepFor(Micros duration) {
    if (presenter_.sleepFor(duration) == Wake::Stop) endProgram();
}

void Console::discardWaitingKeys() {
    keys_.clear();
    presenter_.discardWaitingKeys();
}

void Console::present(Moment moment) {
    if (!presenter_.present(screen_, cursorLook(), moment)) endProgram();
}

// The console's cursor, shown only while a typed line is read, in the
// colour that the line's text is typed in.
CursorLook Console::cursorLook() const {
    CursorLook look{CursorLook::Shape::Hidden, screen_.cursorRow(), screen_.cursorColumn(), screen_.colour()};
    if (editing_)
        look.shape =
            editor_.mode() == LineEditor::Mode::Insert ? CursorLook::Shape::Block : CursorLook::Shape::Underline;
    return look;
}

void Console::fail(const Failure& failure, Operation operation) {
    editing_ = false;
    char address[10];
    std::snprintf(address, sizeof address, "%04X:%04X", static_cast<unsigned>(operation),
                  static_cast<unsigned>(operations_));
    screen_.endLine();
    writeText(failureMessage(failure.number));
    writeText(" in module ");
    writeText(setup_.moduleName);
    writeText(" at address ");
    writeText(address);
    screen_.endLine();
    if (presenter_.asksForReportKey()) {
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
    if (presenter_.asksForReportKey()) hitAnyKey();
    endProgram();
}

// The keys pressed before the message was seen are not taken as the answer.
void Console::hitAnyKey() {
    writeText(hitAnyKeyText);
    present(Moment::Pause);
    sleepFor(reportDelayMicroseconds);
    discardWaitingKeys();
    while (keys_.empty())
        if (!awaitKeys()) break;
    keys_.clear();
    screen_.endLine();
}

}  // namespace zuba
