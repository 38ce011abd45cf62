#pragma once

// The real game in a tmux pane, inside a shell that records what the pane
// cannot show, and the ways through its first screens that many tests share.

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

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

// A dropped key shows nothing, so the game is given this long to act on it
// wrongly before the screen is compared.
inline constexpr auto settle = 300ms;

// A fresh directory for one run's records, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zuba-e2e-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The shell around the game keeps the terminal's settings from before and
// after the run and the game's exit status. A held game starts only when a
// file "go" is there, so that keys can be typed before the start. The
// status file comes last and by a rename, so once it is there the other
// records are complete. The shell stays on after the game, so that the pane
// keeps the game's last screen.
inline constexpr const char* recordingShell = R"(cd "$2" || exit 1
case "$4" in
  basic) export TERM=xterm; unset COLORTERM ;;
  palette256) export TERM=xterm-256color; unset COLORTERM ;;
  truecolour) export TERM=xterm-256color COLORTERM=truecolor ;;
  dumb) export TERM=dumb; unset COLORTERM ;;
esac
stty -g > before
[ "$3" = held ] && while [ ! -e go ]; do sleep 0.01; done
case "$5" in
  screen-to-file) "$1" > screens ;;
  keys-from-file) "$1" < keys ;;
  *) "$1" ;;
esac
status=$?
stty -g > after
if [ "$5" = keep-leftover ]; then
  stty -icanon -echo min 0 time 5
  cat > leftover
fi
echo "$status" > status.part && mv status.part status
exec sleep 3600)";

enum class Start { AtOnce, WhenReleased };

// The colours that the terminal's environment offers the game; tmux's own is
// a 256-colour terminal.
enum class Colours { AsTmuxHasThem, Basic, Palette256, TrueColour, Dumb };

constexpr const char* colourSetting(Colours colours) {
    switch (colours) {
        case Colours::Basic: return "basic";
        case Colours::Palette256: return "palette256";
        case Colours::TrueColour: return "truecolour";
        case Colours::Dumb: return "dumb";
        case Colours::AsTmuxHasThem: break;
    }
    return "";
}

// How the game is joined to the pane: keys and screen both the pane's
// terminal; the screen a file (the record of screens); the keys a file of
// bytes; or, after the game, the keys it left unread kept in a file.
enum class Wiring { Terminal, ScreenToFile, KeysFromFile, KeepLeftover };

constexpr const char* wiringSetting(Wiring wiring) {
    switch (wiring) {
        case Wiring::ScreenToFile: return "screen-to-file";
        case Wiring::KeysFromFile: return "keys-from-file";
        case Wiring::KeepLeftover: return "keep-leftover";
        case Wiring::Terminal: break;
    }
    return "";
}

class GameInTmux {
public:
    explicit GameInTmux(Start start = Start::AtOnce, Colours colours = Colours::AsTmuxHasThem,
                        Wiring wiring = Wiring::Terminal, std::string_view keys = {})
        : keysWritten_(writeKeys(records_, keys)),
          tmux_({"sh", "-c", recordingShell, "sh", gameBinary, records_.path().string(),
                 start == Start::WhenReleased ? "held" : "", colourSetting(colours), wiringSetting(wiring)}) {}

    void release() const { std::ofstream(records_.path() / "go").flush(); }

    const Tmux& tmux() const { return tmux_; }

    bool ended() const { return std::filesystem::exists(records_.path() / "status"); }

    ::testing::AssertionResult waitForEnd(std::chrono::milliseconds timeout = 5s) const {
        return tmux_.waitUntil(
            "the game to end", [this] { return ended(); }, timeout);
    }

    int exitStatus() const { return std::stoi(readFile(records_.path() / "status")); }
    std::string settingsBefore() const { return readFile(records_.path() / "before"); }
    std::string settingsAfter() const { return readFile(records_.path() / "after"); }
    std::string screens() const { return readFile(records_.path() / "screens"); }
    std::string leftover() const { return readFile(records_.path() / "leftover"); }

    // While the game runs it is the shell's only child.
    pid_t pid() const {
        const Finished found = runProgram({"pgrep", "-P", tmux_.format("#{pane_pid}")});
        if (found.exitStatus != 0) throw std::runtime_error("the game's process is not running");
        return std::stoi(found.output);
    }

private:
    static bool writeKeys(const TempDir& records, std::string_view keys) {
        std::ofstream(records.path() / "keys", std::ios::binary) << keys;
        return true;
    }

    TempDir records_;
    bool keysWritten_;
    Tmux tmux_;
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

// From the first screen to home with a name, a callname and Enter for the number.
inline ::testing::AssertionResult playToHome(const Tmux& tmux) {
    auto reached = tmux.waitForRow(5, titleRow);
    if (reached) {
        tmux.press({"x"});
        reached = tmux.waitForRow(3, namePromptRow);
    }
    if (reached) {
        tmux.type("Matti");
        tmux.press({"Enter"});
        reached = tmux.waitForRow(5, callnamePromptRow);
    }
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

// From the first screen through the quickest game over to the continue prompt.
inline ::testing::AssertionResult playToContinuePrompt(const Tmux& tmux) {
    auto reached = playToHome(tmux);
    if (reached) {
        tmux.press({"2"});
        reached = tmux.waitForRow(6, prankCallsGameOverRow);
    }
    if (reached) {
        tmux.press({"x"});
        reached = tmux.waitForRow(5, continuePromptRow);
    }
    return reached;
}

// Ctrl-C while the name is typed.
inline ::testing::AssertionResult breakInTheName(const Tmux& tmux) {
    auto reached = tmux.waitForRow(5, titleRow);
    if (reached) {
        tmux.press({"x"});
        reached = tmux.waitForRow(3, namePromptRow);
    }
    if (reached) {
        tmux.type("abc");
        tmux.press({"C-c"});
        reached = tmux.waitForRow(4, hitAnyKeyRow);
    }
    return reached;
}

}  // namespace zuba::e2e
