#include "frontend/small_screen_notice.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zuba {
namespace {

constexpr std::string_view needs = "The game needs a terminal of at least 80 columns and 25 rows.\n";
constexpr std::string_view leave = "\nCtrl-C ends the game.";

struct NoticeCase {
    TerminalSize size;
    std::string_view has;  // the notice's second line
};

// The notice tells what the terminal has and what it lacks, in words a
// person counts in: "one row", "2 rows".
TEST(SmallScreenNotice, SaysWhatTheScreenHasAndLacks) {
    const NoticeCase cases[] = {
        {{24, 80}, "This one has 80 columns and 24 rows: it needs one row more."},
        {{25, 79}, "This one has 79 columns and 25 rows: it needs one column more."},
        {{23, 80}, "This one has 80 columns and 23 rows: it needs 2 rows more."},
        {{20, 70}, "This one has 70 columns and 20 rows: it needs 10 columns and 5 rows more."},
        {{24, 79}, "This one has 79 columns and 24 rows: it needs one column and one row more."},
        {{1, 1}, "This one has 1 column and 1 row: it needs 79 columns and 24 rows more."},
        {{10, 132}, "This one has 132 columns and 10 rows: it needs 15 rows more."},
    };
    for (const NoticeCase& c : cases) {
        std::string notice;
        appendSmallScreenNotice(c.size, "terminal", notice);
        EXPECT_EQ(notice, std::string(needs) + std::string(c.has) + std::string(leave));
    }
}

// The same notice names the screen it stands on.
TEST(SmallScreenNotice, NamesTheScreen) {
    std::string notice;
    appendSmallScreenNotice({24, 80}, "console", notice);
    EXPECT_EQ(notice,
              "The game needs a console of at least 80 columns and 25 rows.\n"
              "This one has 80 columns and 24 rows: it needs one row more.\nCtrl-C ends the game.");
}

}  // namespace
}  // namespace zuba
