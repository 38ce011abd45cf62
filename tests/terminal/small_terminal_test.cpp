// The real game started in a terminal one row short of its 80 by 25, as
// most terminals open: tmux ignores the request to grow, so the notice
// stands in for the game; Ctrl-C leaves it, and a larger window shows the
// game with the keys typed meanwhile.

#include <gtest/gtest.h>

#include "tests/support/game_in_tmux.hpp"

namespace zuba::e2e {
namespace {

constexpr int rowsOneShort = 24;

::testing::AssertionResult showsTheNotice(const Tmux& tmux) {
    auto shown = tmux.waitForRow(1, "The game needs a terminal of at least 80 columns and 25 rows.");
    if (!shown) return shown;
    const Capture notice = tmux.capture();
    if (notice.row(2) != "This one has 80 columns and 24 rows: it needs one row more." ||
        notice.row(3) != "Ctrl-C ends the game.")
        return ::testing::AssertionFailure() << "the notice reads:" << notice;
    return ::testing::AssertionSuccess();
}

TEST(SmallTerminal, CtrlCLeavesTheNoticeWithStatusZeroAndTheTerminalRestored) {
    const GameInTmux game(Start::AtOnce, Colours::AsTmuxHasThem, Wiring::Terminal, {}, rowsOneShort);
    ASSERT_TRUE(showsTheNotice(game.tmux()));
    game.tmux().press({"x", "1", "C-c"});
    ASSERT_TRUE(game.waitForEnd());
    EXPECT_EQ(game.exitStatus(), 0);
    EXPECT_EQ(game.settingsAfter(), game.settingsBefore());
    EXPECT_EQ(game.tmux().format("#{cursor_flag}"), "1") << "the cursor shows again";
    EXPECT_EQ(game.tmux().format("#{wrap_flag}"), "1") << "the line wrap the game turns off";
    EXPECT_EQ(game.tmux().format("#{cursor_y},#{cursor_x}"), "3,0") << "below the notice";
    EXPECT_EQ(game.tmux().capture().row(1), "The game needs a terminal of at least 80 columns and 25 rows.");
}

// The key pressed while only the notice showed waited: with the window one
// row taller the title shows, and that key takes it on to the name entry.
TEST(SmallTerminal, AWindowLargeEnoughShowsTheGameAndTheKeysTypedMeanwhile) {
    const GameInTmux game(Start::AtOnce, Colours::AsTmuxHasThem, Wiring::Terminal, {}, rowsOneShort);
    ASSERT_TRUE(showsTheNotice(game.tmux()));
    game.tmux().press({"x"});
    game.tmux().resize(80, 25);
    ASSERT_TRUE(game.tmux().waitForRow(3, "   your name :"));
    EXPECT_EQ(game.tmux().capture().row(1), "") << "the notice has gone";
}

}  // namespace
}  // namespace zuba::e2e
