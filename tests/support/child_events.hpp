#pragma once

// The changes of state of the test's children (an end, a stop), waited for
// as they happen: SIGCHLD writes a byte into a pipe, and a wait is a poll on
// that pipe until the change is there or the deadline has passed.

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#include "tests/support/process.hpp"

namespace zuba::e2e {

namespace detail {

inline int childSignalWrite = -1;

extern "C" inline void onChildSignal(int) {
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = write(childSignalWrite, &byte, 1);
    errno = savedErrno;
}

// The pipe's reading end, made and the handler installed on the first call.
// SA_RESTART, so that the rest of the test hardly notices the signal.
inline int childSignals() {
    static const int readEnd = [] {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe2 failed");
        childSignalWrite = ends[1];
        struct sigaction action {};
        action.sa_handler = onChildSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        if (sigaction(SIGCHLD, &action, nullptr) != 0) throw std::runtime_error("sigaction failed");
        return ends[0];
    }();
    return readEnd;
}

}  // namespace detail

// Waits until the child `pid` has one of the changes in `events` (WEXITED,
// WSTOPPED), and gives what waitid says of it; an end is reaped. Nothing
// when the deadline passes first, or when `pid` is no child of the test's.
inline std::optional<siginfo_t> awaitChild(pid_t pid, int events, Clock::time_point deadline) {
    const int signals = detail::childSignals();
    for (;;) {
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(pid), &info, events | WNOHANG) != 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (info.si_pid == pid) return info;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left <= 0ms) return std::nullopt;
        pollfd ready{signals, POLLIN, 0};
        poll(&ready, 1, static_cast<int>(left.count()) + 1);
        char bytes[64];
        while (read(signals, bytes, sizeof bytes) > 0) {
        }
    }
}

// How an end that waitid reported reads to a person.
inline std::string describeEnd(const std::optional<siginfo_t>& end) {
    if (!end) return "still running";
    if (end->si_code == CLD_EXITED) return "exit status " + std::to_string(end->si_status);
    if (end->si_code == CLD_STOPPED) return std::string("stopped by ") + sigabbrev_np(end->si_status);
    return std::string("killed by ") + sigabbrev_np(end->si_status);
}

}  // namespace zuba::e2e
