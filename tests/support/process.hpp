#pragma once

// Runs a program without a shell and takes everything it writes, feeding it
// its input meanwhile: the tests' way of starting the game, tmux and the
// shell's small tools.

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace zuba::e2e {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Finished {
    int exitStatus = -1;  // -1 when the program was killed or did not end in time
    std::string output;   // everything it wrote to standard output
};

// Writes `input` to the program while reading what it writes, both without
// blocking: a program that answers as it reads fills the one pipe while the
// other waits, once input and output pass a pipe's capacity. Gives false when
// the deadline passes first.
inline bool exchange(int toProgram, int fromProgram, std::string_view input, std::string& output,
                     Clock::time_point deadline) {
    if (input.empty()) {
        close(toProgram);
        toProgram = -1;
    } else {
        fcntl(toProgram, F_SETFL, fcntl(toProgram, F_GETFL) | O_NONBLOCK);
    }
    bool inTime = true;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd ready[2] = {{fromProgram, POLLIN, 0}, {toProgram, POLLOUT, 0}};  // poll skips a closed one's -1
        if (left <= 0ms || poll(ready, 2, static_cast<int>(left.count())) == 0) {
            inTime = false;
            break;
        }
        if (ready[1].revents != 0) {
            const ssize_t written = write(toProgram, input.data(), input.size());
            if (written > 0)
                input.remove_prefix(static_cast<std::size_t>(written));
            else if (errno != EAGAIN && errno != EINTR)
                input = {};  // the program has closed its input: the rest cannot go in
            if (input.empty()) {
                close(toProgram);
                toProgram = -1;
            }
        }
        if (ready[0].revents != 0) {
            char bytes[4096];
            const ssize_t got = read(fromProgram, bytes, sizeof bytes);
            if (got == 0 || (got < 0 && errno != EINTR)) break;
            if (got > 0) output.append(bytes, static_cast<std::size_t>(got));
        }
    }
    if (toProgram >= 0) close(toProgram);
    return inTime;
}

// Runs a program without a shell, its standard input fed from `input` and then
// closed. A program that outlives `timeout` is killed, so that a hang fails
// the test instead of stopping the suite. Throws when the program cannot be
// started at all, a missing tool above all.
inline Finished runProgram(const std::vector<std::string>& argv, std::string_view input = {},
                           char* const* environment = environ, std::chrono::milliseconds timeout = 10s) {
    // A program that ends before reading all its input must not kill the test with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (spawned != 0) {
        close(in[1]);
        close(out[0]);
        throw std::runtime_error("cannot run " + argv[0] + ": " + std::strerror(spawned) +
                                 " (is it installed and on PATH?)");
    }

    Finished finished;
    const bool inTime = exchange(in[1], out[0], input, finished.output, Clock::now() + timeout);
    close(out[0]);
    if (!inTime) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (inTime && WIFEXITED(status)) finished.exitStatus = WEXITSTATUS(status);
    return finished;
}

}  // namespace zuba::e2e
