#include "windows/windows_presenter.hpp"

#include <algorithm>
#include <span>
#include <utility>

#include "console/small_screen_notice.hpp"
#include "console/text_mode.hpp"
#include "vt/control_sequences.hpp"

namespace zuba {

namespace {

// A console that interprets VT sequences shows the PC's exact colours as
// 24-bit colour. It is asked nothing; the game blinks its text at the PC's
// rate itself, as a console blinks at a pace of its own or not at all; its
// cursor takes the underline and block shapes of DECSCUSR.
constexpr TerminalFeatures vtConsole{
    .colours = TerminalFeatures::Colours::TrueColour,
    .cursor = TerminalFeatures::Cursor::Decscusr,
    .blink = TerminalFeatures::Blink::Emulated,
};

bool breaksTheRun(Key key) { return key == Key::character(3) || key.kind == Key::Kind::Break; }

bool sameCells(const Screen& a, const Screen& b) {
    for (int r = 1; r <= screenRows; ++r)
        if (a.row(r) != b.row(r)) return false;
    return true;
}

}  // namespace

WindowsPresenter::WindowsPresenter(ConsoleIo& console, std::unique_ptr<KeySource> keys)
    : console_(console), keys_(std::move(keys)), renderer_(vtConsole, false), generation_(console.generation()) {
    output_.reserve(std::size_t{16} * 1024);
}

std::string WindowsPresenter::noticeFor(TerminalSize size) {
    std::string notice;
    appendSmallScreenNotice(size, "console", notice);
    return notice;
}

bool WindowsPresenter::present(const Screen& screen, CursorLook cursor, Moment /*moment*/) {
    lastWaitTookKey_ = false;
    presented_ = screen;
    screen_ = &screen;
    cursor_ = cursor;
    draw(false);
    return !gone_;
}

bool WindowsPresenter::showsGame() {
    const TerminalSize size = console_.size();
    return size.rows >= screenRows && size.columns >= screenColumns;
}

// While the notice shows, Ctrl-C and Ctrl-Break end the run, as the notice
// says: the game cannot take them as keys then.
Wake WindowsPresenter::awaitKeys(KeyQueue& keys) {
    lastWaitTookKey_ = false;
    if (!held_.empty() && showsGame()) {
        handOver(keys);
        return Wake::Ready;
    }
    const std::optional<Micros> turn = blinkTurn();
    const Wake outcome = keys_->await(incoming_, turn);
    if ((turn && console_.now() >= *turn) || console_.generation() != generation_) draw(false);
    const bool interrupted = keepIncoming();
    handOver(keys);
    if (!interrupted) {
        switch (outcome) {
            case Wake::Ready:
            case Wake::Suspend: return Wake::Ready;
            case Wake::EndOfInput: return Wake::EndOfInput;
            case Wake::Stop: break;
        }
    }
    stopped_ = true;
    return Wake::Stop;
}

void WindowsPresenter::discardWaitingKeys() {
    held_.clear();
    keys_->discardWaiting();
}

// Keys from the console are read while the notice shows, so that a new size,
// which comes among them, is seen at once and Ctrl-C can end the run; they
// are kept for the game and handed over once it shows. Keys from a pipe are
// left unread until the console has grown.
Wake WindowsPresenter::awaitViewChange(KeyQueue& /*keys*/) {
    if (stopped_) return Wake::Stop;
    if (!console_.keysFromConsole()) {
        constexpr Micros anHour = 3'600'000'000;
        return console_.sleepUntil(console_.now() + anHour) == Wake::Stop ? Wake::Stop : Wake::Ready;
    }
    const Wake outcome = keys_->await(incoming_, std::nullopt);
    if (console_.generation() != generation_) draw(false);
    if (keepIncoming() || outcome == Wake::Stop) {
        stopped_ = true;
        return Wake::Stop;
    }
    return Wake::Ready;
}

// A new size wakes the sleep early, and so does the blink's turn: the
// screen is drawn again and the sleep goes on to its deadline.
Wake WindowsPresenter::sleepFor(Micros duration) {
    lastWaitTookKey_ = false;
    const Micros deadline = console_.now() + duration;
    for (;;) {
        const std::optional<Micros> turn = blinkTurn();
        if (console_.sleepUntil(turn ? std::min(*turn, deadline) : deadline) == Wake::Stop) {
            stopped_ = true;
            return Wake::Stop;
        }
        if (console_.now() >= deadline) return Wake::Ready;
        draw(false);
    }
}

// A window that closes with the game keeps its last screen until a key is
// pressed, unless that screen was shown already when the run's last key came
// (the report's "Hit any key to return to system"); keys pressed before the
// end do not close it.
void WindowsPresenter::end(const Screen& screen, CursorLook place) {
    screen_ = &screen;
    cursor_ = place;
    draw(true);
    const bool lastScreenSeen = lastWaitTookKey_ && sameCells(presented_, screen);
    if (console_.ownsWindow() && console_.keysFromConsole() && !stopped_ && !lastScreenSeen && !gone_)
        awaitKeyToClose();
    console_.restore();
}

void WindowsPresenter::awaitKeyToClose() {
    KeyQueue& pressed = incoming_;
    keys_->discardWaiting();
    pressed.clear();
    while (pressed.empty())
        if (keys_->await(pressed, std::nullopt) != Wake::Ready) break;
    pressed.clear();
}

void WindowsPresenter::draw(bool leaving) {
    if (gone_ || screen_ == nullptr) return;
    const std::uint32_t generation = console_.generation();
    if (generation != generation_) {
        renderer_.invalidate();
        pictureKnown_ = false;
        cursorShown_.reset();
        noticeShown_.reset();
        generation_ = generation;
    }
    const bool tooSmall = !showsGame() && !leaving;
    blinking_ = !tooSmall && !leaving && hasBlinkingCell(*screen_);
    if (console_.drawing() == ConsoleIo::Drawing::Vt)
        drawVt(tooSmall, leaving);
    else
        drawCells(tooSmall, leaving);
}

void WindowsPresenter::drawVt(bool tooSmall, bool leaving) {
    output_.clear();
    renderer_.setBlinkPhase(leaving || blinkShownAt(console_.now()));
    if (tooSmall) {
        const TerminalSize size = console_.size();
        renderer_.notice(noticeFor(size), size, output_);
    } else {
        renderer_.frame(*screen_, cursor_, output_);
        output_.append(beepsPending_, '\a');
        beepsPending_ = 0;
    }
    if (leaving) renderer_.leave(cursor_, output_);
    if (!output_.empty() && !console_.writeVt(output_)) gone_ = true;
    prepareEmergencyRestore();
}

// A console too small for the game keeps the notice at the end.
void WindowsPresenter::drawCells(bool tooSmall, bool leaving) {
    if (leaving && noticeShown_) return;
    ConsoleCursor cursor = consoleCursorOf(cursor_);
    if (tooSmall) {
        const TerminalSize size = console_.size();
        if (noticeShown_ && noticeShown_->rows == size.rows && noticeShown_->columns == size.columns) return;
        composeNotice(noticeFor(size), size, wanted_);
        noticeShown_ = size;
        cursor = ConsoleCursor{};
    } else {
        noticeShown_.reset();
        composePicture(*screen_, leaving || blinkShownAt(console_.now()), wanted_);
    }
    writeChangedRows();
    if (gone_) return;
    if (cursorShown_ != cursor) {
        console_.setCursor(cursor);
        cursorShown_ = cursor;
    }
    if (tooSmall) return;
    for (; beepsPending_ > 0; --beepsPending_) console_.beep();
}

void WindowsPresenter::writeChangedRows() {
    for (int r = 1; r <= screenRows; ++r) {
        const ConsoleRow& wanted = wanted_[r - 1];
        const RowChange change = pictureKnown_ ? changeIn(shown_[r - 1], wanted) : RowChange{1, screenColumns};
        if (!change.changed()) continue;
        const auto cells = std::span(wanted).subspan(change.first - 1, change.last - change.first + 1);
        if (!console_.writeCells(r, change.first, cells)) {
            gone_ = true;
            return;
        }
        shown_[r - 1] = wanted;
    }
    pictureKnown_ = true;
}

// Only while a blinking cell shows does a wait have a deadline: a still
// screen costs no wake-up at all.
std::optional<Micros> WindowsPresenter::blinkTurn() {
    if (!blinking_) return std::nullopt;
    return nextBlinkTurn(console_.now());
}

// Keeps the keys just read for the game; true where they end the run.
// While the notice shows, only the first few are kept.
bool WindowsPresenter::keepIncoming() {
    const bool small = !showsGame();
    while (const auto key = incoming_.pop()) {
        if (small && console_.keysFromConsole() && breaksTheRun(*key)) {
            incoming_.clear();
            return true;
        }
        if (!small || held_.size() < keysKeptWhileSmall) held_.push(*key);
    }
    return false;
}

void WindowsPresenter::handOver(KeyQueue& keys) {
    while (const auto key = held_.pop()) {
        keys.push(*key);
        lastWaitTookKey_ = true;
    }
}

void WindowsPresenter::prepareEmergencyRestore() {
    if (renderer_.modesVersion() == modesVersion_) return;
    modesVersion_ = renderer_.modesVersion();
    output_.clear();
    output_ += control::synchronizedEnd;  // a frame may be cut off halfway
    renderer_.appendModesUndone(output_);
    console_.prepareEmergencyRestore(output_);
}

}  // namespace zuba
