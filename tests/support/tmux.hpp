#pragma once

// A terminal emulator for end-to-end tests: tmux runs a program in a
// pseudo-terminal, keys go in with send-keys and the screen comes back with
// capture-pane. Every test gets a tmux server of its own, so that tests run
// in parallel without seeing one another.

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/coloured_capture.hpp"
#include "tests/support/process.hpp"

namespace zuba::e2e {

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
