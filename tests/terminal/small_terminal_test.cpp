// The real game started in a terminal one row short of its 80 by 25, as
// most terminals open: tmux ignores the request to grow, so the notice
// stands in for the game; Ctrl-C leaves it, and a larger window shows the
// game with the keys typed meanwhile.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tests/support/tmux.hpp"

namespace zuba::e2e {
namespace {

constexpr const char* gameBinary = ZUBA_BINARY;

// The shell around the game keeps the terminal's settings from before and
// after the run and the game's exit status, the status last and by a
// rename, and stays on, reading the keys that come after, so that the pane
// keeps what the game left.
constexpr const char* recordingShell = R"(cd "$2" || exit 1
stty -g > before
"$1"
status=$?
stty -g > after
echo "$status" > status.part && mv status.part status
exec cat > /dev/null)";

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SmallGame {
public:
    SmallGame() : records_(makeRecords()), tmux_({"sh", "-c", recordingShell, "sh", gameBinary, records_}, 80, 24) {}
    ~SmallGame() {
        std::error_code ignored;
        std::filesystem::remove_all(records_, ignored);
    }
    SmallGame(const SmallGame&) = delete;
    SmallGame& operator=(const SmallGame&) = delete;

    const Tmux& tmux() const { return tmux_; }
    ::testing::AssertionResult waitForEnd() const {
        return tmux_.waitUntil("the game to end", [this] { return std::filesystem::exists(records_ + "/status"); });
    }
    std::string status() const { return readFile(records_ + "/status"); }
    std::string settingsBefore() const { return readFile(records_ + "/before"); }
    std::string settingsAfter() const { return readFile(records_ + "/after"); }

private:
    static std::string makeRecords() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zuba-small-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        return pattern;
    }

    std::string records_;
    Tmux tmux_;
};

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
    const SmallGame game;
    ASSERT_TRUE(showsTheNotice(game.tmux()));
    game.tmux().press({"x", "1", "C-c"});
    ASSERT_TRUE(game.waitForEnd());
    EXPECT_EQ(game.status(), "0\n");
    EXPECT_EQ(game.settingsAfter(), game.settingsBefore());
    EXPECT_EQ(game.tmux().format("#{cursor_flag}"), "1") << "the cursor shows again";
    EXPECT_EQ(game.tmux().format("#{wrap_flag}"), "1") << "the line wrap the game turns off";
    EXPECT_EQ(game.tmux().format("#{cursor_y},#{cursor_x}"), "3,0") << "below the notice";
    EXPECT_EQ(game.tmux().capture().row(1), "The game needs a terminal of at least 80 columns and 25 rows.");
}

// The key pressed while only the notice showed waited: with the window one
// row taller the title shows, and that key takes it on to the name entry.
TEST(SmallTerminal, AWindowLargeEnoughShowsTheGameAndTheKeysTypedMeanwhile) {
    const SmallGame game;
    ASSERT_TRUE(showsTheNotice(game.tmux()));
    game.tmux().press({"x"});
    game.tmux().resize(80, 25);
    ASSERT_TRUE(game.tmux().waitForRow(3, "   your name :"));
    EXPECT_EQ(game.tmux().capture().row(1), "") << "the notice has gone";
}

}  // namespace
}  // namespace zuba::e2e
