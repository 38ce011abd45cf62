#include "terminal/posix_terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "terminal/terminal_env.hpp"

namespace zuba {

namespace {

constexpr int keysFd = STDIN_FILENO;
constexpr int screenFd = STDOUT_FILENO;
// Once an end is asked for, a screen that takes nothing for this long is
// given up: a terminal that is still drawing takes more within it, even on
// a machine under load.
constexpr int endWriteWaitMillis = 1000;

// What the signal handlers reach, and all of it: flags that ask something of
// the run, the pipe whose byte wakes the console from its wait, and what a
// dying program needs to restore the terminal.
volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t suspendRequested = 0;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t continued = 0;
int signalWakeFd = -1;

// The bytes that undo the screen's modes, in two buffers so that a signal
// never sees one half written: the console fills the one not in use, then
// switches. The switch, and each flag below, is stored with release and
// loaded with acquire, so that a handler that sees a flag sees everything
// written before it (the handler runs on the program's one thread, between
// any two of its instructions; lock-free atomics are safe to use there).
struct EmergencyRestore {
    static constexpr std::size_t capacity = 192;
    char bytes[2][capacity] = {};
    std::size_t length[2] = {0, 0};
    std::atomic<int> active{0};
    std::atomic<int> screenFd{-1};  // where the bytes go; none if the screen is no terminal
    std::atomic<bool> keysInRawMode{false};
    termios keysBefore{};
};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);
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
// Every other signal whose default action ends the program, from a fault of
// its own or sent from outside: POSIX's, and those of the systems that have
// more (Linux; macOS and the BSDs), and the real-time signals beside them
// where there are any.
constexpr int fatalSignals[] = {
    SIGSEGV,   SIGABRT, SIGBUS,  SIGFPE,    SIGILL,  SIGTRAP, SIGSYS,
    SIGUSR1,   SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
};

// Only async-signal-safe calls: write and tcsetattr. The screen's
// descriptor does not block, so that a screen that takes nothing more does
// not keep the program from dying. The handler has been reset to the
// default on entry, so raising the signal again ends the program by it, as
// it would have ended without the handler.
extern "C" void onFatalSignal(int signal) {
    const int screen = emergency.screenFd.load(std::memory_order_acquire);
    if (screen >= 0) {
        const int which = emergency.active.load(std::memory_order_acquire);
        [[maybe_unused]] const ssize_t ignored = ::write(screen, emergency.bytes[which], emergency.length[which]);
    }
    if (emergency.keysInRawMode.load(std::memory_order_acquire))
        tcsetattr(STDIN_FILENO, TCSANOW, &emergency.keysBefore);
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
#ifdef SIGRTMIN
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaction(signal, &fatal, nullptr);
#endif
    // A closed screen shows as a failed write, which ends the run quietly.
    std::signal(SIGPIPE, SIG_IGN);
}

// A standard descriptor that the program was started without gets /dev/null
// opened the other way round (keys write-only, screen and errors read-only),
// as the C library does for a set-user-ID program: using it fails just as
// using the closed one would (no keys, a screen that is gone), and no
// descriptor the program opens later, its wake-up pipe above all, can take
// its number and be taken for the keys or the screen.
void reserveStandardDescriptors() {
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number, which is this one: those below are open by now.
        [[maybe_unused]] const int reserved = open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    }
}

// A descriptor of the screen of its own that never blocks, so that waiting
// for the screen to take more can be a poll that a signal's wake-up ends.
// Opened anew, not made non-blocking in place: the open file description of
// standard output is shared with the shell and whatever else writes there.
// Only terminals and pipes can block; a file is written as it is. Where
// there is no /proc (macOS, the BSDs, a mount namespace that hides it), a
// terminal is opened by its name; a pipe cannot be, and is written blocking.
int screenWithoutWaiting() {
    struct stat status {};
    const int access = fcntl(screenFd, F_GETFL) & O_ACCMODE;
    if (fstat(screenFd, &status) != 0 || (access != O_WRONLY && access != O_RDWR)) return -1;
    const bool terminal = isatty(screenFd) == 1;
    if (!terminal && !S_ISFIFO(status.st_mode)) return -1;
    constexpr int flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const int opened = open("/proc/self/fd/1", flags);
    if (opened >= 0 || !terminal) return opened;
    const char* name = ttyname(screenFd);
    return name != nullptr ? open(name, flags) : -1;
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

// A terminal that cannot place the cursor gets the screens as plain text.
TerminalIo::ScreenKind screenKindOf(int screen) {
    if (isatty(screen) != 1) return TerminalIo::ScreenKind::Record;
    return cannotPlaceTheCursor(environment("TERM")) ? TerminalIo::ScreenKind::PlainTerminal
                                                     : TerminalIo::ScreenKind::Terminal;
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
        .zuttyVersion = environment("ZUTTY_VERSION"),
        .tmux = environment("TMUX"),
        .termProgram = environment("TERM_PROGRAM"),
        .termProgramVersion = environment("TERM_PROGRAM_VERSION"),
    });
}

timespec monotonicNow() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

// A wait's time left as poll takes it: whole milliseconds, rounded up, so
// that a wait to a deadline never ends before it.
int pollTimeout(Micros left) { return left <= 0 ? 0 : static_cast<int>((left + 999) / 1000); }

}  // namespace

PosixTerminal::PosixTerminal() : features_(featuresFromEnvironment()) {
    reserveStandardDescriptors();
    keysAreTerminal_ = isatty(keysFd) == 1;
    screenKind_ = screenKindOf(screenFd);
    screenWithoutWaiting_ = screenWithoutWaiting();
    int fds[2];
    if (pipe(fds) == 0) {
        wakeRead_ = fds[0];
        wakeWrite_ = fds[1];
        setNonBlockingCloseOnExec(wakeRead_);
        setNonBlockingCloseOnExec(wakeWrite_);
        signalWakeFd = wakeWrite_;
    }
    if (screenKind_ == ScreenKind::Terminal)
        emergency.screenFd.store(screenWithoutWaiting_ >= 0 ? screenWithoutWaiting_ : screenFd,
                                 std::memory_order_release);
    installSignalHandlers();
    if (keysAreTerminal_) enterRawMode();
    resized = 1;
}

PosixTerminal::~PosixTerminal() {
    restore();
    emergency.screenFd.store(-1, std::memory_order_release);
    signalWakeFd = -1;
    for (int fd : {wakeRead_, wakeWrite_, screenWithoutWaiting_})
        if (fd >= 0) close(fd);
}

// Every key reaches the game: no signals from the keyboard, no flow control,
// no literal-next, no translation of carriage returns. Output processing
// stays, so that the plain record on a terminal that cannot place the cursor
// starts each row at its left edge; a frame sends a line feed only after a
// carriage return, so the one that it adds changes nothing. TCSANOW, not
// TCSAFLUSH: keys typed before the start stay waiting.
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
        emergency.keysInRawMode.store(true, std::memory_order_release);
    }
}

// After the output has gone out, so that it is written in the settings it
// was meant for; but an end that was asked for does not wait on a terminal
// that takes no more output: then, and when a signal cuts the wait short,
// the settings change at once.
void PosixTerminal::restore() {
    if (!rawMode_) return;
    emergency.keysInRawMode.store(false, std::memory_order_release);
    if (stopRequested || tcsetattr(keysFd, TCSADRAIN, &saved_) != 0) tcsetattr(keysFd, TCSANOW, &saved_);
    rawMode_ = false;
}

void PosixTerminal::prepareEmergencyRestore(std::string_view bytes) {
    const int spare = 1 - emergency.active.load(std::memory_order_relaxed);
    const std::size_t length = std::min(bytes.size(), EmergencyRestore::capacity);
    std::copy_n(bytes.data(), length, emergency.bytes[spare]);
    emergency.length[spare] = length;
    emergency.active.store(spare, std::memory_order_release);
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

// A wake-up is reported as a read of nothing once the keys that are there have been
// read, so that a caller taking what is available gets all of it first.
TerminalIo::ReadResult PosixTerminal::read(std::span<std::uint8_t> buffer, std::optional<Micros> deadline) {
    for (;;) {
        if (stopRequested) return {Wake::Stop, 0};
        if (suspendRequested) {
            suspendRequested = 0;
            return {Wake::Suspend, 0};
        }
        int timeout = -1;
        if (woken_) {
            timeout = 0;
        } else if (deadline) {
            timeout = pollTimeout(*deadline - now());
        }
        pollfd fds[2] = {{keysFd, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        const int ready = poll(fds, wakeRead_ >= 0 ? 2 : 1, timeout);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return {Wake::EndOfInput, 0};
        }
        if (ready > 0 && fds[1].revents != 0) {
            drain(wakeRead_);
            woken_ = true;
            continue;
        }
        if (ready == 0 || fds[0].revents == 0) {
            woken_ = false;
            return {Wake::Ready, 0};
        }
        const ssize_t got = ::read(keysFd, buffer.data(), buffer.size());
        if (got > 0) return {Wake::Ready, static_cast<std::size_t>(got)};
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return {Wake::EndOfInput, 0};
    }
}

// A pipe, a terminal and a file all tell how much can be read of them
// (a file: up to its end); anything else counts as holding nothing.
std::size_t PosixTerminal::waitingBytes() {
    int count = 0;
    if (ioctl(keysFd, FIONREAD, &count) != 0 || count < 0) return 0;
    return static_cast<std::size_t>(count);
}

Micros PosixTerminal::now() {
    const timespec t = monotonicNow();
    return static_cast<Micros>(t.tv_sec) * 1'000'000 + t.tv_nsec / 1000;
}

// The screen's own descriptor never blocks: when the screen takes no more,
// the wait is a poll that a signal's wake-up ends too. Once an end is asked
// for, a screen that takes nothing for a while is given up, so that the run
// ends even though the last bytes cannot go out.
bool PosixTerminal::write(std::string_view bytes) {
    const int fd = screenWithoutWaiting_ >= 0 ? screenWithoutWaiting_ : screenFd;
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (errno == EAGAIN) {
            if (!awaitRoomOn(fd)) return false;
        } else if (errno != EINTR || stopRequested) {
            return false;
        }
    }
    return true;
}

bool PosixTerminal::awaitRoomOn(int screen) {
    for (;;) {
        const int timeout = stopRequested ? endWriteWaitMillis : -1;
        pollfd fds[2] = {{screen, POLLOUT, 0}, {wakeRead_, POLLIN, 0}};
        const int ready = poll(fds, wakeRead_ >= 0 ? 2 : 1, timeout);
        if (ready < 0 && errno != EINTR) return false;
        if (ready == 0) return false;
        if (ready > 0 && fds[1].revents != 0) {
            drain(wakeRead_);
            woken_ = true;
        }
        if (ready > 0 && fds[0].revents != 0) return true;
    }
}

// Sleeps to a deadline, so that a signal that wakes it early costs nothing.
// The wait is on the wake-up pipe, not a plain sleep: a signal that comes
// just after the flags were looked at still ends it, as its handler writes
// to the pipe. Plain poll does on every system, with no signal mask.
Wake PosixTerminal::sleepUntil(Micros deadline) {
    for (;;) {
        if (stopRequested) return Wake::Stop;
        if (suspendRequested) {
            suspendRequested = 0;
            return Wake::Suspend;
        }
        const Micros left = deadline - now();
        if (left <= 0) return Wake::Ready;
        pollfd wakeUp{wakeRead_, POLLIN, 0};
        const int ready = poll(&wakeUp, wakeRead_ >= 0 ? 1 : 0, pollTimeout(left));
        if (ready == 0) return Wake::Ready;
        if (ready > 0) drain(wakeRead_);
        if (resized || continued) return Wake::Ready;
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
        emergency.keysInRawMode.store(true, std::memory_order_release);
    }
    continued = 0;
    ++generation_;
}

}  // namespace zuba
