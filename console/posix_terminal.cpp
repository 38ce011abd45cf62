#include "console/posix_terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "console/terminal_env.hpp"

namespace zuba {

namespace {

constexpr int keysFd = STDIN_FILENO;
constexpr int screenFd = STDOUT_FILENO;

// What the signal handlers reach, and all of it: flags that ask something of
// the run, the pipe whose byte wakes the console from its wait, and what a
// dying program needs to give the terminal back.
volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t suspendRequested = 0;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t continued = 0;
int signalWakeFd = -1;

// The bytes that undo the screen's modes, in two buffers so that a signal
// never sees one half written: the console fills the one not in use, then
// switches.
struct EmergencyRestore {
    static constexpr std::size_t capacity = 192;
    char bytes[2][capacity] = {};
    volatile std::sig_atomic_t length[2] = {0, 0};
    volatile std::sig_atomic_t active = 0;
    volatile std::sig_atomic_t screenIsTerminal = 0;
    volatile std::sig_atomic_t keysInRawMode = 0;
    termios keysBefore{};
};
EmergencyRestore emergency;

void wake() {
    if (signalWakeFd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(signalWakeFd, &byte, 1);
    }
}

extern "C" void onSignal(int signal) {
    const int savedErrno = errno;
    switch (signal) {
        case SIGTSTP: suspendRequested = 1; break;
        case SIGWINCH: resized = 1; break;
        case SIGCONT: continued = 1; break;
        default: stopRequested = 1; break;
    }
    wake();
    errno = savedErrno;
}

constexpr int handledSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGTSTP, SIGWINCH, SIGCONT};
constexpr int fatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// Only async-signal-safe calls: write and tcsetattr. The handler has been
// reset to the default on entry, so raising the signal again ends the
// program by it, as it would have ended without the handler.
extern "C" void onFatalSignal(int signal) {
    if (emergency.screenIsTerminal) {
        const int which = emergency.active;
        [[maybe_unused]] const ssize_t ignored =
            ::write(STDOUT_FILENO, emergency.bytes[which], static_cast<std::size_t>(emergency.length[which]));
    }
    if (emergency.keysInRawMode) tcsetattr(STDIN_FILENO, TCSANOW, &emergency.keysBefore);
    raise(signal);
}

// Installed without SA_RESTART, so that a wait or a sleep comes back and
// notices the request at once.
void installSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : handledSignals) sigaction(signal, &action, nullptr);
    struct sigaction fatal {};
    fatal.sa_handler = onFatalSignal;
    fatal.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&fatal.sa_mask);
    for (int signal : fatalSignals) sigaction(signal, &fatal, nullptr);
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

std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A terminal that cannot place the cursor gets the plain record instead.
bool placesTheCursor() {
    const std::string_view term = environment("TERM");
    return !term.empty() && term != "dumb";
}

TerminalFeatures featuresFromEnvironment() {
    return terminalFeatures({
        .term = environment("TERM"),
        .colorterm = environment("COLORTERM"),
        .xtermVersion = environment("XTERM_VERSION"),
        .vteVersion = environment("VTE_VERSION"),
        .konsoleVersion = environment("KONSOLE_VERSION"),
        .kittyWindowId = environment("KITTY_WINDOW_ID"),
        .alacrittyWindowId = environment("ALACRITTY_WINDOW_ID"),
        .mlterm = environment("MLTERM"),
        .tmux = environment("TMUX"),
    });
}

timespec monotonicNow() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

timespec toTimespec(TerminalIo::Micros micros) {
    timespec t{};
    t.tv_sec = static_cast<time_t>(micros / 1'000'000);
    t.tv_nsec = static_cast<long>(micros % 1'000'000) * 1000;
    return t;
}

}  // namespace

PosixTerminal::PosixTerminal()
    : keysAreTerminal_(isatty(keysFd) == 1),
      screenIsTerminal_(isatty(screenFd) == 1 && placesTheCursor()),
      features_(featuresFromEnvironment()) {
    int fds[2];
    if (pipe(fds) == 0) {
        wakeRead_ = fds[0];
        wakeWrite_ = fds[1];
        setNonBlockingCloseOnExec(wakeRead_);
        setNonBlockingCloseOnExec(wakeWrite_);
        signalWakeFd = wakeWrite_;
    }
    emergency.screenIsTerminal = screenIsTerminal_ ? 1 : 0;
    installSignalHandlers();
    if (keysAreTerminal_) enterRawMode();
    resized = 1;
}

PosixTerminal::~PosixTerminal() {
    restore();
    signalWakeFd = -1;
    if (wakeRead_ >= 0) close(wakeRead_);
    if (wakeWrite_ >= 0) close(wakeWrite_);
}

// Every key reaches the game: no signals from the keyboard, no flow control,
// no literal-next, no translation of carriage returns. Output processing
// stays, so that the plain record on a terminal that cannot place the cursor
// starts each row at its left edge; the frames hold no line feeds. TCSANOW,
// not TCSAFLUSH: keys typed before the start stay waiting.
void PosixTerminal::enterRawMode() {
    if (tcgetattr(keysFd, &saved_) != 0) {
        keysAreTerminal_ = false;
        return;
    }
    emergency.keysBefore = saved_;
    raw_ = saved_;
    raw_.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    raw_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw_.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw_.c_cflag |= CS8;
    raw_.c_cc[VMIN] = 1;
    raw_.c_cc[VTIME] = 0;
    if (tcsetattr(keysFd, TCSANOW, &raw_) == 0) {
        rawMode_ = true;
        emergency.keysInRawMode = 1;
    }
}

void PosixTerminal::restore() {
    if (!rawMode_) return;
    emergency.keysInRawMode = 0;
    tcsetattr(keysFd, TCSADRAIN, &saved_);
    rawMode_ = false;
}

void PosixTerminal::prepareEmergencyRestore(std::string_view bytes) {
    const int spare = 1 - emergency.active;
    const std::size_t length = std::min(bytes.size(), EmergencyRestore::capacity);
    std::copy_n(bytes.data(), length, emergency.bytes[spare]);
    emergency.length[spare] = static_cast<std::sig_atomic_t>(length);
    emergency.active = spare;
}

// A stop from the shell (SIGSTOP, which cannot be caught) may have left the
// terminal in the shell's own settings: on continuing, raw mode is taken
// again, and the picture, which the shell may have written over, is drawn anew.
void PosixTerminal::noticeSignals() {
    if (continued) {
        continued = 0;
        if (keysAreTerminal_ && rawMode_) tcsetattr(keysFd, TCSANOW, &raw_);
        ++generation_;
    }
    if (resized) {
        resized = 0;
        winsize w{};
        if (ioctl(screenFd, TIOCGWINSZ, &w) == 0 && w.ws_row > 0 && w.ws_col > 0)
            size_ = {static_cast<int>(w.ws_row), static_cast<int>(w.ws_col)};
        ++generation_;
    }
}

TerminalSize PosixTerminal::size() {
    noticeSignals();
    return size_;
}

std::uint32_t PosixTerminal::generation() {
    noticeSignals();
    return generation_;
}

TerminalIo::ReadResult PosixTerminal::read(std::span<std::uint8_t> buffer, std::optional<Micros> deadline) {
    for (;;) {
        if (stopRequested) return {Input::Stop, 0};
        if (suspendRequested) {
            suspendRequested = 0;
            return {Input::Suspend, 0};
        }
        int timeout = -1;
        if (deadline) {
            const Micros left = *deadline - now();
            timeout = left <= 0 ? 0 : static_cast<int>((left + 999) / 1000);
        }
        pollfd fds[2] = {{keysFd, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        const int ready = poll(fds, wakeRead_ >= 0 ? 2 : 1, timeout);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return {Input::EndOfInput, 0};
        }
        if (ready == 0) return {Input::Nothing, 0};
        if (fds[1].revents != 0) {
            drain(wakeRead_);
            if (fds[0].revents == 0 && !stopRequested && !suspendRequested) return {Input::Nothing, 0};
        }
        if (fds[0].revents == 0) continue;
        const ssize_t got = ::read(keysFd, buffer.data(), buffer.size());
        if (got > 0) return {Input::Bytes, static_cast<std::size_t>(got)};
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return {Input::EndOfInput, 0};
    }
}

TerminalIo::Micros PosixTerminal::now() {
    const timespec t = monotonicNow();
    return static_cast<Micros>(t.tv_sec) * 1'000'000 + t.tv_nsec / 1000;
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
TerminalIo::Input PosixTerminal::sleepUntil(Micros deadline) {
    const timespec until = toTimespec(deadline);
    for (;;) {
        if (stopRequested) return Input::Stop;
        if (suspendRequested) {
            suspendRequested = 0;
            return Input::Suspend;
        }
        const int result = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
        if (result != EINTR || resized || continued) return Input::Nothing;
    }
}

// Stops the program with the terminal in its own settings while stopped.
// SIGSTOP, not SIGTSTP's default action: the kernel ignores the latter in a
// process group without a job-control shell above it, and the stop that was
// asked for would not happen.
void PosixTerminal::suspend() {
    const bool wasRaw = rawMode_;
    restore();
    raise(SIGSTOP);
    if (wasRaw && tcsetattr(keysFd, TCSANOW, &raw_) == 0) {
        rawMode_ = true;
        emergency.keysInRawMode = 1;
    }
    continued = 0;
    ++generation_;
}

}  // namespace zuba
