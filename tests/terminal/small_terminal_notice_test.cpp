#include "terminal/small_terminal_notice.hpp"

#include <gtest/gtest.h>

#include <string>

#include "terminal/renderer.hpp"
#include "tests/support/vt_replay.hpp"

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
TEST(SmallTerminalNotice, SaysWhatTheTerminalHasAndLacks) {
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
        appendSmallTerminalNotice(c.size, notice);
        EXPECT_EQ(notice, std::string(needs) + std::string(c.has) + std::string(leave));
    }
}

// However narrow or short the terminal, the notice stays inside it: its
// rows broken at blanks to the terminal's width, and the rows it lacks left out.
TEST(SmallTerminalNotice, StaysWithinTheTerminal) {
    for (const TerminalSize size :
         {TerminalSize{24, 80}, TerminalSize{20, 39}, TerminalSize{12, 20}, TerminalSize{3, 60}, TerminalSize{2, 8}}) {
        SCOPED_TRACE(std::to_string(size.columns) + " by " + std::to_string(size.rows));
        std::string notice;
        appendSmallTerminalNotice(size, notice);
        Renderer renderer;
        renderer.noteSize(size);
        std::string out;
        renderer.notice(notice, size, out);
        testing::VtReplay shown;
        shown.feed(out);
        EXPECT_EQ(shown.unknown, "");
        std::string words;
        for (int row = 1; row <= screenRows; ++row) {
            const std::string text = shown.text(row);
            EXPECT_LE(static_cast<int>(text.size()), size.columns) << "row " << row;
            if (row > size.rows) {
                EXPECT_EQ(text, "") << "row " << row;
            }
            if (!text.empty()) words += (words.empty() ? "" : " ") + text;
        }
        std::string flat = notice;
        for (char& c : flat)
            if (c == '\n') c = ' ';
        if (size.columns >= 20 && size.rows >= 12) {
            EXPECT_EQ(words, flat) << "all of it, in order";
        }
    }
}

}  // namespace
}  // namespace zuba
