// The whole program on the standard descriptors it is given: keys from a
// pipe or a file, the screen a pipe that may close, some of them closed
// from the start.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/game_in_tmux.hpp"

namespace zuba::e2e {
namespace {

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

}  // namespace
}  // namespace zuba::e2e
