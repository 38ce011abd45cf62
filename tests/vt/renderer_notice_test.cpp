#include <gtest/gtest.h>

#include <string>

#include "frontend/small_screen_notice.hpp"
#include "tests/support/vt_replay.hpp"
#include "vt/renderer.hpp"

namespace zuba {
namespace {

// However narrow or short the terminal, the notice stays inside it: its
// rows broken at blanks to the terminal's width, and the rows it lacks left out.
TEST(Renderer, TheSmallTerminalsNoticeStaysWithinTheTerminal) {
    for (const TerminalSize size :
         {TerminalSize{24, 80}, TerminalSize{20, 39}, TerminalSize{12, 20}, TerminalSize{3, 60}, TerminalSize{2, 8}}) {
        SCOPED_TRACE(std::to_string(size.columns) + " by " + std::to_string(size.rows));
        std::string notice;
        appendSmallScreenNotice(size, "terminal", notice);
        Renderer renderer;
        renderer.modes().noteSize(size);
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
