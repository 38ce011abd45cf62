#include "terminal/terminal_presenter.hpp"

#include <algorithm>

#include "console/small_screen_notice.hpp"
#include "vt/control_sequences.hpp"

namespace zuba {

namespace {

// How long the end of a run waits at most for the answers to the queries of
// the start, so that they do not reach the shell after the game.
constexpr Micros replyWaitMicroseconds = 200'000;

constexpr std::uint8_t ctrlC = 3;

}  // namespace

TerminalPresenter::TerminalPresenter(TerminalIo& io, const TerminalFeatures& features)
    : io_(io),
      input_(io, keyHostOf(features)),
      renderer_(features, input_.fromTerminal()),
      generation_(io.generation()) {
    output_.reserve(std::size_t{16} * 1024);
    notice_.reserve(256);
}

bool TerminalPresenter::present(const Screen& screen, CursorLook cursor, Moment /*moment*/) {
    screen_ = &screen;
    cursor_ = cursor;
    draw(false);
    return !gone_;
}

bool TerminalPresenter::showsGame() {
    const TerminalSize size = io_.size();
    return size.rows >= screenRows && size.columns >= screenColumns;
}

Wake TerminalPresenter::awaitKeys(KeyQueue& keys) {
    const std::optional<Micros> turn = blinkTurn();
    const Wake wake = input_.await(keys, turn);
    if (turn && io_.now() >= *turn) draw(false);
    switch (wake) {
        case Wake::Ready: takeReplies(); return Wake::Ready;
        case Wake::Suspend: suspend(); return Wake::Ready;
        case Wake::EndOfInput: return Wake::EndOfInput;
        case Wake::Stop: break;
    }
    return Wake::Stop;
}

// A terminal's keys are read while the notice shows, so that Ctrl-C can end
// the run, and kept up to a bound, so that nothing piles up; the answers to
// the start's queries are taken as ever. Keys from a pipe wait in the pipe.
Wake TerminalPresenter::awaitViewChange(KeyQueue& keys) {
    if (!input_.fromTerminal()) return sleepUntilViewChange();
    const std::uint32_t generation = io_.generation();
    while (io_.generation() == generation) {
        unseen_.clear();
        switch (input_.await(unseen_, std::nullopt)) {
            case Wake::Ready: break;
            case Wake::Suspend: suspend(); return Wake::Ready;
            case Wake::EndOfInput:
            case Wake::Stop: return Wake::Stop;
        }
        takeReplies();
        while (const std::optional<Key> key = unseen_.pop()) {
            if (*key == Key::character(ctrlC) || key->kind == Key::Kind::Break) return Wake::Stop;
            if (keys.size() < keysKeptUnseen) keys.push(*key);
        }
    }
    return Wake::Ready;
}

// Only a signal, a new size above all, ends the wait.
Wake TerminalPresenter::sleepUntilViewChange() {
    constexpr Micros anHour = 3'600'000'000;
    switch (io_.sleepUntil(io_.now() + anHour)) {
        case Wake::Stop: return Wake::Stop;
        case Wake::Suspend: suspend(); return Wake::Ready;
        default: return Wake::Ready;
    }
}

// A new size or a continue wakes the sleep early, and so does the blink's
// turn: the screen is drawn again and the sleep goes on to its deadline.
Wake TerminalPresenter::sleepFor(Micros duration) {
    const Micros deadline = io_.now() + duration;
    for (;;) {
        const std::optional<Micros> turn = blinkTurn();
        switch (io_.sleepUntil(turn ? std::min(*turn, deadline) : deadline)) {
            case Wake::Stop: return Wake::Stop;
            case Wake::Suspend: suspend(); break;
            default:
                if (io_.now() >= deadline) return Wake::Ready;
                break;
        }
        draw(false);
    }
}

// The answers to the start's queries are read before the end, so that they
// never reach the shell; keys that come meanwhile go unused, as at any end.
void TerminalPresenter::end(const Screen& screen, CursorLook place) {
    screen_ = &screen;
    cursor_ = place;
    if (begun_ && input_.fromTerminal() && !gone_) {
        input_.awaitReplies(io_.now() + replyWaitMicroseconds);
        takeReplies();
    }
    draw(true);
    io_.restore();
}

void TerminalPresenter::draw(bool leaving) {
    if (gone_ || screen_ == nullptr) return;
    output_.clear();
    const std::uint32_t generation = io_.generation();
    if (generation != generation_) {
        renderer_.invalidate();
        generation_ = generation;
    }
    const TerminalSize size = io_.size();
    renderer_.noteSize(size);
    const bool tooSmall = size.rows < screenRows || size.columns < screenColumns;
    if (renderer_.emulatesBlink()) renderer_.setBlinkPhase(blinkShownAt(io_.now()));
    blinking_ = renderer_.emulatesBlink() && !tooSmall && !leaving && hasBlinkingCell(*screen_);
    if (tooSmall) {
        if (!renderer_.showsNotice()) {
            notice_.clear();
            appendSmallScreenNotice(size, "terminal", notice_);
        }
        renderer_.notice(notice_, size, output_);
    } else {
        renderer_.frame(*screen_, cursor_, output_);
    }
    const bool first = !begun_;
    begun_ = true;
    if (!tooSmall) output_.append(beepsPending_, '\a');
    beepsPending_ = 0;
    if (leaving) {
        renderer_.leave(cursor_, output_);
        renderer_.giveSizeBack(output_);
    }
    send();
    // The first frame carries the queries about the terminal.
    if (first && input_.fromTerminal()) input_.expectReplies();
    prepareEmergencyRestore();
}

// Only while the game blinks cells itself and one of them shows does the
// wait for a key have a deadline: a still screen costs no wake-up at all.
std::optional<Micros> TerminalPresenter::blinkTurn() {
    if (!blinking_) return std::nullopt;
    return nextBlinkTurn(io_.now());
}

void TerminalPresenter::takeReplies() {
    const KeyDecoder::Replies& replies = input_.replies();
    if (replies.keyboardProtocol && !keyboardProtocolTaken_) {
        input_.useKeyboardProtocol();
        renderer_.useKeyboardProtocol();
        keyboardProtocolTaken_ = true;
    }
    if (replies.cursorShape) renderer_.rememberCursorShape(*replies.cursorShape);
    if (replies.cursorColour) renderer_.rememberCursorColour(*replies.cursorColour);
}

// The terminal is given back while the game is stopped and the whole screen
// drawn again when it goes on.
void TerminalPresenter::suspend() {
    if (begun_ && !gone_) {
        output_.clear();
        renderer_.leave(cursor_, output_);
        send();
        prepareEmergencyRestore();
    }
    io_.suspend();
}

void TerminalPresenter::prepareEmergencyRestore() {
    if (renderer_.modesVersion() == modesVersion_) return;
    modesVersion_ = renderer_.modesVersion();
    output_.clear();
    output_ += control::synchronizedEnd;  // a frame may be cut off halfway
    renderer_.appendModesUndone(output_);
    io_.prepareEmergencyRestore(output_);
}

void TerminalPresenter::send() {
    if (output_.empty() || gone_) return;
    if (!io_.write(output_)) gone_ = true;
}

}  // namespace zuba
