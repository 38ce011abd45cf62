// A screen that takes nothing more, a terminal that stopped drawing or a pipe
// that nobody reads: an end asked for from outside still ends the run.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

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

// How a program ended, or nothing if it had not ended in time (it is killed then).
std::optional<int> waitForExit(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(10ms);
    }
    return status;
}

std::string describeStatus(std::optional<int> status) {
    if (!status) return "still running";
    if (WIFSIGNALED(*status)) return std::string("killed by ") + sigabbrev_np(WTERMSIG(*status));
    return "exit status " + std::to_string(WEXITSTATUS(*status));
}

// A screen that takes nothing more: a pseudo-terminal whose other side no
// one reads (a terminal that stopped drawing), or a pipe to a reader that
// sleeps. The keys come from the same terminal, or from a pipe.
class StuckScreen {
public:
    enum class Kind { Terminal, Pipe };

    explicit StuckScreen(Kind kind) : kind_(kind) {
        if (kind == Kind::Terminal) {
            const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
                throw std::runtime_error("no pseudo-terminal");
            const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
            opened_ = {master, terminal};
            const winsize size{25, 80, 0, 0};
            if (terminal < 0 || ioctl(terminal, TIOCSWINSZ, &size) != 0 || tcgetattr(terminal, &before_) != 0)
                throw std::runtime_error("cannot set up the pseudo-terminal");
            feed_ = master;
            keys_ = screen_ = terminal;
        } else {
            int keys[2];
            int screen[2];
            if (pipe2(keys, O_CLOEXEC) != 0 || pipe2(screen, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
            opened_ = {keys[0], keys[1], screen[0], screen[1]};
            keys_ = keys[0];
            feed_ = keys[1];
            screen_ = screen[1];  // screen[0] stays open and unread
        }
    }
    ~StuckScreen() {
        if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (int fd : opened_)
            if (fd >= 0) close(fd);
    }
    StuckScreen(const StuckScreen&) = delete;
    StuckScreen& operator=(const StuckScreen&) = delete;

    // Starts the game in a session of its own, as from a terminal's shell, and types the keys.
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
        const int spawned = posix_spawn(&pid_, gameBinary, &actions, &attributes, argv, environment);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        if (spawned != 0) throw std::runtime_error("cannot start the game");
        writeAll(feed_, keys);
    }

    pid_t pid() const { return pid_; }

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
    Kind kind_;
    std::vector<int> opened_;  // every descriptor of the test's, closed at the end
    int keys_ = -1;            // the game's standard input
    int screen_ = -1;          // the game's standard output
    int feed_ = -1;            // where the test types the keys
    termios before_{};
    pid_t pid_ = -1;
};

struct EndWhileStuck {
    const char* name;
    StuckScreen::Kind screen;
    int signal;

    friend void PrintTo(const EndWhileStuck& run, std::ostream* out) { *out << run.name; }
};

class EndToEndStuckScreen : public ::testing::TestWithParam<EndWhileStuck> {};

// An end asked for from outside ends the run promptly even while the game
// cannot write, with status 0 and the terminal's settings given back.
TEST_P(EndToEndStuckScreen, ARequestedEndStillEndsTheRun) {
    StuckScreen stuck(GetParam().screen);
    stuck.start(keysForManyScreens());
    // Long enough for the game to fill what the screen holds and wait to write.
    std::this_thread::sleep_for(500ms);
    ASSERT_EQ(kill(stuck.pid(), GetParam().signal), 0);
    const std::optional<int> status = waitForExit(stuck.pid(), 5s);
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describeStatus(status);
    EXPECT_TRUE(stuck.settingsAsBefore());
}

INSTANTIATE_TEST_SUITE_P(, EndToEndStuckScreen,
                         ::testing::Values(EndWhileStuck{"TerminalSIGTERM", StuckScreen::Kind::Terminal, SIGTERM},
                                           EndWhileStuck{"TerminalSIGHUP", StuckScreen::Kind::Terminal, SIGHUP},
                                           EndWhileStuck{"TerminalSIGINT", StuckScreen::Kind::Terminal, SIGINT},
                                           EndWhileStuck{"PipeSIGTERM", StuckScreen::Kind::Pipe, SIGTERM},
                                           EndWhileStuck{"PipeSIGHUP", StuckScreen::Kind::Pipe, SIGHUP},
                                           EndWhileStuck{"PipeSIGINT", StuckScreen::Kind::Pipe, SIGINT}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zuba::e2e
