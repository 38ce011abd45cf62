#include "frontend/screen_presenter.hpp"

#include <algorithm>
#include <utility>

#include "console/text_mode.hpp"

namespace zuba {

namespace {

bool sameCells(const Screen& a, const Screen& b) {
    for (int r = 1; r <= screenRows; ++r)
        if (a.row(r) != b.row(r)) return false;
    return true;
}

}  // namespace

ScreenPresenter::ScreenPresenter(ScreenIo& io, std::unique_ptr<KeySource> keys, std::unique_ptr<Painter> painter,
                                 KeysFrom from, LastScreen last)
    : io_(io),
      keys_(std::move(keys)),
      painter_(std::move(painter)),
      keysFrom_(from),
      lastScreen_(last),
      generation_(io.generation()) {}

bool ScreenPresenter::present(const Screen& screen, CursorLook cursor, Moment /*moment*/) {
    if (lastScreen_ == LastScreen::HeldForAKey) {
        keysAtPresent_ = keysTaken_;
        presented_ = screen;
    }
    screen_ = &screen;
    cursor_ = cursor;
    draw(Painter::Frame::Ongoing);
    return !painter_->gone();
}

// A window that closes with the game keeps its last screen until a key is
// pressed, unless that screen was shown already when the run's last key came
// (the report's "Hit any key to return to system"); keys pressed before the
// end do not close it.
void ScreenPresenter::end(const Screen& screen, CursorLook place) {
    screen_ = &screen;
    cursor_ = place;
    if (!painter_->gone()) painter_->finish();
    draw(Painter::Frame::Last);
    if (lastScreen_ == LastScreen::HeldForAKey && keysFromKeyboard() && !toldToStop_ && !lastScreenSeen(screen) &&
        !painter_->gone())
        awaitKeyToClose();
    io_.restore();
}

bool ScreenPresenter::lastScreenSeen(const Screen& screen) const {
    return keysTaken_ > keysAtPresent_ && sameCells(presented_, screen);
}

void ScreenPresenter::awaitKeyToClose() {
    KeyQueue pressed;
    keys_->discardWaiting();
    while (pressed.empty())
        if (keys_->await(pressed, std::nullopt) != Wake::Ready) break;
}

void ScreenPresenter::draw(Painter::Frame frame) {
    if (painter_->gone() || screen_ == nullptr) return;
    const std::uint32_t generation = io_.generation();
    if (generation != generation_) {
        painter_->invalidate();
        generation_ = generation;
    }
    painter_->paint(*screen_, cursor_, io_.size(), io_.now(), frame);
    blinking_ = painter_->blinksCells();
}

// The screen is restored while the game is stopped and drawn afresh when it goes on.
void ScreenPresenter::suspend() {
    if (!painter_->gone()) painter_->suspend(cursor_);
    io_.suspend();
}

Wake ScreenPresenter::awaitKeys(KeyQueue& keys) {
    const std::optional<Micros> turn = blinkTurn();
    const Wake wake = keys_->await(incoming_, nextWake());
    if (turn && io_.now() >= *turn) draw(Painter::Frame::Ongoing);
    if (!take(keys)) return stop();
    switch (wake) {
        case Wake::Suspend: suspend(); return Wake::Ready;
        case Wake::Stop: return stop();
        case Wake::Ready:
        case Wake::EndOfInput: break;
    }
    return wake;
}

// The keyboard is read until the screen's size changes, which a read
// notices as it comes, among the keys or by a signal. Keys from a pipe or a
// file wait in it until the screen has grown.
Wake ScreenPresenter::awaitViewChange(KeyQueue& keys) {
    if (!keysFromKeyboard()) return sleepUntilViewChange();
    const TerminalSize size = io_.size();
    while (io_.size() == size) {
        const Wake wake = keys_->await(incoming_, sizeLook());
        if (!take(keys)) return stop();
        switch (wake) {
            case Wake::Ready: break;
            case Wake::Suspend: suspend(); return Wake::Ready;
            case Wake::EndOfInput:
            case Wake::Stop: return stop();
        }
    }
    return Wake::Ready;
}

// A new size wakes the sleep early where the screen can tell, and so do
// the blink's turn and a look at the size: the screen is drawn again and the
// sleep goes on to its deadline.
Wake ScreenPresenter::sleepFor(Micros duration) {
    const Micros deadline = io_.now() + duration;
    for (;;) {
        const std::optional<Micros> early = nextWake();
        const Wake wake = io_.sleepUntil(early ? std::min(*early, deadline) : deadline);
        if (wake == Wake::Stop) return stop();
        if (wake == Wake::Suspend)
            suspend();
        else if (io_.now() >= deadline)
            return Wake::Ready;
        draw(Painter::Frame::Ongoing);
    }
}

// Only while a blinking cell shows does a wait have a deadline: a still
// screen costs no wake-up at all.
std::optional<Micros> ScreenPresenter::blinkTurn() {
    if (!blinking_) return std::nullopt;
    return nextBlinkTurn(io_.now());
}

// A screen that tells no new size wakes every wait a few times a second,
// and nothing else does.
std::optional<Micros> ScreenPresenter::sizeLook() {
    if (io_.tellsNewSizes()) return std::nullopt;
    return io_.now() + sizeLookMicroseconds;
}

std::optional<Micros> ScreenPresenter::nextWake() {
    const std::optional<Micros> turn = blinkTurn();
    const std::optional<Micros> look = sizeLook();
    if (turn && look) return std::min(*turn, *look);
    return turn ? turn : look;
}

// The keys just read go to the console, except the keyboard's while the
// game cannot be seen: then a break ends the run (false), and the rest
// wait up to the bound, so that nothing piles up.
bool ScreenPresenter::take(KeyQueue& keys) {
    const bool unseen = keysFromKeyboard() && !showsGame();
    while (const std::optional<Key> key = incoming_.pop()) {
        if (unseen && endsTheRunUnseen(*key)) {
            incoming_.clear();
            return false;
        }
        if (unseen && keys.size() >= keysKeptUnseen) continue;
        keys.push(*key);
        ++keysTaken_;
    }
    return true;
}

// Only a signal, a new size above all, ends the wait, or a look at a
// screen that tells no new size.
Wake ScreenPresenter::sleepUntilViewChange() {
    constexpr Micros anHour = 3'600'000'000;
    switch (io_.sleepUntil(sizeLook().value_or(io_.now() + anHour))) {
        case Wake::Stop: return stop();
        case Wake::Suspend: suspend(); break;
        case Wake::Ready:
        case Wake::EndOfInput: break;
    }
    return Wake::Ready;
}

Wake ScreenPresenter::stop() {
    toldToStop_ = true;
    return Wake::Stop;
}

}  // namespace zuba
