#include "console/screen_presenter.hpp"

#include <algorithm>

#include "console/text_mode.hpp"

namespace zuba {

Wake ScreenPresenter::awaitKeys(KeyQueue& keys) {
    const std::optional<Micros> turn = blinkTurn();
    const Wake wake = keySource().await(incoming_, turn);
    if (turn && now() >= *turn) redraw();
    keysRead();
    if (!take(keys)) return stop();
    switch (wake) {
        case Wake::Suspend: suspend(); return Wake::Ready;
        case Wake::Stop: return stop();
        case Wake::Ready:
        case Wake::EndOfInput: break;
    }
    return wake;
}

// The screen's keys are read until its size changes, which a read notices
// as it comes, among the keys or by a signal. Keys from a pipe or a file
// wait in it until the screen has grown.
Wake ScreenPresenter::awaitViewChange(KeyQueue& keys) {
    if (!keysFromScreen()) return sleepUntilViewChange();
    const TerminalSize size = screenSize();
    while (screenSize() == size) {
        const Wake wake = keySource().await(incoming_, std::nullopt);
        keysRead();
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

// A new size wakes the sleep early where the screen can tell, and so does
// the blink's turn: the screen is drawn again and the sleep goes on to its
// deadline.
Wake ScreenPresenter::sleepFor(Micros duration) {
    const Micros deadline = now() + duration;
    for (;;) {
        const std::optional<Micros> turn = blinkTurn();
        const Wake wake = sleepUntil(turn ? std::min(*turn, deadline) : deadline);
        if (wake == Wake::Stop) return stop();
        if (wake == Wake::Suspend)
            suspend();
        else if (now() >= deadline)
            return Wake::Ready;
        redraw();
    }
}

// Only while a blinking cell shows does a wait have a deadline: a still
// screen costs no wake-up at all.
std::optional<Micros> ScreenPresenter::blinkTurn() {
    if (!blinking_) return std::nullopt;
    return nextBlinkTurn(now());
}

// The keys just read go to the console, but for the screen's own keys while
// the game cannot be seen: then a break ends the run (false), and the rest
// wait up to the bound, so that nothing piles up.
bool ScreenPresenter::take(KeyQueue& keys) {
    const bool unseen = keysFromScreen() && !showsGame();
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

// Only a signal, a new size above all, ends the wait.
Wake ScreenPresenter::sleepUntilViewChange() {
    constexpr Micros anHour = 3'600'000'000;
    switch (sleepUntil(now() + anHour)) {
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
