#pragma once

#include <termios.h>

#include "terminal/terminal_io.hpp"
#include "vt/terminal_features.hpp"

namespace zuba {

// The real terminal: standard input for the keys, standard output for the
// screen. A terminal on the keys side is in raw mode for the run, so that
// Ctrl-C, Ctrl-Z, Ctrl-\ and the flow-control keys reach the game as keys.
// SIGTERM, SIGHUP, SIGINT and SIGQUIT sent from outside end the run the
// ordinary way, terminal restored, even while the screen takes no more
// output; SIGTSTP restores the terminal until SIGCONT; SIGWINCH has the
// screen drawn afresh. Every other signal whose default action ends the
// program restores the terminal with async-signal-safe calls, then ends the
// program by that signal.
class PosixTerminal final : public TerminalIo {
public:
    PosixTerminal();
    ~PosixTerminal() override;
    PosixTerminal(const PosixTerminal&) = delete;
    PosixTerminal& operator=(const PosixTerminal&) = delete;

    // What the terminal can show, as its environment tells.
    const TerminalFeatures& features() const { return features_; }

    bool keysFromTerminal() const override { return keysAreTerminal_; }
    ScreenKind screenKind() const override { return screenKind_; }
    TerminalSize size() override;
    std::uint32_t generation() override;
    bool tellsNewSizes() const override { return true; }
    ReadResult read(std::span<std::uint8_t> buffer, std::optional<Micros> deadline) override;
    std::size_t waitingBytes() override;
    Micros now() override;
    bool write(std::string_view bytes) override;
    Wake sleepUntil(Micros deadline) override;
    void suspend() override;
    void restore() override;
    void prepareEmergencyRestore(std::string_view bytes) override;

private:
    void enterRawMode();
    void noticeSignals();
    bool awaitRoomOn(int screen);

    bool keysAreTerminal_ = false;
    ScreenKind screenKind_ = ScreenKind::Record;
    TerminalFeatures features_;
    bool rawMode_ = false;  // the keys' terminal is in raw mode and must be restored
    termios saved_{};       // the keys' terminal settings from before the run
    termios raw_{};
    TerminalSize size_;
    std::uint32_t generation_ = 0;
    int wakeRead_ = -1;  // a signal handler's byte arrives here and wakes the wait
    int wakeWrite_ = -1;
    bool woken_ = false;             // a wake-up was taken and not reported yet: the next read reports it
    int screenWithoutWaiting_ = -1;  // the screen opened anew, non-blocking; none for a file
};

}  // namespace zuba
