#pragma once

// A terminal emulator for end-to-end tests: tmux runs a program in a
// pseudo-terminal, keys go in with send-keys and the screen comes back with
// capture-pane. Every test gets a tmux server of its own, so that tests run
// in parallel without seeing one another.

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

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

// What a pane shows, row by row as tmux gives it: UTF-8, trailing blanks left out.
struct Capture {
    std::vector<std::string> rows;

    // Row n counted from 1; the empty text for a row the pane does not have.
    std::string row(int n) const { return n >= 1 && n <= static_cast<int>(rows.size()) ? rows[n - 1] : ""; }

    std::string shown() const {
        std::string text;
        for (std::size_t r = 0; r < rows.size(); ++r) text += std::to_string(r + 1) + "|" + rows[r] + "\n";
        return text;
    }

    friend bool operator==(const Capture&, const Capture&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Capture& capture) {
        return out << "\n" << capture.shown();
    }
};

inline std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// The colours that tmux's capture-pane -e puts in front of the text, as the
// PC's colour numbers: the game sends them as SGR 30-37 and 90-97, as
// entries of the 256-colour palette, or as exact RGB, by what the terminal
// can show. tmux sends only the changes from cell to cell, across rows too,
// so the colour of a cell is known only by following the whole capture.
class ColouredCapture {
public:
    static constexpr int terminalDefault = -1;  // SGR 39 or 49: the terminal's own colour
    static constexpr int notPcColour = -2;      // a colour that is none of the PC's sixteen

    struct Colour {
        int foreground = terminalDefault;  // 0 to 15
        int background = terminalDefault;
    };

    explicit ColouredCapture(std::string_view escaped) {
        rows_.emplace_back();
        Colour colour;
        for (std::size_t i = 0; i < escaped.size(); ++i) {
            if (escaped[i] == '\n') {
                rows_.emplace_back();
            } else if (escaped.substr(i, 2) == "\x1b[") {
                std::size_t end = i + 2;  // past the parameters, on the final byte
                while (end < escaped.size() && escaped[end] >= 0x20 && escaped[end] <= 0x3f) ++end;
                if (end == escaped.size()) break;
                if (escaped[end] == 'm') applySgr(escaped.substr(i + 2, end - i - 2), colour);
                i = end;
            } else {
                rows_.back().text += escaped[i];
                rows_.back().colours.push_back(colour);
            }
        }
    }

    // The colour of the first character of `text` on row n, or none when the row does not hold it.
    std::optional<Colour> colourOf(int row, std::string_view text) const {
        if (row < 1 || row > static_cast<int>(rows_.size())) return std::nullopt;
        const Row& r = rows_[row - 1];
        const std::size_t at = r.text.find(text);
        if (at == std::string::npos) return std::nullopt;
        return r.colours[at];
    }

private:
    struct Row {
        std::string text;
        std::vector<Colour> colours;  // one for each byte of text
    };

    // The PC's colours in SGR's order of numbers, red first.
    static constexpr int fromAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    // The PC's colours as RGB and as their nearest 256-colour entries.
    static constexpr int vga[16][3] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                                       {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                                       {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                                       {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
    static constexpr int nearest256[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};

    static int fromIndex(int index) {
        for (int c = 0; c < 16; ++c)
            if (nearest256[c] == index) return c;
        return notPcColour;
    }
    static int fromRgb(int r, int g, int b) {
        for (int c = 0; c < 16; ++c)
            if (vga[c][0] == r && vga[c][1] == g && vga[c][2] == b) return c;
        return notPcColour;
    }

    static void applySgr(std::string_view parameters, Colour& colour) {
        std::vector<int> numbers{0};
        for (char c : parameters) {
            if (c == ';')
                numbers.push_back(0);
            else if (c >= '0' && c <= '9')
                numbers.back() = numbers.back() * 10 + (c - '0');
        }
        const auto at = [&](std::size_t k) { return k < numbers.size() ? numbers[k] : -1; };
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            const int n = numbers[i];
            if (n == 0) {
                colour = {};
            } else if (n >= 30 && n <= 37) {
                colour.foreground = fromAnsi[n - 30];
            } else if (n >= 90 && n <= 97) {
                colour.foreground = 8 + fromAnsi[n - 90];
            } else if (n >= 40 && n <= 47) {
                colour.background = fromAnsi[n - 40];
            } else if (n == 39 || n == 49) {
                (n == 39 ? colour.foreground : colour.background) = terminalDefault;
            } else if ((n == 38 || n == 48) && at(i + 1) == 5) {
                (n == 38 ? colour.foreground : colour.background) = fromIndex(at(i + 2));
                i += 2;
            } else if ((n == 38 || n == 48) && at(i + 1) == 2) {
                (n == 38 ? colour.foreground : colour.background) = fromRgb(at(i + 2), at(i + 3), at(i + 4));
                i += 4;
            }
        }
    }

    std::vector<Row> rows_;
};

// One tmux server with one session, of its own for the running test, killed
// when the object goes.
class Tmux {
public:
    // Starts `command` (run as it is, without a shell) in a pane of the given size.
    explicit Tmux(const std::vector<std::string>& command, int columns = 80, int rows = 25)
        : socket_(uniqueSocketName()), environment_(utf8Environment()) {
        // One chain of commands: escape-time must be 0 before the program
        // reads its first key, or a lone Esc would come half a second late.
        std::vector<std::string> start{"start-server",
                                       ";",
                                       "set-option",
                                       "-s",
                                       "escape-time",
                                       "0",
                                       ";",
                                       "new-session",
                                       "-d",
                                       "-s",
                                       session,
                                       "-x",
                                       std::to_string(columns),
                                       "-y",
                                       std::to_string(rows),
                                       "--"};
        start.insert(start.end(), command.begin(), command.end());
        tmux(start);
        socketPath_ = format("#{socket_path}");
    }

    // tmux leaves its socket behind when the server goes.
    ~Tmux() {
        try {
            tmux({"kill-server"});
        } catch (...) {
            // The server has gone already; there is nothing left to stop.
        }
        if (!socketPath_.empty()) unlink(socketPath_.c_str());
    }

    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;

    // Key names as tmux knows them (Enter, C-c, F1, Up), or single characters,
    // all in one send-keys, so that they arrive as one burst.
    void press(std::initializer_list<std::string_view> keys) const {
        std::vector<std::string> args{"send-keys", "-t", pane};
        args.insert(args.end(), keys.begin(), keys.end());
        tmux(args);
    }

    // Literal text, no key names.
    void type(std::string_view text) const { tmux({"send-keys", "-t", pane, "-l", "--", std::string(text)}); }

    Capture capture() const { return {splitLines(tmux({"capture-pane", "-p", "-t", pane}))}; }

    std::string captureEscaped() const { return tmux({"capture-pane", "-p", "-e", "-t", pane}); }
    ColouredCapture captureColours() const { return ColouredCapture(captureEscaped()); }

    // Makes the window a new size, as a player dragging its edge does.
    void resize(int columns, int rows) const {
        tmux({"resize-window", "-t", pane, "-x", std::to_string(columns), "-y", std::to_string(rows)});
    }

    // Has every bell that the program rings add a line to the file at `path`.
    void recordBellsIn(const std::string& path) const {
        tmux({"set-hook", "-g", "alert-bell", "run-shell \"echo bell >> '" + path + "'\""});
    }

    // A tmux format expanded for the pane, as #{cursor_flag} or #{pane_pid}.
    std::string format(std::string_view format) const {
        std::string value = tmux({"display-message", "-p", "-t", pane, std::string(format)});
        while (!value.empty() && value.back() == '\n') value.pop_back();
        return value;
    }

    // Polls until `condition` holds; after the timeout the failure shows what the pane showed last.
    ::testing::AssertionResult waitUntil(std::string_view what, const std::function<bool()>& condition,
                                         std::chrono::milliseconds timeout = 5s) const {
        const auto deadline = Clock::now() + timeout;
        while (!condition()) {
            if (Clock::now() > deadline)
                return ::testing::AssertionFailure() << "timed out waiting for " << what << "; the pane shows:\n"
                                                     << capture().shown();
            std::this_thread::sleep_for(pollInterval);
        }
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult waitForRow(int row, std::string_view text,
                                          std::chrono::milliseconds timeout = 5s) const {
        return waitUntil(
            "row " + std::to_string(row) + " to show \"" + std::string(text) + "\"",
            [&] { return capture().row(row) == text; }, timeout);
    }

    static constexpr auto pollInterval = 10ms;

private:
    static constexpr const char* session = "game";
    static constexpr const char* pane = "=game:";  // the one pane of the one session

    std::string tmux(std::vector<std::string> args) const {
        args.insert(args.begin(), {"tmux", "-u", "-L", socket_, "-f", "/dev/null"});
        std::vector<char*> environment;
        for (const std::string& entry : environment_) environment.push_back(const_cast<char*>(entry.c_str()));
        environment.push_back(nullptr);
        Finished finished = runProgram(args, {}, environment.data());
        if (finished.exitStatus != 0) {
            std::string line;
            for (const std::string& arg : args) line += " " + arg;
            throw std::runtime_error("tmux failed (status " + std::to_string(finished.exitStatus) + "):" + line);
        }
        return std::move(finished.output);
    }

    // The process id and a count keep the sockets of parallel runs apart; the
    // test's name tells whose a socket left behind is. Cut short, as a socket's
    // path is limited to about a hundred bytes.
    static std::string uniqueSocketName() {
        static int servers = 0;
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "zuba-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++servers);
        if (test != nullptr) name += std::string("-") + test->test_suite_name() + "-" + test->name();
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
        return name.substr(0, 64);
    }

    // The server and its panes speak UTF-8, so that capture-pane gives the
    // game's Finnish letters as they are; a tmux the tests run inside is not theirs.
    static std::vector<std::string> utf8Environment() {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string_view text = *entry;
            if (text.starts_with("TMUX=") || text.starts_with("TMUX_PANE=") || text.starts_with("LANG=") ||
                text.starts_with("LC_"))
                continue;
            environment.emplace_back(text);
        }
        environment.emplace_back("LANG=C.UTF-8");
        environment.emplace_back("LC_ALL=C.UTF-8");
        return environment;
    }

    std::string socket_;
    std::string socketPath_;
    std::vector<std::string> environment_;  // NAME=value entries for every tmux run
};

}  // namespace zuba::e2e
