// The command line of the real program, run on a pseudo-terminal as a user
// runs it: an answer or a refusal comes out alone, with its exit status, and
// the terminal sees no byte of the game (no escape sequence above all).

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace {

using namespace std::chrono_literals;

struct Ran {
    std::string terminal;  // every byte the program sent to its terminal (standard output)
    std::string error;     // its standard error
    int exitStatus = -1;   // -1 when it did not end by itself in time
};

void appendAvailable(int descriptor, std::string& text) {
    char bytes[4096];
    for (pollfd ready{descriptor, POLLIN, 0}; poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0;) {
        const ssize_t got = read(descriptor, bytes, sizeof bytes);
        if (got <= 0) break;
        text.append(bytes, static_cast<std::size_t>(got));
    }
}

// Reads until the other side has closed (a terminal whose other side has
// gone reads as an error), or the deadline has passed.
void readToTheEnd(int descriptor, std::string& text, std::chrono::steady_clock::time_point deadline) {
    char bytes[4096];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{descriptor, POLLIN, 0};
        if (left < 0ms || poll(&ready, 1, static_cast<int>(left.count()) + 1) <= 0) return;
        const ssize_t got = read(descriptor, bytes, sizeof bytes);
        if (got <= 0) return;
        text.append(bytes, static_cast<std::size_t>(got));
    }
}

// Runs the game with its standard input and output on a new pseudo-terminal
// of a colour terminal, where the game would draw, and its standard error to
// a pipe. This side keeps the terminal open too, so that nothing written is
// lost when the program ends. A program that outlives the wait (the game
// started) is killed.
Ran runOnATerminal(const std::vector<std::string>& arguments) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) throw std::runtime_error("no pseudo-terminal");
    const std::string slavePath = ptsname(master);
    const int slave = open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    int error[2];
    if (slave < 0 || pipe2(error, O_CLOEXEC) != 0) throw std::runtime_error("no terminal or pipe");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, slave, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, slave, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, error[1], STDERR_FILENO);
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(ZUBA_BINARY));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::string settings[] = {"TERM=xterm-256color", "COLORTERM=truecolor", "LANG=C.UTF-8"};
    char* environment[] = {settings[0].data(), settings[1].data(), settings[2].data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, ZUBA_BINARY, &actions, nullptr, argv.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    close(error[1]);
    if (spawned != 0) throw std::runtime_error(std::string("cannot run the game: ") + std::strerror(spawned));

    // What it writes is taken as it comes, until it has ended: its end makes
    // the descriptor of its process readable.
    Ran ran;
    const int process = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (process < 0) throw std::runtime_error(std::string("pidfd_open failed: ") + std::strerror(errno));
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready[] = {{master, POLLIN, 0}, {error[0], POLLIN, 0}, {process, POLLIN, 0}};
        if (left < 0ms || poll(ready, 3, static_cast<int>(left.count()) + 1) == 0) {
            kill(pid, SIGKILL);
            break;
        }
        appendAvailable(master, ran.terminal);
        appendAvailable(error[0], ran.error);
        if (ready[2].revents != 0) break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(process);
    // With the program gone and this side's own descriptor of the terminal
    // closed, the terminal holds what is left of its output and then ends.
    close(slave);
    readToTheEnd(master, ran.terminal, deadline);
    readToTheEnd(error[0], ran.error, deadline);
    if (WIFEXITED(status)) ran.exitStatus = WEXITSTATUS(status);
    close(error[0]);
    close(master);
    return ran;
}

// A terminal shows a line break of the program as carriage return and line feed.
std::string onTheTerminal(const std::string& text) {
    std::string shown;
    for (const char c : text) {
        if (c == '\n') shown += '\r';
        shown += c;
    }
    return shown;
}

struct CommandLineCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string output;  // on standard output, as the program writes it
    std::string error;
    int exitStatus;

    friend void PrintTo(const CommandLineCase& tried, std::ostream* out) {
        *out << "zuba";
        for (const std::string& argument : tried.arguments) *out << " '" << argument << "'";
    }
};

const std::string usage =
    "usage: zuba [--help | --version]\n"
    "With no argument the game starts; the manual page tells how to play: man 6 zuba\n"
    "In macOS's Terminal, Home, End, Page Up and Page Down scroll its window: hold Shift to send them\n"
    "to the game, or have its profile's Keyboard settings send them. Ctrl with the arrows is macOS's\n"
    "own: Option with Left and Right moves by words in a typed line, there and in iTerm2.\n";
const std::string version = "zuba " ZUBA_VERSION "\n";

std::string refusal(const std::string& argument) {
    return "zuba: unknown argument '" + argument + "'; try 'zuba --help'\n";
}

class CommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, AnswersAloneWithItsStatusAndLeavesTheTerminalAlone) {
    const CommandLineCase& expected = GetParam();
    const Ran ran = runOnATerminal(expected.arguments);
    EXPECT_EQ(ran.exitStatus, expected.exitStatus);
    EXPECT_EQ(ran.terminal, onTheTerminal(expected.output));
    EXPECT_EQ(ran.error, expected.error);
}

INSTANTIATE_TEST_SUITE_P(, CommandLine,
                         testing::Values(CommandLineCase{"Help", {"--help"}, usage, "", 0},
                                         CommandLineCase{"Version", {"--version"}, version, "", 0},
                                         // Help is the fuller answer of the two.
                                         CommandLineCase{"HelpWinsOverVersion", {"--version", "--help"}, usage, "", 0},
                                         CommandLineCase{"ShortOption", {"-h"}, "", refusal("-h"), 2},
                                         CommandLineCase{"MisspeltOption", {"--versio"}, "", refusal("--versio"), 2},
                                         CommandLineCase{
                                             "ArgumentAfterHelp", {"--help", "extra"}, "", refusal("extra"), 2},
                                         CommandLineCase{"EmptyArgument", {""}, "", refusal(""), 2},
                                         // Windows' way of asking for help is no option here.
                                         CommandLineCase{"SlashQuestion", {"/?"}, "", refusal("/?"), 2}),
                         [](const testing::TestParamInfo<CommandLineCase>& info) { return info.param.name; });

}  // namespace
