// A screen that takes nothing more, a terminal that stopped drawing or a pipe
// that nobody reads: an end asked for from outside still ends the run.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/child_events.hpp"
#include "tests/support/process.hpp"

namespace zuba::e2e {
namespace {

constexpr const char* gameBinary = ZUBA_BINARY;

// Keys for some 200 kB of screens: far more than a pseudo-terminal (some
// 17 kB) or a pipe (64 kB) holds unread, so that the game soon waits to write.
std::string keysForManyScreens() {
    std::string keys = "x";
    for (int game = 0; game < 300; ++game) keys.append("n\rc\r\r2xk");
    return keys;
}

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written <= 0) throw std::runtime_error("cannot write the keys");
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Where the game is, as /proc tells: asleep in a poll or not, and how often
// it has gone to sleep of its own accord so far, so that two looks that see
// the same count know that it has not woken in between.
struct GameWait {
    bool asleepInPoll = false;
    long sleeps = -1;

    friend bool operator==(const GameWait&, const GameWait&) = default;
};

GameWait gameWait(pid_t pid) {
    GameWait wait;
    const std::string process = "/proc/" + std::to_string(pid);
    std::ifstream syscall(process + "/syscall");
    long number = -1;  // "running" reads as no number
    syscall >> number;
#ifdef SYS_poll
    wait.asleepInPoll = number == SYS_poll;
#endif
    wait.asleepInPoll = wait.asleepInPoll || number == SYS_ppoll;
    std::ifstream status(process + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("voluntary_ctxt_switches:")) wait.sleeps = std::stol(line.substr(24));
    return wait;
}

// A screen that takes nothing more: a pseudo-terminal whose other side no
// one reads (a terminal that stopped drawing), or a pipe to a reader that
// sleeps. The keys come from the same terminal, or from a pipe.
class StuckScreen {
public:
    enum class Kind { Terminal, Pipe };
    // Whether the game sees its descriptors in /proc, or runs as on macOS
    // and the BSDs, which have no /proc: in a mount namespace of its own
    // where /proc/<pid>/fd is an empty folder. Only that folder is hidden,
    // not all of /proc: the sanitizers' runtime reads /proc/<pid>/task.
    enum class Proc { Shown, FdsHidden };

    explicit StuckScreen(Kind kind, Proc proc = Proc::Shown) : kind_(kind), proc_(proc) {
        if (kind == Kind::Terminal) {
            const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
                throw std::runtime_error("no pseudo-terminal");
            const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
            opened_ = {master, terminal};
            const winsize size{25, 80, 0, 0};
            if (terminal < 0 || ioctl(terminal, TIOCSWINSZ, &size) != 0 || tcgetattr(terminal, &before_) != 0)
                throw std::runtime_error("cannot set up the pseudo-terminal");
            feed_ = unread_ = master;
            keys_ = screen_ = terminal;
        } else {
            int keys[2];
            int screen[2];
            if (pipe2(keys, O_CLOEXEC) != 0 || pipe2(screen, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
            opened_ = {keys[0], keys[1], screen[0], screen[1]};
            keys_ = keys[0];
            feed_ = keys[1];
            screen_ = screen[1];
            unread_ = screen[0];
        }
    }
    ~StuckScreen() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (int fd : opened_)
            if (fd >= 0) close(fd);
    }
    StuckScreen(const StuckScreen&) = delete;
    StuckScreen& operator=(const StuckScreen&) = delete;

    // Types the keys, then starts the game in a session of its own, as from a terminal's shell.
    void start(std::string_view keys) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, keys_, STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, screen_, STDOUT_FILENO);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        const char* sanitizers = std::getenv("ASAN_OPTIONS");
        std::string term = "TERM=xterm-256color";
        std::string sanitizerOptions = std::string("ASAN_OPTIONS=") + (sanitizers ? sanitizers : "");
        char* environment[] = {term.data(), sanitizerOptions.data(), nullptr};
        char* argv[] = {const_cast<char*>(gameBinary), nullptr};
        // unshare and sh exec the game in turn: its process is the one spawned.
        char* withoutFds[] = {const_cast<char*>(unshare),
                              const_cast<char*>("--mount"),
                              const_cast<char*>("/bin/sh"),
                              const_cast<char*>("-c"),
                              const_cast<char*>("/bin/mount -t tmpfs none /proc/$$/fd && exec \"$0\""),
                              const_cast<char*>(gameBinary),
                              nullptr};
        const bool hidden = proc_ == Proc::FdsHidden;
        writeAll(feed_, keys);
        const int spawned = posix_spawn(&pid_, hidden ? unshare : gameBinary, &actions, &attributes,
                                        hidden ? withoutFds : argv, environment);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        if (spawned != 0) throw std::runtime_error("cannot start the game");
    }

    pid_t pid() const { return pid_; }

    // Waits until the game sleeps in a poll while the screen holds all it can
    // take: with keys for far more than that typed ahead, a game asleep in a
    // poll can only be waiting for room. A pipe then holds within a page of
    // its size (its pages are filled in turn, and a write that does not fit
    // into the last one waits for a page of its own); a terminal a count of
    // unread bytes that no longer grows while the game sleeps. (A terminal
    // that nobody reads may make room later, as its buffers pass bytes on,
    // without waking the game: its readiness to take more says nothing of the
    // game's wait.) Nothing tells of that moment, so the game and the screen
    // are looked at again and again, the processor yielded in between.
    ::testing::AssertionResult awaitFull() const {
        const long full = kind_ == Kind::Pipe ? fcntl(unread_, F_GETPIPE_SZ) - sysconf(_SC_PAGESIZE) : 0;
        GameWait before;
        int unreadBefore = -1;
        for (const auto deadline = Clock::now() + 10s; Clock::now() < deadline; sched_yield()) {
            const GameWait wait = gameWait(pid_);
            int unread = 0;
            ioctl(unread_, FIONREAD, &unread);
            const bool stillAsleep = wait.asleepInPoll && gameWait(pid_) == wait;
            const bool holdsAll =
                kind_ == Kind::Pipe ? unread > full : unread > 0 && wait == before && unread == unreadBefore;
            if (stillAsleep && holdsAll) return ::testing::AssertionSuccess();
            before = wait;
            unreadBefore = unread;
        }
        return ::testing::AssertionFailure()
               << "the game never slept on a full screen; last seen " << unreadBefore << " bytes unread, the game "
               << (before.asleepInPoll ? "" : "not ") << "asleep in a poll";
    }

    // How the game ended, or nothing if it had not ended within the timeout.
    std::optional<siginfo_t> awaitEnd(std::chrono::milliseconds timeout) {
        const auto end = awaitChild(pid_, WEXITED, Clock::now() + timeout);
        ended_ = end.has_value();
        return end;
    }

    // The terminal's settings are as they were before the game.
    ::testing::AssertionResult settingsAsBefore() const {
        if (kind_ != Kind::Terminal) return ::testing::AssertionSuccess();
        termios now{};
        if (tcgetattr(screen_, &now) != 0) return ::testing::AssertionFailure() << "tcgetattr failed";
        if (now.c_iflag != before_.c_iflag || now.c_oflag != before_.c_oflag || now.c_cflag != before_.c_cflag ||
            now.c_lflag != before_.c_lflag || !std::equal(now.c_cc, now.c_cc + NCCS, before_.c_cc))
            return ::testing::AssertionFailure() << "the terminal was left in the game's settings";
        return ::testing::AssertionSuccess();
    }

private:
    static constexpr const char* unshare = "/usr/bin/unshare";

    Kind kind_;
    Proc proc_;
    std::vector<int> opened_;  // every descriptor of the test's, closed at the end
    int keys_ = -1;            // the game's standard input
    int screen_ = -1;          // the game's standard output
    int feed_ = -1;            // where the test types the keys
    int unread_ = -1;          // the screen's other side, which nobody reads
    termios before_{};
    pid_t pid_ = -1;
    bool ended_ = false;
};

struct EndWhileStuck {
    const char* name;
    StuckScreen::Kind screen;
    int signal;
    StuckScreen::Proc proc = StuckScreen::Proc::Shown;

    friend void PrintTo(const EndWhileStuck& run, std::ostream* out) { *out << run.name; }
};

class EndToEndStuckScreen : public ::testing::TestWithParam<EndWhileStuck> {};

// An end asked for from outside ends the run promptly even while the game
// cannot write, with status 0 and the terminal's settings restored.
TEST_P(EndToEndStuckScreen, ARequestedEndStillEndsTheRun) {
    if (GetParam().proc == StuckScreen::Proc::FdsHidden) {
        ASSERT_EQ(geteuid(), 0u) << "a mount namespace that hides /proc/<pid>/fd needs root";
    }
    StuckScreen stuck(GetParam().screen, GetParam().proc);
    stuck.start(keysForManyScreens());
    ASSERT_TRUE(stuck.awaitFull());
    ASSERT_EQ(kill(stuck.pid(), GetParam().signal), 0);
    const std::optional<siginfo_t> end = stuck.awaitEnd(5s);
    EXPECT_TRUE(end && end->si_code == CLD_EXITED && end->si_status == 0) << describeEnd(end);
    EXPECT_TRUE(stuck.settingsAsBefore());
}

INSTANTIATE_TEST_SUITE_P(, EndToEndStuckScreen,
                         ::testing::Values(EndWhileStuck{"TerminalSIGTERM", StuckScreen::Kind::Terminal, SIGTERM},
                                           EndWhileStuck{"TerminalSIGHUP", StuckScreen::Kind::Terminal, SIGHUP},
                                           EndWhileStuck{"TerminalSIGINT", StuckScreen::Kind::Terminal, SIGINT},
                                           EndWhileStuck{"PipeSIGTERM", StuckScreen::Kind::Pipe, SIGTERM},
                                           EndWhileStuck{"PipeSIGHUP", StuckScreen::Kind::Pipe, SIGHUP},
                                           EndWhileStuck{"PipeSIGINT", StuckScreen::Kind::Pipe, SIGINT},
                                           EndWhileStuck{"TerminalSIGTERMWithoutProc", StuckScreen::Kind::Terminal,
                                                         SIGTERM, StuckScreen::Proc::FdsHidden},
                                           EndWhileStuck{"TerminalSIGINTWithoutProc", StuckScreen::Kind::Terminal,
                                                         SIGINT, StuckScreen::Proc::FdsHidden}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zuba::e2e
