#pragma once

// The real game in a tmux pane, inside a shell that records what the pane
// cannot show, and the ways through its first screens that many tests share.

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/child_events.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/tmux.hpp"

namespace zuba::e2e {

inline constexpr const char* gameBinary = ZUBA_BINARY;

// Rows as tmux shows them: trailing blanks left out.
inline constexpr std::string_view titleRow = "    This is ZUBA VERSION 1.0";
inline constexpr std::string_view namePromptRow = "   your name :";
inline constexpr std::string_view callnamePromptRow = "   callname  :";
inline constexpr std::string_view pressEnterRow = "   Press Enter?";
inline constexpr std::string_view homeRow = "     You are at home.";
inline constexpr std::string_view prankCallsGameOverRow = "           GAME OVER";
inline constexpr std::string_view continuePromptRow = "   Haluatko jatkaa (K/E)";
inline constexpr std::string_view farewellRow = "       SOLOOOOOONGGG";
inline constexpr std::string_view hitAnyKeyRow = "Hit any key to return to system";
inline constexpr std::string_view horseSpruceRow = "  HAISTA LIEVÄ HOME !";
inline constexpr std::string_view theEndRow = "       THE END.";
inline constexpr std::string_view postscriptRow = "   PS. Pelaa tätä uudestaan.";

// The PC's colour numbers of the game's colours.
inline constexpr int blue = 1;
inline constexpr int green = 2;
inline constexpr int cyan = 3;
inline constexpr int lightGreen = 10;
inline constexpr int yellow = 14;
inline constexpr int black = 0;

// The only waits by the clock in these tests are two rules of the game's
// own for the time between keys, each waited out before the next key.

// A lone Esc is told from the start of a key's sequence by at least 50 ms
// with no byte after it: a key pressed sooner would join it.
inline void waitOutTheLoneEscRule() { std::this_thread::sleep_for(100ms); }

// For half a second after a failure report or the break shows, the keys that
// come are thrown away (they were pressed before the message was seen): the
// key that answers it comes after that, with room to spare for a machine
// under load.
inline void waitOutTheReportDelay() { std::this_thread::sleep_for(1s); }

// The shell around the game is the pane's first process, and stays, without
// reading the terminal, on a FIFO that nobody writes: so the pane keeps the
// game's last screen. It keeps the terminal's settings from before the run
// and offers the colours asked for. A held game starts only when the test
// writes into the FIFO "go", so that keys can be typed before the start.
// The game is started by a subshell that ends at once: its parent then is
// the test, a subreaper, which so learns of the game's end and stops as they
// happen. Once the subshell has ended, its id goes into the FIFO "started".
inline constexpr const char* recordingShell = R"(cd "$2" || exit 1
case "$4" in
  basic) export TERM=xterm; unset COLORTERM ;;
  palette256) export TERM=xterm-256color; unset COLORTERM ;;
  truecolour) export TERM=xterm-256color COLORTERM=truecolor ;;
esac
stty -g > before
[ "$3" = held ] && read go < go
exec 3<&0
case "$5" in
  screen-to-file) ( "$1" <&3 3<&- > screens & echo $! > pid ) ;;
  keys-from-file) ( "$1" < keys 3<&- & echo $! > pid ) ;;
  *) ( "$1" <&3 3<&- & echo $! > pid ) ;;
esac
cat pid > started
read never < never)";

enum class Start { AtOnce, WhenReleased };

// The colours that the terminal's environment offers the game; tmux's own is
// a 256-colour terminal.
enum class Colours { AsTmuxHasThem, Basic, Palette256, TrueColour };

constexpr const char* colourSetting(Colours colours) {
    switch (colours) {
        case Colours::Basic: return "basic";
        case Colours::Palette256: return "palette256";
        case Colours::TrueColour: return "truecolour";
        case Colours::AsTmuxHasThem: break;
    }
    return "";
}

// How the game is joined to the pane: keys and screen both the pane's
// terminal; the screen a file (the record of screens); or the keys a file of bytes.
enum class Wiring { Terminal, ScreenToFile, KeysFromFile };

constexpr const char* wiringSetting(Wiring wiring) {
    switch (wiring) {
        case Wiring::ScreenToFile: return "screen-to-file";
        case Wiring::KeysFromFile: return "keys-from-file";
        case Wiring::Terminal: break;
    }
    return "";
}

class GameInTmux {
public:
    explicit GameInTmux(Start start = Start::AtOnce, Colours colours = Colours::AsTmuxHasThem,
                        Wiring wiring = Wiring::Terminal, std::string_view keys = {}, int rows = 25)
        : subreaper_(becomeSubreaper()),
          started_(prepareRecords(records_, keys)),
          tmux_({"sh", "-c", recordingShell, "sh", gameBinary, records_.path().string(),
                 start == Start::WhenReleased ? "held" : "", colourSetting(colours), wiringSetting(wiring)},
                80, rows) {}

    ~GameInTmux() {
        try {
            if (pid_ < 0) takeAnnouncement(Clock::now());
            if (pid_ > 0 && !end_) {
                kill(pid_, SIGKILL);
                awaitChild(pid_, WEXITED, Clock::now() + 10s);
            }
        } catch (...) {
            // No game to end: it never said it had started.
        }
        for (int fd : {started_, go_})
            if (fd >= 0) close(fd);
    }
    GameInTmux(const GameInTmux&) = delete;
    GameInTmux& operator=(const GameInTmux&) = delete;

    // Starts a held game. The FIFO is held open for the shell to read it
    // whenever it comes to it.
    void release() {
        go_ = open((records_.path() / "go").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (go_ < 0 || write(go_, "go\n", 3) != 3) throw std::runtime_error("cannot release the game");
    }

    const Tmux& tmux() const { return tmux_; }

    // The game's process, once it has started.
    pid_t pid() const {
        if (pid_ < 0 && !takeAnnouncement(Clock::now() + 10s))
            throw std::runtime_error("the game did not start; the pane shows:\n" + tmux_.capture().shown());
        return pid_;
    }

    // The game's end, with the terminal's settings right after it and the
    // pane caught up with all that the game wrote.
    ::testing::AssertionResult waitForEnd(std::chrono::milliseconds timeout = 10s) const {
        end_ = awaitChild(pid(), WEXITED, Clock::now() + timeout);
        if (!end_)
            return ::testing::AssertionFailure()
                   << "the game did not end within " << timeout.count() << " ms; the pane shows:\n"
                   << tmux_.capture().shown();
        settingsAfter_ = runProgram({"stty", "-g", "-F", tmux_.terminal()}).output;
        return tmux_.catchUp();
    }

    // The game's stop (by SIGSTOP, which it raises itself when asked to stop).
    ::testing::AssertionResult waitForStop() const {
        const auto stop = awaitChild(pid(), WSTOPPED | WEXITED, Clock::now() + 10s);
        if (!stop || stop->si_code != CLD_STOPPED)
            return ::testing::AssertionFailure() << "the game did not stop: " << describeEnd(stop);
        return ::testing::AssertionSuccess();
    }

    // The status as a shell reports it: 128 and the signal for a program a signal ended.
    int exitStatus() const {
        if (!end_) throw std::logic_error("the game has not ended");
        return end_->si_code == CLD_EXITED ? end_->si_status : 128 + end_->si_status;
    }

    std::string settingsBefore() const { return readFile(records_.path() / "before"); }
    const std::string& settingsAfter() const { return settingsAfter_; }
    std::string screens() const { return readFile(records_.path() / "screens"); }

    // The keys that were typed into the terminal and that the game has left
    // unread, once it has ended: a full stop typed now comes after all of
    // them, and what comes before it is theirs.
    std::string leftover() const {
        const int terminal = open(tmux_.terminal().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        termios settings{};
        if (terminal < 0 || tcgetattr(terminal, &settings) != 0) throw std::runtime_error("cannot read the terminal");
        settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        tcsetattr(terminal, TCSANOW, &settings);
        tmux_.type(".");
        std::string keys;
        const auto deadline = Clock::now() + 10s;
        while (!keys.ends_with('.')) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd ready{terminal, POLLIN, 0};
            if (left < 0ms || poll(&ready, 1, static_cast<int>(left.count()) + 1) == 0) break;
            char bytes[256];
            const ssize_t got = read(terminal, bytes, sizeof bytes);
            if (got > 0) keys.append(bytes, static_cast<std::size_t>(got));
        }
        close(terminal);
        if (!keys.ends_with('.')) throw std::runtime_error("the full stop typed after the game never came");
        keys.pop_back();
        return keys;
    }

private:
    // The game's parent, a subshell, ends at once: the game's new parent is
    // then the nearest subreaper above it, the test.
    static bool becomeSubreaper() {
        if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) throw std::runtime_error("cannot become a subreaper");
        return true;
    }

    // The keys' file and the FIFOs; gives the one the game's id comes
    // through, open before the shell writes to it so that the shell never
    // waits to open it.
    static int prepareRecords(const TempDir& records, std::string_view keys) {
        std::ofstream(records.path() / "keys", std::ios::binary) << keys;
        for (const char* fifo : {"go", "started", "never"})
            if (mkfifo((records.path() / fifo).c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
        const int started = open((records.path() / "started").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (started < 0) throw std::runtime_error("cannot open the FIFO of the game's start");
        return started;
    }

    bool takeAnnouncement(Clock::time_point deadline) const {
        for (;;) {
            char bytes[32];
            const ssize_t got = read(started_, bytes, sizeof bytes);
            if (got > 0) announcement_.append(bytes, static_cast<std::size_t>(got));
            if (announcement_.ends_with('\n')) {
                pid_ = std::stoi(announcement_);
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd ready{started_, POLLIN, 0};
            if (left < 0ms || poll(&ready, 1, static_cast<int>(left.count()) + 1) == 0) return false;
        }
    }

    bool subreaper_;
    TempDir records_;
    int started_;
    int go_ = -1;
    Tmux tmux_;
    mutable std::string announcement_;  // what has come through "started" so far
    mutable pid_t pid_ = -1;
    mutable std::optional<siginfo_t> end_;
    mutable std::string settingsAfter_;
};

inline ::testing::AssertionResult showsInColour(const Tmux& tmux, int row, std::string_view text, int foreground) {
    const auto colour = tmux.captureColours().colourOf(row, text);
    if (!colour) return ::testing::AssertionFailure() << "row " << row << " does not show \"" << text << "\"";
    if (colour->foreground != foreground || colour->background != black)
        return ::testing::AssertionFailure()
               << "\"" << text << "\" shows in colour " << colour->foreground << " on " << colour->background
               << ", not " << foreground << " on black (-1 is the terminal's own, -2 none of the PC's)";
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult waitForCursor(const Tmux& tmux, std::string_view flag) {
    return tmux.waitUntil(std::string("#{cursor_flag} to be ") + std::string(flag),
                          [&] { return tmux.format("#{cursor_flag}") == flag; });
}

// From the first screen to the name prompt.
inline ::testing::AssertionResult titleToNamePrompt(const Tmux& tmux) {
    auto reached = tmux.waitForRow(5, titleRow);
    if (reached) {
        tmux.press({"x"});
        reached = tmux.waitForRow(3, namePromptRow);
    }
    return reached;
}

// From the name prompt to home with a name, a callname and Enter for the number.
inline ::testing::AssertionResult nameEntryToHome(const Tmux& tmux) {
    tmux.type("Matti");
    tmux.press({"Enter"});
    auto reached = tmux.waitForRow(5, callnamePromptRow);
    if (reached) {
        tmux.type("M");
        tmux.press({"Enter"});
        reached = tmux.waitForRow(12, pressEnterRow);
    }
    if (reached) {
        tmux.press({"Enter"});
        reached = tmux.waitForRow(5, homeRow);
    }
    return reached;
}

// From home through the quickest game over to the continue prompt.
inline ::testing::AssertionResult homeToContinuePrompt(const Tmux& tmux) {
    tmux.press({"2"});
    auto reached = tmux.waitForRow(6, prankCallsGameOverRow);
    if (reached) {
        tmux.press({"x"});
        reached = tmux.waitForRow(5, continuePromptRow);
    }
    return reached;
}

// From the first screen to home.
inline ::testing::AssertionResult playToHome(const Tmux& tmux) {
    auto reached = titleToNamePrompt(tmux);
    if (reached) reached = nameEntryToHome(tmux);
    return reached;
}

// From the first screen to the continue prompt.
inline ::testing::AssertionResult playToContinuePrompt(const Tmux& tmux) {
    auto reached = playToHome(tmux);
    if (reached) reached = homeToContinuePrompt(tmux);
    return reached;
}

// Ctrl-C while the name is typed.
inline ::testing::AssertionResult breakInTheName(const Tmux& tmux) {
    auto reached = titleToNamePrompt(tmux);
    if (reached) {
        tmux.type("abc");
        tmux.press({"C-c"});
        reached = tmux.waitForRow(4, hitAnyKeyRow);
    }
    return reached;
}

}  // namespace zuba::e2e
