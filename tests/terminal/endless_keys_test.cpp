// The real program with its keys from a pipe that a producer keeps full, as
// `(printf 'x\003'; yes) | zuba` does: a break throws away what waits and
// the run ends at once, reading little and holding no more memory than a
// run that reads nothing.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

extern char** environ;

namespace zuba::e2e {
namespace {

constexpr const char* gameBinary = ZUBA_BINARY;

struct Fed {
    int exitStatus = -1;       // -1 when the program did not end by itself
    std::size_t written = 0;   // what went into the pipe before the program closed it
    std::size_t capacity = 0;  // what the pipe holds
    long peakKilobytes = 0;    // the program's peak resident memory, or the test's own where that is more
};

// A pipe of the largest size the system allows, so that a game which read
// on for as long as anything waits would find something waiting each time:
// the writer refills it long before the game has read it empty.
std::size_t enlarge(int pipe) {
    for (int size = 1 << 20; size > 4096; size /= 2)
        if (fcntl(pipe, F_SETPIPE_SZ, size) >= 0) break;
    return static_cast<std::size_t>(fcntl(pipe, F_GETPIPE_SZ));
}

// Feeds the game `first`, then `y` and a line feed over and over, until the
// game has closed the pipe by ending, or `most` bytes have gone in; the keys
// run out after that. A game that takes no more and does not end either
// fails the run after a minute.
Fed feedTheGame(std::string_view first, std::size_t most) {
    std::signal(SIGPIPE, SIG_IGN);
    int keys[2];
    if (pipe2(keys, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, keys[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(gameBinary), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, gameBinary, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(keys[0]);
    if (spawned != 0) throw std::runtime_error(std::string("cannot run the game: ") + std::strerror(spawned));

    Fed fed;
    fed.capacity = enlarge(keys[1]);
    fcntl(keys[1], F_SETFL, O_NONBLOCK);
    std::string lines(65536, 'y');
    for (std::size_t i = 1; i < lines.size(); i += 2) lines[i] = '\n';
    std::string_view pending = first;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    bool ended = false;
    while (!ended && fed.written < most && std::chrono::steady_clock::now() < deadline) {
        if (pending.empty()) pending = std::string_view(lines).substr(0, std::min(lines.size(), most - fed.written));
        pollfd room{keys[1], POLLOUT, 0};
        if (poll(&room, 1, 1000) <= 0) continue;
        const ssize_t count = write(keys[1], pending.data(), pending.size());
        if (count > 0) {
            fed.written += static_cast<std::size_t>(count);
            pending.remove_prefix(static_cast<std::size_t>(count));
        } else if (errno == EPIPE) {
            ended = true;
        }
    }
    close(keys[1]);
    if (!ended && fed.written < most) kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (WIFEXITED(status)) fed.exitStatus = WEXITSTATUS(status);
    fed.peakKilobytes = usage.ru_maxrss;
    return fed;
}

TEST(EndlessKeys, ABreakEndsTheRunAtOnceWithTheMemoryOfAnEmptyRun) {
    constexpr std::size_t most = std::size_t{64} << 20;
    const Fed none = feedTheGame("", 0);
    ASSERT_EQ(none.exitStatus, 0);

    // Any key on the title, then Ctrl-C in the name.
    const Fed endless = feedTheGame("x\x03", most);
    EXPECT_EQ(endless.exitStatus, 0);
    // What the first read took, what the break threw away, and the pipe filled once more.
    EXPECT_LE(endless.written, 4096 + 2 * endless.capacity) << "the game went on reading after the break";
    EXPECT_LE(endless.peakKilobytes, none.peakKilobytes + 1024)
        << "the break's run took " << endless.peakKilobytes << " kB at its peak, a run without keys "
        << none.peakKilobytes << " kB";
}

}  // namespace
}  // namespace zuba::e2e
