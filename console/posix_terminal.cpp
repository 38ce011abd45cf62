#include "console/posix_terminal.hpp"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace zuba {

namespace {

constexpr int keysFd = STDIN_FILENO;
constexpr int screenFd = STDOUT_FILENO;

// What the signal handlers reach, and all of it: a flag that asks the run to
// end and the pipe whose byte wakes the console from its wait.
volatile std::sig_atomic_t stopRequested = 0;
int signalWakeFd = -1;

extern "C" void onStopSignal(int) {
    const int savedErrno = errno;
    stopRequested = 1;
    if (signalWakeFd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(signalWakeFd, &byte, 1);
    }
    errno = savedErrno;
}

// Installed without SA_RESTART, so that a wait or a sleep comes back and
// notices the request at once.
void installSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaction(signal, &action, nullptr);
    // A closed screen shows as a failed write, which ends the run quietly.
    std::signal(SIGPIPE, SIG_IGN);
}

void setNonBlockingCloseOnExec(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
}

void drain(int fd) {
    char bytes[64];
    while (::read(fd, bytes, sizeof bytes) > 0) {
    }
}

timespec monotonicNow() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

}  // namespace

PosixTerminal::PosixTerminal()
    : keysAreTerminal_(isatty(keysFd) == 1), screenIsTerminal_(isatty(screenFd) == 1) {
    int fds[2];
    if (pipe(fds) == 0) {
        wakeRead_ = fds[0];
        wakeWrite_ = fds[1];
        setNonBlockingCloseOnExec(wakeRead_);
        setNonBlockingCloseOnExec(wakeWrite_);
        signalWakeFd = wakeWrite_;
    }
    installSignalHandlers();
    if (keysAreTerminal_) enterRawMode();
}

PosixTerminal::~PosixTerminal() {
    restore();
    signalWakeFd = -1;
    if (wakeRead_ >= 0) close(wakeRead_);
    if (wakeWrite_ >= 0) close(wakeWrite_);
}

// Every key reaches the game: no signals from the keyboard, no flow control,
// no literal-next, no translation of carriage returns. TCSANOW, not
// TCSAFLUSH: keys typed before the start stay waiting.
void PosixTerminal::enterRawMode() {
    if (tcgetattr(keysFd, &saved_) != 0) {
        keysAreTerminal_ = false;
        return;
    }
    termios raw = saved_;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(keysFd, TCSANOW, &raw) == 0) rawMode_ = true;
}

void PosixTerminal::restore() {
    if (!rawMode_) return;
    tcsetattr(keysFd, TCSADRAIN, &saved_);
    rawMode_ = false;
}

TerminalIo::ReadResult PosixTerminal::read(std::span<std::uint8_t> buffer, std::optional<Millis> deadline) {
    for (;;) {
        if (stopRequested) return {Input::Stop, 0};
        int timeout = -1;
        if (deadline) {
            const Millis left = *deadline - now();
            timeout = left <= 0 ? 0 : static_cast<int>(left);
        }
        pollfd fds[2] = {{keysFd, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        const int ready = poll(fds, wakeRead_ >= 0 ? 2 : 1, timeout);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return {Input::EndOfInput, 0};
        }
        if (ready == 0) return {Input::Nothing, 0};
        if (fds[1].revents != 0) drain(wakeRead_);
        if (fds[0].revents == 0) continue;
        const ssize_t got = ::read(keysFd, buffer.data(), buffer.size());
        if (got > 0) return {Input::Bytes, static_cast<std::size_t>(got)};
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return {Input::EndOfInput, 0};
    }
}

TerminalIo::Millis PosixTerminal::now() {
    const timespec t = monotonicNow();
    return static_cast<Millis>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

bool PosixTerminal::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(screenFd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Sleeps to a deadline, so that a signal that wakes it early costs nothing.
bool PosixTerminal::sleepMicroseconds(std::int64_t microseconds) {
    timespec deadline = monotonicNow();
    const std::int64_t nanoseconds = deadline.tv_nsec + (microseconds % 1'000'000) * 1000;
    deadline.tv_sec += static_cast<time_t>(microseconds / 1'000'000 + nanoseconds / 1'000'000'000);
    deadline.tv_nsec = static_cast<long>(nanoseconds % 1'000'000'000);
    for (;;) {
        if (stopRequested) return false;
        const int result = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
        if (result == 0) return !stopRequested;
        if (result != EINTR) return true;
    }
}

}  // namespace zuba
