// The real game at a terminal that cannot place the cursor (TERM dumb, as
// in an editor's shell buffer, or no TERM at all): tmux shows what a person
// there reads, the screens one after another as plain text.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/tmux.hpp"

namespace zuba::e2e {
namespace {

constexpr const char* gameBinary = ZUBA_BINARY;

struct DumbCase {
    const char* name;
    std::vector<std::string> command;  // the game, its TERM set or taken away
    friend void PrintTo(const DumbCase& c, std::ostream* out) { *out << c.name; }
};

::testing::AssertionResult showsRow(const Tmux& tmux, std::string_view text) {
    return tmux.waitUntil("a row \"" + std::string(text) + "\"", [&] {
        for (const std::string& row : tmux.capture().rows)
            if (row == text) return true;
        return false;
    });
}

class DumbTerminal : public ::testing::TestWithParam<DumbCase> {};

TEST_P(DumbTerminal, ShowsTheScreensAsPlainText) {
    const Tmux tmux(GetParam().command);
    ASSERT_TRUE(showsRow(tmux, "    This is ZUBA VERSION 1.0"));
    tmux.press({"x"});
    ASSERT_TRUE(showsRow(tmux, "   your name :"));
    tmux.type("{Matti}");
    tmux.press({"Enter"});
    ASSERT_TRUE(showsRow(tmux, "   callname  :"));
    const Capture shown = tmux.capture();
    EXPECT_EQ(shown.shown().find("{1}"), std::string::npos) << "no colour marks" << shown;
    EXPECT_EQ(shown.shown().find("{_}"), std::string::npos) << "no cursor marks" << shown;
    EXPECT_NE(shown.shown().find("   your name : {Matti}\n"), std::string::npos) << "a brace as it was typed" << shown;
    EXPECT_EQ(tmux.captureEscaped().find("\x1b[3"), std::string::npos) << "no colours";
}

INSTANTIATE_TEST_SUITE_P(, DumbTerminal,
                         ::testing::Values(DumbCase{"TermDumb", {"env", "-u", "COLORTERM", "TERM=dumb", gameBinary}},
                                           DumbCase{"NoTerm", {"env", "-u", "COLORTERM", "-u", "TERM", gameBinary}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zuba::e2e
