// Every end of a run restores the terminal, whatever ends it: the game's
// own ends, the signals that ask it to end, the faults that kill it, and a
// stop and a continue in between.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

#include "tests/support/game_in_tmux.hpp"

namespace zuba::e2e {
namespace {

struct Ending {
    const char* name;
    std::function<::testing::AssertionResult(const GameInTmux&)> bringAbout;
    int row;  // a row of the last screen, which stays when the game has gone
    std::string_view text;
    int status = 0;  // as a shell reports it: 128 and the signal for a program a signal ended

    friend void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }
};

::testing::AssertionResult sayFarewell(const GameInTmux& game) {
    auto reached = playToContinuePrompt(game.tmux());
    if (reached) game.tmux().press({"e"});
    return reached;
}

::testing::AssertionResult breakAndAnswer(const GameInTmux& game) {
    auto reached = breakInTheName(game.tmux());
    if (reached) {
        waitOutTheReportDelay();
        game.tmux().press({"x"});
    }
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
// program restores the terminal, then dies by that signal all the same.
Ending diesBy(const char* name, int signal) { return {name, signalAtHome(signal), 5, homeRow, 128 + signal}; }

class EndToEndTerminalRestored : public ::testing::TestWithParam<Ending> {};

// Every end of a run restores the terminal; a fatal signal still ends the
// program by that signal, after the terminal is restored.
TEST_P(EndToEndTerminalRestored, SettingsAndModesComeBackWithTheStatus) {
    GameInTmux game;
    ASSERT_TRUE(GetParam().bringAbout(game));
    ASSERT_TRUE(game.waitForEnd());
    EXPECT_EQ(game.exitStatus(), GetParam().status);
    EXPECT_EQ(game.settingsAfter(), game.settingsBefore());
    EXPECT_EQ(game.tmux().format("#{cursor_flag}"), "1");
    EXPECT_EQ(game.tmux().format("#{wrap_flag}"), "1") << "the line wrap the game turns off";
    EXPECT_EQ(game.tmux().capture().row(GetParam().row), GetParam().text);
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

// A stop sent by kill restores the terminal's settings while the game is
// stopped; a continue takes raw mode again and draws the whole screen anew.
TEST(EndToEndStop, TerminalBackWhileStoppedAndTheScreenRedrawnOnContinue) {
    GameInTmux game;
    const Tmux& tmux = game.tmux();
    ASSERT_TRUE(playToHome(tmux));
    const std::string& tty = tmux.terminal();
    const pid_t pid = game.pid();
    const std::string raw = runProgram({"stty", "-g", "-F", tty}).output;
    ASSERT_EQ(kill(pid, SIGTSTP), 0);
    ASSERT_TRUE(game.waitForStop());
    EXPECT_EQ(runProgram({"stty", "-g", "-F", tty}).output, game.settingsBefore());
    ASSERT_TRUE(tmux.catchUp());
    EXPECT_EQ(tmux.format("#{cursor_flag}"), "1");

    std::ofstream(tty) << "\x1b[H\x1b[2Jwritten over" << std::flush;
    ASSERT_TRUE(tmux.waitForRow(1, "written over"));
    ASSERT_EQ(kill(pid, SIGCONT), 0);
    ASSERT_TRUE(tmux.waitForRow(5, homeRow));
    ASSERT_TRUE(tmux.catchUp());
    EXPECT_EQ(tmux.capture().row(1), "");
    EXPECT_EQ(runProgram({"stty", "-g", "-F", tty}).output, raw);
    EXPECT_EQ(tmux.format("#{cursor_flag}"), "0");
    tmux.press({"2"});
    EXPECT_TRUE(tmux.waitForRow(6, prankCallsGameOverRow)) << "keys work again";
}

}  // namespace
}  // namespace zuba::e2e
