#pragma once

// A terminal emulator for end-to-end tests: tmux runs a program in a
// pseudo-terminal, keys go in with send-keys and the screen comes back with
// capture-pane. Every test gets a tmux server of its own, so that tests run
// in parallel without seeing one another. A wait for the screen blocks until
// the program has written more, and looks again each time it has.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/coloured_capture.hpp"
#include "tests/support/process.hpp"
#include "tests/support/temp_dir.hpp"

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

// Everything the program in a pane writes, as tmux reads it: pipe-pane
// copies it into a FIFO that the test reads, so that a wait can block until
// more has come. Bells are counted from these bytes: a BEL that ends a
// control string (OSC 2 ; title BEL) is no bell.
class PaneOutput {
public:
    PaneOutput() : fifo_(folder_.path() / "output") {
        if (mkfifo(fifo_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
        // Opened before tmux writes into it, so that its writer never waits to open it.
        fd_ = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) throw std::runtime_error("cannot open the pane's FIFO");
    }
    ~PaneOutput() { close(fd_); }
    PaneOutput(const PaneOutput&) = delete;
    PaneOutput& operator=(const PaneOutput&) = delete;

    const std::filesystem::path& fifo() const { return fifo_; }

    // Waits until more has come and takes all of it: false when the deadline
    // passed first, or when the pane has gone and nothing more can come.
    bool awaitMore(Clock::time_point deadline) {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left < 0ms) return false;
            pollfd ready{fd_, POLLIN, 0};
            const int polled = poll(&ready, 1, static_cast<int>(left.count()) + 1);
            if (polled < 0 && errno == EINTR) continue;
            if (polled <= 0) return false;
            if (takeAvailable() > 0) return true;
            if ((ready.revents & POLLHUP) != 0) return false;
        }
    }

    // Takes what has come without waiting; gives how many bytes that was.
    std::size_t takeAvailable() {
        std::size_t taken = 0;
        char chunk[16384];
        for (;;) {
            const ssize_t got = read(fd_, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return taken;
            countBells({chunk, static_cast<std::size_t>(got)});
            bytes_.append(chunk, static_cast<std::size_t>(got));
            taken += static_cast<std::size_t>(got);
        }
    }

    const std::string& bytes() const { return bytes_; }
    int bells() const { return bells_; }

private:
    // Where the scan of the bytes stands: in text, just after an ESC, inside
    // a control string (OSC, DCS, APC, PM, SOS), or just after an ESC in one.
    enum class Scan { Text, Escape, String, StringEscape };

    void countBells(std::string_view bytes) {
        for (const char c : bytes) {
            switch (scan_) {
                case Scan::Text:
                    if (c == '\a') ++bells_;
                    if (c == '\x1b') scan_ = Scan::Escape;
                    break;
                case Scan::Escape:
                    scan_ = std::string_view("]P_^X").find(c) != std::string_view::npos ? Scan::String : Scan::Text;
                    break;
                case Scan::String:
                    if (c == '\a') scan_ = Scan::Text;
                    if (c == '\x1b') scan_ = Scan::StringEscape;
                    break;
                case Scan::StringEscape: scan_ = c == '\\' ? Scan::Text : Scan::String; break;
            }
        }
    }

    TempDir folder_;
    std::filesystem::path fifo_;
    int fd_ = -1;
    std::string bytes_;
    int bells_ = 0;
    Scan scan_ = Scan::Text;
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
        // In the same chain, so that not a byte the program writes is missed.
        start.insert(start.end(), {";", "pipe-pane", "-O", "-t", pane, "exec cat > '" + output_.fifo().string() + "'"});
        tmux(start);
        socketPath_ = format("#{socket_path}");
        serverPid_ = std::stoi(format("#{pid}"));
        paneTty_ = format("#{pane_tty}");
    }

    // tmux leaves its socket behind when the server goes. A server that has
    // become the test's child (see GameInTmux) is reaped.
    ~Tmux() {
        try {
            tmux({"kill-server"});
            if (serverPid_ > 0) waitpid(serverPid_, nullptr, 0);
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

    // A tmux format expanded for the pane, as #{cursor_flag} or #{pane_pid}.
    std::string format(std::string_view format) const {
        std::string value = tmux({"display-message", "-p", "-t", pane, std::string(format)});
        while (!value.empty() && value.back() == '\n') value.pop_back();
        return value;
    }

    // Waits until `condition` holds, looking again each time the program has
    // written more; after the timeout the failure shows what the pane showed last.
    ::testing::AssertionResult waitUntil(std::string_view what, const std::function<bool()>& condition,
                                         std::chrono::milliseconds timeout = 10s) const {
        const auto deadline = Clock::now() + timeout;
        while (!condition()) {
            if (!output_.awaitMore(deadline))
                return ::testing::AssertionFailure()
                       << "gave up waiting for " << what << " after " << timeout.count() << " ms; the pane shows:\n"
                       << capture().shown();
        }
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult waitForRow(int row, std::string_view text,
                                          std::chrono::milliseconds timeout = 10s) const {
        return waitUntil(
            "row " + std::to_string(row) + " to show \"" + std::string(text) + "\"",
            [&] { return capture().row(row) == text; }, timeout);
    }

    // Waits until tmux has drawn everything written to the pane so far, and
    // the test has read it: a title set behind it, written to the pane's
    // terminal as another program would, shows once tmux has read all that
    // came before it. (A write to a terminal goes in whole, so a frame the
    // program has begun to write is all in front of it.)
    ::testing::AssertionResult catchUp() const {
        const std::string marker = "zuba-drawn-" + std::to_string(++catchUps_);
        const std::string title = "\x1b]2;" + marker + "\x1b\\";
        const int terminal = open(paneTty_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        const bool written =
            terminal >= 0 && write(terminal, title.data(), title.size()) == static_cast<ssize_t>(title.size());
        if (terminal >= 0) close(terminal);
        if (!written) return ::testing::AssertionFailure() << "cannot write to " << paneTty_;
        auto drawn = waitUntil("the pane to draw all that was written to it", [&] {
            return output_.bytes().find(title, caughtUp_) != std::string::npos && format("#{pane_title}") == marker;
        });
        caughtUp_ = output_.bytes().size();
        return drawn;
    }

    // What the program wrote from byte `from` of the pane's output on, as far
    // as the test has read it, without catchUp's own titles.
    std::string outputFrom(std::size_t from) const {
        std::string written = output_.bytes().substr(from);
        for (std::size_t at; (at = written.find("\x1b]2;zuba-drawn-")) != std::string::npos;)
            written.erase(at, written.find("\x1b\\", at) + 2 - at);
        return written;
    }
    std::size_t outputSize() const { return output_.bytes().size(); }

    // The bells the program has rung, as far as the test has read its output.
    int bells() const { return output_.bells(); }

    // The pane's terminal, where another program can write or read as the game does.
    const std::string& terminal() const { return paneTty_; }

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

    mutable PaneOutput output_;  // read as the waits need it: reading changes nothing in the pane
    std::string socket_;
    std::string socketPath_;
    std::vector<std::string> environment_;  // NAME=value entries for every tmux run
    pid_t serverPid_ = -1;
    std::string paneTty_;
    mutable int catchUps_ = 0;
    mutable std::size_t caughtUp_ = 0;  // where the output stood at the last catchUp
};

}  // namespace zuba::e2e
