// Input and output of more than a pipe holds, at the same time: the helper
// that runs a program must feed it while it drains it, or each side waits on
// the other for good.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "tests/support/tmux.hpp"

namespace zuba::e2e {
namespace {

constexpr const char* gameBinary = ZUBA_BINARY;

// Sixteen times what a pipe holds by default.
constexpr std::size_t megabyte = std::size_t{1} << 20;

std::size_t occurrences(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

TEST(RunProgram, AMegabyteGoesInWhileItComesOut) {
    std::string input;
    for (int line = 0; input.size() < megabyte; ++line) input += std::to_string(line) + '\n';
    const Finished run = runProgram({"cat"}, input);
    EXPECT_EQ(run.exitStatus, 0) << "cat was killed: its input and its output waited on each other";
    EXPECT_TRUE(run.output == input) << run.output.size() << " of " << input.size() << " bytes came back";
}

// A quarter of a megabyte of keys, four times what a pipe holds, game over
// after game over with the continue prompt refusing a couple of hundred keys
// each time, and a record of more than half a megabyte. (Every key costs the
// game a snapshot to compare, so more keys would only slow the sanitizer build.)
TEST(EndToEndQuarterMegabyteOfKeys, EveryGameOverIsRecordedAndTheRunEndsWithTheFarewell) {
    const std::string refused(200, 'K');
    std::string keys = "x\r\r\r";
    int gameOvers = 0;
    for (; keys.size() < megabyte / 4; ++gameOvers) keys += "2x" + refused + "k\r\r\r";
    keys += "2xe";
    ++gameOvers;
    const Finished run = runProgram({gameBinary}, keys, environ, 60s);
    ASSERT_EQ(run.exitStatus, 0) << "the game was killed after " << run.output.size() << " bytes of its record";
    EXPECT_EQ(occurrences(run.output, "\n\n\n\n   {14}Haluatko jatkaa (K/E)\n\f\n"),
              static_cast<std::size_t>(gameOvers))
        << "one continue prompt for each game over, never drawn again for a refused key";
    EXPECT_TRUE(run.output.ends_with("\n\n\n\n\n       {14}SOLOOOOOONGGG\n\f\n"));
    EXPECT_GT(run.output.size(), megabyte / 2);
}

}  // namespace
}  // namespace zuba::e2e
