// The real game in a real terminal emulator: tmux runs the built program in
// a pseudo-terminal, the tests press keys and read the screen back, and a
// shell around the game records what the pane cannot show.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/tmux.hpp"

namespace zuba::e2e {
namespace {

constexpr const char* gameBinary = ZUBA_BINARY;

// Rows as tmux shows them: trailing blanks left out.
constexpr std::string_view titleRow = "    This is ZUBA VERSION 1.0";
constexpr std::string_view namePromptRow = "   your name :";
constexpr std::string_view callnamePromptRow = "   callname  :";
constexpr std::string_view pressEnterRow = "   Press Enter?";
constexpr std::string_view homeRow = "     You are at home.";
constexpr std::string_view prankCallsGameOverRow = "           GAME OVER";
constexpr std::string_view continuePromptRow = "   Haluatko jatkaa (K/E)";
constexpr std::string_view farewellRow = "       SOLOOOOOONGGG";
constexpr std::string_view hitAnyKeyRow = "Hit any key to return to system";
constexpr std::string_view horseSpruceRow = "  HAISTA LIEVÄ HOME !";
constexpr std::string_view theEndRow = "       THE END.";
constexpr std::string_view postscriptRow = "   PS. Pelaa tätä uudestaan.";

// The PC's colour numbers of the game's colours.
constexpr int blue = 1;
constexpr int green = 2;
constexpr int cyan = 3;
constexpr int lightGreen = 10;
constexpr int yellow = 14;
constexpr int black = 0;

// A dropped key shows nothing, so the game is given this long to act on it
// wrongly before the screen is compared.
constexpr auto settle = 300ms;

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

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The shell around the game keeps the terminal's settings from before and
// after the run and the game's exit status. A held game starts only when a
// file "go" is there, so that keys can be typed before the start. The
// status file comes last and by a rename, so once it is there the other
// records are complete. The shell stays on after the game, so that the pane
// keeps the game's last screen.
constexpr const char* recordingShell = R"(cd "$2" || exit 1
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

::testing::AssertionResult showsInColour(const Tmux& tmux, int row, std::string_view text, int foreground) {
    const auto colour = tmux.captureColours().colourOf(row, text);
    if (!colour) return ::testing::AssertionFailure() << "row " << row << " does not show \"" << text << "\"";
    if (colour->foreground != foreground || colour->background != black)
        return ::testing::AssertionFailure()
               << "\"" << text << "\" shows in colour " << colour->foreground << " on " << colour->background
               << ", not " << foreground << " on black (-1 is the terminal's own, -2 none of the PC's)";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult waitForCursor(const Tmux& tmux, std::string_view flag) {
    return tmux.waitUntil(std::string("#{cursor_flag} to be ") + std::string(flag),
                          [&] { return tmux.format("#{cursor_flag}") == flag; });
}

// From the first screen to home with a name, a callname and Enter for the number.
::testing::AssertionResult playToHome(const Tmux& tmux) {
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
::testing::AssertionResult playToContinuePrompt(const Tmux& tmux) {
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
::testing::AssertionResult breakInTheName(const Tmux& tmux) {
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

struct ColourCase {
    const char* name;
    Colours colours;
    std::string_view blueAsSent;  // how the title's blue reaches the terminal
    friend void PrintTo(const ColourCase& c, std::ostream* out) { *out << c.name; }
};

class EndToEndOpening : public ::testing::TestWithParam<ColourCase> {};

// Whatever colours the terminal offers, the title is the PC's blue on black.
TEST_P(EndToEndOpening, TitleLeadsThroughTheNameEntryToHome) {
    GameInTmux game(Start::AtOnce, GetParam().colours);
    const Tmux& tmux = game.tmux();
    ASSERT_TRUE(tmux.waitForRow(5, titleRow));
    EXPECT_TRUE(showsInColour(tmux, 5, "This is ZUBA VERSION 1.0", blue));
    EXPECT_NE(tmux.captureEscaped().find(GetParam().blueAsSent), std::string::npos);

    tmux.press({"x"});
    ASSERT_TRUE(tmux.waitForRow(3, namePromptRow));
    EXPECT_TRUE(showsInColour(tmux, 3, "your name :", green));
    tmux.type("Matti");
    tmux.press({"Enter"});
    ASSERT_TRUE(tmux.waitForRow(5, callnamePromptRow));
    EXPECT_EQ(tmux.capture().row(3), "   your name : Matti");
    tmux.type("M");
    tmux.press({"Enter"});
    ASSERT_TRUE(tmux.waitForRow(12, pressEnterRow));

    tmux.press({"Enter"});
    ASSERT_TRUE(tmux.waitForRow(5, homeRow));
    EXPECT_TRUE(showsInColour(tmux, 5, "You are at home.", lightGreen));
}

INSTANTIATE_TEST_SUITE_P(Colours, EndToEndOpening,
                         ::testing::Values(ColourCase{"AsTmuxHasThem", Colours::AsTmuxHasThem, "\x1b[38;5;19m"},
                                           ColourCase{"Basic", Colours::Basic, "\x1b[34m"},
                                           ColourCase{"Palette256", Colours::Palette256, "\x1b[38;5;19m"},
                                           ColourCase{"TrueColour", Colours::TrueColour, "\x1b[38;2;0;0;170m"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EndToEndQuickEnding, PrankCallsEndTheGameAndAnyKeyAsksToGoOn) {
    GameInTmux game;
    const Tmux& tmux = game.tmux();
    ASSERT_TRUE(playToHome(tmux));

    tmux.press({"2"});
    ASSERT_TRUE(tmux.waitForRow(6, prankCallsGameOverRow));
    EXPECT_TRUE(showsInColour(tmux, 6, "GAME OVER", cyan));

    tmux.press({"x"});
    ASSERT_TRUE(tmux.waitForRow(5, continuePromptRow));
    EXPECT_TRUE(showsInColour(tmux, 5, "Haluatko jatkaa (K/E)", yellow));
}

TEST(EndToEndContinuePrompt, OtherKeysAreDroppedAndLowerCaseKStartsAgainAtTheNameEntry) {
    GameInTmux game;
    const Tmux& tmux = game.tmux();
    ASSERT_TRUE(playToContinuePrompt(tmux));
    const Capture prompt = tmux.capture();

    for (std::string_view key : {"K", "E", "Up", "F1", "Enter", "Escape", "n", "5"}) {
        tmux.press({key});
        std::this_thread::sleep_for(settle);
        EXPECT_EQ(tmux.capture(), prompt) << "after " << key;
    }

    tmux.press({"k"});
    ASSERT_TRUE(tmux.waitForRow(3, namePromptRow));
    EXPECT_TRUE(showsInColour(tmux, 3, "your name :", green));
    const Capture nameEntry = tmux.capture();
    for (int row = 1; row <= 25; ++row) {
        if (row == 3) continue;
        EXPECT_EQ(nameEntry.row(row), "") << "row " << row << " of the name entry";
    }
}

TEST(EndToEndContinuePrompt, LowerCaseEShowsTheFarewellAndEndsTheRun) {
    GameInTmux game;
    const Tmux& tmux = game.tmux();
    ASSERT_TRUE(playToContinuePrompt(tmux));

    tmux.press({"e"});
    ASSERT_TRUE(game.waitForEnd());
    EXPECT_EQ(game.exitStatus(), 0);
    EXPECT_EQ(tmux.capture().row(6), farewellRow);
    EXPECT_TRUE(showsInColour(tmux, 6, "SOLOOOOOONGGG", yellow));
}

TEST(EndToEndBreak, CtrlCInATypedLineShowsTheBreakAndEndsAfterAKey) {
    GameInTmux game;
    const Tmux& tmux = game.tmux();
    ASSERT_TRUE(breakInTheName(tmux));
    EXPECT_EQ(tmux.capture().row(3), "   your name : abc*Break*");

    // Longer than the moment in which the game discards keys pressed too
    // early, so the key below is the one that answers the message.
    std::this_thread::sleep_for(1s);
    EXPECT_FALSE(game.ended()) << "the game ended without waiting for a key";

    tmux.press({"x"});
    ASSERT_TRUE(game.waitForEnd());
    EXPECT_EQ(game.exitStatus(), 0);
    const Capture last = tmux.capture();
    EXPECT_EQ(last.row(3), "   your name : abc*Break*");
    EXPECT_EQ(last.row(4), hitAnyKeyRow);
}

struct Ending {
    const char* name;
    std::function<::testing::AssertionResult(const GameInTmux&)> bringAbout;
    int row;  // a row of the last screen, which stays when the game has gone
    std::string_view text;
    int status = 0;  // as the shell reports it: 128 and the signal for a program a signal ended

    friend void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }
};

::testing::AssertionResult sayFarewell(const GameInTmux& game) {
    auto reached = playToContinuePrompt(game.tmux());
    if (reached) game.tmux().press({"e"});
    return reached;
}

// The game discards keys for a moment after its message; keys are pressed
// until one of them is taken.
::testing::AssertionResult breakAndAnswer(const GameInTmux& game) {
    auto reached = breakInTheName(game.tmux());
    if (reached)
        reached = game.tmux().waitUntil("the game to take a key after the break", [&] {
            game.tmux().press({"x"});
            std::this_thread::sleep_for(100ms);
            return game.ended();
        });
    return reached;
}

// While the name is typed the cursor shows, in the shape of overwrite mode.
std::function<::testing::AssertionResult(const GameInTmux&)> signalInTheName(int signal) {
    return [signal](const GameInTmux& game) {
        auto reached = game.tmux().waitForRow(5, titleRow);
        if (reached) {
            game.tmux().press({"x"});
            reached = game.tmux().waitForRow(3, namePromptRow);
        }
        if (reached) reached = waitForCursor(game.tmux(), "1");
        if (reached && kill(game.pid(), signal) != 0) reached = ::testing::AssertionFailure() << "kill failed";
        return reached;
    };
}

std::function<::testing::AssertionResult(const GameInTmux&)> signalAtHome(int signal) {
    return [signal](const GameInTmux& game) {
        auto reached = playToHome(game.tmux());
        if (reached && kill(game.pid(), signal) != 0) reached = ::testing::AssertionFailure() << "kill failed";
        return reached;
    };
}

// A signal whose default action ends the program, sent at home: the
// program gives the terminal back, then dies by that signal all the same.
Ending diesBy(const char* name, int signal) { return {name, signalAtHome(signal), 5, homeRow, 128 + signal}; }

class EndToEndTerminalRestored : public ::testing::TestWithParam<Ending> {};

// Every end of a run gives the terminal back; a fatal signal still ends the
// program by that signal, after the terminal is back.
TEST_P(EndToEndTerminalRestored, SettingsAndModesComeBackWithTheStatus) {
    GameInTmux game;
    ASSERT_TRUE(GetParam().bringAbout(game));
    ASSERT_TRUE(game.waitForEnd());
    EXPECT_EQ(game.exitStatus(), GetParam().status);
    EXPECT_EQ(game.settingsAfter(), game.settingsBefore());
    EXPECT_EQ(game.tmux().format("#{cursor_flag}"), "1");
    EXPECT_EQ(game.tmux().format("#{wrap_flag}"), "1") << "the line wrap the game turns off";
    // The shell may say how a signal ended the program, at the cursor after the text.
    EXPECT_TRUE(game.tmux().capture().row(GetParam().row).starts_with(GetParam().text))
        << game.tmux().capture().row(GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(
    , EndToEndTerminalRestored,
    ::testing::Values(
        Ending{"Farewell", sayFarewell, 6, farewellRow}, Ending{"Break", breakAndAnswer, 4, hitAnyKeyRow},
        Ending{"SIGTERM", signalAtHome(SIGTERM), 5, homeRow}, Ending{"SIGHUP", signalAtHome(SIGHUP), 5, homeRow},
        Ending{"SIGINT", signalAtHome(SIGINT), 5, homeRow}, Ending{"SIGQUIT", signalAtHome(SIGQUIT), 5, homeRow},
        Ending{"SIGSEGVInATypedLine", signalInTheName(SIGSEGV), 3, namePromptRow, 128 + SIGSEGV},
        Ending{"SIGTERMInATypedLine", signalInTheName(SIGTERM), 3, namePromptRow},
        Ending{"SIGUSR1InATypedLine", signalInTheName(SIGUSR1), 3, namePromptRow, 128 + SIGUSR1},
        // Faults of the program itself.
        diesBy("SIGSEGV", SIGSEGV), diesBy("SIGABRT", SIGABRT), diesBy("SIGBUS", SIGBUS), diesBy("SIGFPE", SIGFPE),
        diesBy("SIGILL", SIGILL), diesBy("SIGTRAP", SIGTRAP), diesBy("SIGSYS", SIGSYS),
        // Sent by other programs, or by the kernel for a limit or a timer.
        diesBy("SIGUSR1", SIGUSR1), diesBy("SIGUSR2", SIGUSR2), diesBy("SIGALRM", SIGALRM),
        diesBy("SIGVTALRM", SIGVTALRM), diesBy("SIGPROF", SIGPROF), diesBy("SIGXCPU", SIGXCPU),
        diesBy("SIGXFSZ", SIGXFSZ), diesBy("SIGPOLL", SIGPOLL), diesBy("SIGSTKFLT", SIGSTKFLT),
        diesBy("SIGPWR", SIGPWR), diesBy("SIGRTMIN", SIGRTMIN), diesBy("SIGRTMIN1", SIGRTMIN + 1),
        diesBy("SIGRTMAX", SIGRTMAX)),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EndToEndCursor, HiddenWhileAMenuWaitsAndShownWhereALineIsTyped) {
    GameInTmux game;
    const Tmux& tmux = game.tmux();
    ASSERT_TRUE(tmux.waitForRow(5, titleRow));
    EXPECT_TRUE(waitForCursor(tmux, "0"));

    tmux.press({"x"});
    ASSERT_TRUE(tmux.waitForRow(3, namePromptRow));
    EXPECT_TRUE(waitForCursor(tmux, "1"));
    EXPECT_EQ(tmux.format("#{cursor_y},#{cursor_x}"), "2,15") << "just after \"   your name : \"";

    tmux.type("Matti");
    tmux.press({"Enter"});
    tmux.type("M");
    tmux.press({"Enter"});
    tmux.press({"Enter"});
    ASSERT_TRUE(tmux.waitForRow(5, homeRow));
    EXPECT_TRUE(waitForCursor(tmux, "0"));
}

struct TypeAhead {
    const char* name;
    Start start;

    friend void PrintTo(const TypeAhead& typeAhead, std::ostream* out) { *out << typeAhead.name; }
};

class EndToEndTypeAhead : public ::testing::TestWithParam<TypeAhead> {};

TEST_P(EndToEndTypeAhead, KeysSentInOneBurstAreAllTakenInOrder) {
    GameInTmux game(GetParam().start);
    const Tmux& tmux = game.tmux();
    if (GetParam().start == Start::AtOnce) {
        ASSERT_TRUE(tmux.waitForRow(5, titleRow));
    }

    // Title, name, callname, number, then "1" twice: outside, then the horse's spruce.
    tmux.press({"x", "M", "a", "t", "t", "i", "Enter", "M", "Enter", "Enter", "1", "1"});
    if (GetParam().start == Start::WhenReleased) {
        // The terminal echoes keys until the game starts: once the last ones
        // show, all of them wait for the game.
        ASSERT_TRUE(tmux.waitForRow(4, "11"));
        game.release();
    }
    EXPECT_TRUE(tmux.waitForRow(5, horseSpruceRow));
}

INSTANTIATE_TEST_SUITE_P(, EndToEndTypeAhead,
                         ::testing::Values(TypeAhead{"AtTheTitle", Start::AtOnce},
                                           TypeAhead{"BeforeTheGameStarts", Start::WhenReleased}));

// Row 9 of the ending as seen while it types itself out, each change once.
struct ClosingRecord {
    std::vector<std::string> postscriptStates;
    std::optional<std::chrono::milliseconds> length;  // from "THE END." shown to the program gone
};

ClosingRecord watchTheClosing(const GameInTmux& game, std::chrono::milliseconds timeout) {
    ClosingRecord record;
    std::optional<Clock::time_point> endShown;
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        const bool ended = game.ended();
        const auto endedAt = Clock::now();
        const Capture screen = game.tmux().capture();
        if (screen.row(8) == theEndRow) {
            if (!endShown) endShown = Clock::now();
            if (record.postscriptStates.empty() || record.postscriptStates.back() != screen.row(9))
                record.postscriptStates.push_back(screen.row(9));
        }
        if (ended) {
            if (endShown) record.length = std::chrono::duration_cast<std::chrono::milliseconds>(endedAt - *endShown);
            break;
        }
        std::this_thread::sleep_for(Tmux::pollInterval);
    }
    return record;
}

TEST(EndToEndWinningPath, ThePostscriptTypesItselfOutAndTheRunEnds) {
    GameInTmux game;
    const Tmux& tmux = game.tmux();
    ASSERT_TRUE(playToHome(tmux));

    // The one chain of choices that wins, with the any-key screen among them.
    tmux.press({"1", "2", "2", "5", "1", "2", "1", "1", "x", "1", "1", "2", "1"});
    const ClosingRecord closing = watchTheClosing(game, 15s);

    ASSERT_TRUE(game.ended()) << "the game did not end; the pane shows:\n" << tmux.capture().shown();
    ASSERT_TRUE(closing.length) << "\"THE END.\" was never seen";
    int partial = 0;
    for (const std::string& state : closing.postscriptStates) {
        EXPECT_TRUE(state.size() >= 4 && std::string_view(postscriptRow).starts_with(state))
            << "row 9 showed \"" << state << "\"";
        if (state != postscriptRow) ++partial;
    }
    EXPECT_GE(partial, 2) << "row 9 was not seen growing";

    const Capture last = tmux.capture();
    const std::vector<std::string> ending = {
        "",
        "   Annoit Mona Lisan pomolle ja",
        "   hän sanoo, että saat uuden tehtävän.",
        "   Osta ZUBA v2.0 (tai jos oot kaveri tuu",
        "   hakee se meiltä).",
        "   Se tulee olemaan pidempi ja siinä tulee",
        "   olemaan, jopa alku story.",
        std::string(theEndRow),
        std::string(postscriptRow),
    };
    for (int row = 1; row <= 25; ++row) {
        const std::string expected = row <= static_cast<int>(ending.size()) ? ending[row - 1] : "";
        EXPECT_EQ(last.row(row), expected) << "row " << row;
    }
    EXPECT_EQ(game.exitStatus(), 0);
    EXPECT_EQ(game.settingsAfter(), game.settingsBefore());

    // 25 frames of 35000 steps of 2 microseconds each: about 1.75 s.
    std::cout << "closing sequence: " << closing.length->count() << " ms\n";
    ::testing::Test::RecordProperty("closing_sequence_ms", static_cast<int>(closing.length->count()));
    EXPECT_GE(*closing.length, 1500ms);
    EXPECT_LE(*closing.length, 4000ms);
}

bool isUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xe  ? 3
                                   : (lead >> 3) == 0x1e ? 4
                                                         : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return false;
        i += length;
    }
    return true;
}

// A record of play is screens, each its rows and then a line holding a form feed.
std::vector<std::string> screensOf(std::string_view record) {
    std::vector<std::string> screens;
    for (std::size_t end; (end = record.find("\f\n")) != std::string_view::npos; record.remove_prefix(end + 2))
        screens.emplace_back(record.substr(0, end));
    if (!record.empty()) screens.emplace_back(record);  // an unfinished screen, which the test rejects
    return screens;
}

constexpr std::string_view titleRecord =
    "\n\n\n\n    {1}This is ZUBA VERSION 1.0\n    Come to play with me !\n\n    Press any key to continue.\n";

struct PipedRun {
    const char* name;
    std::string_view keys;
    std::string_view lastScreen;

    friend void PrintTo(const PipedRun& run, std::ostream* out) { *out << run.name; }
};

class EndToEndPipedKeys : public ::testing::TestWithParam<PipedRun> {};

TEST_P(EndToEndPipedKeys, RecordsEveryScreenAsPlainTextAndEndsWithStatusZero) {
    const Finished run = runProgram({gameBinary}, GetParam().keys);
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << "an escape character in:\n" << run.output;
    EXPECT_TRUE(isUtf8(run.output)) << run.output;
    ASSERT_TRUE(run.output.ends_with("\f\n")) << run.output;

    const std::vector<std::string> screens = screensOf(run.output);
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(screens.front(), titleRecord);
    for (const std::string& screen : screens) {
        for (const std::string& row : splitLines(screen)) {
            EXPECT_FALSE(row.ends_with(' ')) << "\"" << row << "\"";
            EXPECT_EQ(row.find('\f'), std::string::npos) << "\"" << row << "\"";
        }
    }
    EXPECT_EQ(screens.back(), GetParam().lastScreen);
}

INSTANTIATE_TEST_SUITE_P(, EndToEndPipedKeys,
                         ::testing::Values(
                             // Title, name, callname, number, prank calls, any key, quit.
                             PipedRun{"ToTheFarewell", "x\r\r\r2xe", "\n\n\n\n\n       {14}SOLOOOOOONGGG\n"},
                             PipedRun{"NoKeysAtAll", "", titleRecord}));

// Keys as tmux sends them, typed into the name prompt and judged by what
// they do to the line and by the bells they ring.
struct LineKeys {
    const char* name;
    std::vector<std::string> steps;  // a key name, or "=text" for literal text
    std::string_view line;           // the prompt's row afterwards
    int bells;
    friend void PrintTo(const LineKeys& keys, std::ostream* out) { *out << keys.name; }
};

class EndToEndLineKeys : public ::testing::TestWithParam<LineKeys> {};

TEST_P(EndToEndLineKeys, EditTheTypedLineAsOnThePc) {
    TempDir bells;
    const std::string bellFile = (bells.path() / "bells").string();
    GameInTmux game;
    const Tmux& tmux = game.tmux();
    tmux.recordBellsIn(bellFile);
    ASSERT_TRUE(tmux.waitForRow(5, titleRow));
    tmux.press({"x"});
    ASSERT_TRUE(tmux.waitForRow(3, namePromptRow));
    for (const std::string& step : GetParam().steps) {
        if (step.starts_with('='))
            tmux.type(std::string_view(step).substr(1));
        else
            tmux.press({step});
        // A lone Esc is told from the start of a sequence by the time
        // after it, as a player's next key comes later than 50 ms; and a
        // terminal may ring bells that come together only once.
        std::this_thread::sleep_for(step == "Escape" ? 100ms : 20ms);
    }
    EXPECT_TRUE(tmux.waitForRow(3, GetParam().line));
    std::this_thread::sleep_for(settle);
    EXPECT_EQ(tmux.capture().row(3), GetParam().line);
    const std::string rung = std::filesystem::exists(bellFile) ? readFile(bellFile) : "";
    EXPECT_EQ(std::count(rung.begin(), rung.end(), '\n'), GetParam().bells);
}

INSTANTIATE_TEST_SUITE_P(
    , EndToEndLineKeys,
    ::testing::Values(
        LineKeys{"FunctionKeysTypeNothing",
                 {"=ab", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"},
                 "   your name : ab",
                 0},
        LineKeys{"LeftAndOverwrite", {"=abc", "Left", "Left", "=X"}, "   your name : aXc", 0},
        LineKeys{"RightAtTheEndAddsABlank", {"=ab", "Right", "=c"}, "   your name : ab c", 0},
        LineKeys{"HomeAndEnd", {"=abc", "Home", "=X", "End", "=Y"}, "   your name : XbcY", 0},
        LineKeys{"InsertMode", {"=abc", "Home", "IC", "=XY"}, "   your name : XYabc", 0},
        LineKeys{"DeleteAndBackspace", {"=abcd", "Home", "DC", "End", "BSpace"}, "   your name : bc", 0},
        LineKeys{"WordsWithCtrl",
                 {"=one two", "C-Left", "=X", "Home", "C-Right", "C-Right", "=Y"},
                 "   your name : one XwoY",
                 0},
        LineKeys{"CtrlEndCutsTheRest", {"=abcdef", "Home", "Right", "Right", "C-End"}, "   your name : ab", 0},
        LineKeys{"EscapeClearsTheLine", {"=abc", "Escape", "=d"}, "   your name : d", 0},
        LineKeys{"TabToTheNextEighth", {"=ab", "Tab", "=c"}, "   your name : ab      c", 0},
        LineKeys{
            "KeysWithoutAUseBeep", {"=ab", "Up", "Down", "PPage", "NPage", "C-Home", "BTab"}, "   your name : ab", 6},
        LineKeys{"AltKeysBeep", {"=ab", "M-a", "M-1", "M-="}, "   your name : ab", 3},
        LineKeys{
            "FinnishLettersAndOnesTheGameLacks", {"=p\u00e4\u00c4", "=\u20ac"}, "   your name : p\u00e4\u00c4", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A window too small for the game shows a notice; the game goes on beneath
// it, the keys wait, and a window large enough shows the game as it stands.
TEST(EndToEndResize, NoticeWhileTooSmallThenTheWholeScreenAgain) {
    GameInTmux game;
    const Tmux& tmux = game.tmux();
    ASSERT_TRUE(playToHome(tmux));
    const Capture home = tmux.capture();
    tmux.resize(39, 20);
    ASSERT_TRUE(tmux.waitForRow(1, "The game needs a terminal of at least"));
    EXPECT_EQ(tmux.capture().row(2), "80 columns and 25 rows.");
    tmux.resize(80, 25);
    ASSERT_TRUE(tmux.waitForRow(5, homeRow));
    EXPECT_EQ(tmux.capture().shown(), home.shown());

    tmux.resize(79, 25);
    ASSERT_TRUE(tmux.waitForRow(1, "The game needs a terminal of at least 80 columns and 25 rows."));
    tmux.press({"2"});
    std::this_thread::sleep_for(settle);
    EXPECT_EQ(tmux.capture().row(6), "") << "nothing is chosen blind";
    tmux.resize(100, 30);
    EXPECT_TRUE(tmux.waitForRow(6, prankCallsGameOverRow)) << "the key waited for the game to show";
}

// A stop sent by kill gives the terminal its settings back while the game is
// stopped; a continue takes raw mode again and draws the whole screen anew.
TEST(EndToEndStop, TerminalBackWhileStoppedAndTheScreenRedrawnOnContinue) {
    GameInTmux game;
    const Tmux& tmux = game.tmux();
    ASSERT_TRUE(playToHome(tmux));
    const std::string tty = tmux.format("#{pane_tty}");
    const pid_t pid = game.pid();
    const std::string raw = runProgram({"stty", "-g", "-F", tty}).output;
    ASSERT_EQ(kill(pid, SIGTSTP), 0);
    ASSERT_TRUE(tmux.waitUntil("the terminal's own settings", [&] {
        return runProgram({"stty", "-g", "-F", tty}).output == game.settingsBefore();
    }));
    EXPECT_TRUE(waitForCursor(tmux, "1"));

    std::ofstream(tty) << "\x1b[H\x1b[2Jwritten over" << std::flush;
    ASSERT_TRUE(tmux.waitForRow(1, "written over"));
    ASSERT_EQ(kill(pid, SIGCONT), 0);
    ASSERT_TRUE(tmux.waitForRow(5, homeRow));
    EXPECT_EQ(tmux.capture().row(1), "");
    EXPECT_EQ(runProgram({"stty", "-g", "-F", tty}).output, raw);
    EXPECT_TRUE(waitForCursor(tmux, "0"));
    tmux.press({"2"});
    EXPECT_TRUE(tmux.waitForRow(6, prankCallsGameOverRow)) << "keys work again";
}

// Thousands of keys typed into the terminal in one burst, while the game
// draws: every one is taken, once and in order, so the record of screens is
// the same as when the same keys come from a pipe.
TEST(EndToEndKeyBurst, ThousandsOfKeysAreTakenWholeAndInOrder) {
    std::string keys = "x";
    for (int game = 0; game < 300; ++game) {
        keys.append("n").append(std::to_string(game)).append("\rc\r");
        keys.append(std::to_string(game % 7)).append("\r2xk");
    }
    keys += "last\rc\r\r4answer\rxe";
    const Finished piped = runProgram({gameBinary}, keys, environ, 60s);
    ASSERT_EQ(piped.exitStatus, 0);

    GameInTmux game(Start::WhenReleased, Colours::AsTmuxHasThem, Wiring::ScreenToFile);
    game.tmux().type(keys);
    game.release();
    ASSERT_TRUE(game.waitForEnd(60s));
    EXPECT_EQ(game.exitStatus(), 0);
    EXPECT_GT(keys.size(), 3000u);
    EXPECT_TRUE(game.screens() == piped.output) << "the records differ";
}

// Keys pressed during the closing sequence are not read by it: they are
// still waiting when the game has gone.
TEST(EndToEndClosingSequence, KeysPressedMeanwhileStayUnread) {
    GameInTmux game(Start::AtOnce, Colours::AsTmuxHasThem, Wiring::KeepLeftover);
    const Tmux& tmux = game.tmux();
    ASSERT_TRUE(playToHome(tmux));
    for (const char* key : {"1", "2", "2", "5", "1", "2", "1", "1", "x", "1", "1", "2"}) tmux.press({key});
    ASSERT_TRUE(tmux.waitForRow(7, "  1.Annat Mona Lisan."));
    tmux.press({"1"});
    ASSERT_TRUE(tmux.waitForRow(8, theEndRow));
    tmux.type("kept");
    ASSERT_TRUE(game.waitForEnd());
    EXPECT_EQ(game.exitStatus(), 0);
    EXPECT_EQ(game.settingsAfter(), game.settingsBefore());
    EXPECT_EQ(game.leftover(), "kept");
}

// Keys from a file while the screen is the terminal: the end of the keys
// inside a typed line is a failure report, with no key wait, and the end of
// the keys at a menu an ordinary end. Both leave the terminal as it was.
struct PipedEnding {
    const char* name;
    std::string_view keys;
    int row;
    std::string_view text;

    friend void PrintTo(const PipedEnding& ending, std::ostream* out) { *out << ending.name; }
};

class EndToEndPipedKeysOnATerminal : public ::testing::TestWithParam<PipedEnding> {};

TEST_P(EndToEndPipedKeysOnATerminal, EndWithStatusZeroAndTheTerminalAsItWas) {
    GameInTmux game(Start::AtOnce, Colours::AsTmuxHasThem, Wiring::KeysFromFile, GetParam().keys);
    ASSERT_TRUE(game.waitForEnd());
    EXPECT_EQ(game.exitStatus(), 0);
    EXPECT_EQ(game.settingsAfter(), game.settingsBefore());
    EXPECT_EQ(game.tmux().format("#{cursor_flag}"), "1");
    EXPECT_EQ(game.tmux().capture().row(GetParam().row), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    , EndToEndPipedKeysOnATerminal,
    ::testing::Values(PipedEnding{"InsideATypedLine", "xMat", 4,
                                  "Input past end of file in module ZUBA     at address 0003:0010"},
                      PipedEnding{"AtAMenu", "x\r\r\r", 5, homeRow}),
    [](const auto& info) { return std::string(info.param.name); });

// A screen that goes away, a pipe closed by its reader, ends the run quietly.
TEST(EndToEndClosedScreen, APipeClosedByItsReaderEndsTheRunWithStatusZero) {
    const Finished run =
        runProgram({"bash", "-c",
                    R"(printf 'x\r\r\r2xk\r\r\r2xk\r\r\r2xe' | "$0" | head -c 10 > /dev/null; echo "${PIPESTATUS[1]}")",
                    gameBinary});
    EXPECT_EQ(run.output, "0\n");
}

// A program started with some of its standard descriptors closed: none of
// the descriptors it opens itself may stand in for them. Closed keys are no
// keys at all, as from an empty file, and a closed screen is one that is gone.
struct ClosedDescriptors {
    const char* name;
    std::string_view redirections;  // as the shell writes them
    bool screenShown;               // the screen is still the pipe the test reads

    friend void PrintTo(const ClosedDescriptors& run, std::ostream* out) { *out << run.name; }
};

class EndToEndClosedDescriptors : public ::testing::TestWithParam<ClosedDescriptors> {};

TEST_P(EndToEndClosedDescriptors, EndAtOnceAsWithNoKeysAndStatusZero) {
    const Finished noKeys = runProgram({gameBinary});
    ASSERT_EQ(noKeys.exitStatus, 0);
    // The shell reports the status on a descriptor of its own, closed for the game.
    const std::string script =
        "exec 3>&1; \"$0\" " + std::string(GetParam().redirections) + " 3>&-; echo \"status $?\" >&3";
    const Finished run = runProgram({"sh", "-c", script, gameBinary}, {}, environ, 5s);
    ASSERT_EQ(run.exitStatus, 0) << "the game did not end; it wrote:\n" << run.output;
    EXPECT_EQ(run.output, (GetParam().screenShown ? noKeys.output : "") + "status 0\n");
}

INSTANTIATE_TEST_SUITE_P(, EndToEndClosedDescriptors,
                         ::testing::Values(ClosedDescriptors{"Keys", "<&-", true},
                                           ClosedDescriptors{"Screen", ">&-", false},
                                           ClosedDescriptors{"ErrorOutput", "2>&-", true},
                                           ClosedDescriptors{"KeysAndScreen", "<&- >&-", false},
                                           ClosedDescriptors{"KeysAndErrorOutput", "<&- 2>&-", true},
                                           ClosedDescriptors{"AllThree", "<&- >&- 2>&-", false}),
                         [](const auto& info) { return std::string(info.param.name); });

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
