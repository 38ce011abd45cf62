#include "console/screen.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>

#include "tests/support/screen_text.hpp"

namespace zuba {
namespace {

using testing::rowText;

struct Place {
    int row;
    int column;
};

void expectCursor(const Screen& screen, Place place) {
    EXPECT_EQ(screen.cursorRow(), place.row);
    EXPECT_EQ(screen.cursorColumn(), place.column);
}

TEST(Screen, ClearingKeepsTheColourAndBlanksEveryRowInIt) {
    Screen screen;
    screen.printLine("text");
    screen.moveCursor(25, 1);
    screen.writeCharacter('x');
    screen.setColour(14);
    screen.clear();
    for (int r = 1; r <= screenRows; ++r) {
        EXPECT_EQ(rowText(screen, r), "") << "row " << r;
        EXPECT_EQ(screen.at(r, 80).colour, 14);
    }
    expectCursor(screen, {1, 1});
    screen.printLine("yellow");
    EXPECT_EQ(screen.at(1, 1), (Cell{'y', 14}));
}

TEST(Screen, ColourChangeLeavesWhatIsOnTheScreen) {
    Screen screen;
    screen.printLine("grey");
    screen.setColour(18);
    screen.printLine("blinking green");
    EXPECT_EQ(screen.at(1, 1).colour, 7);
    EXPECT_EQ(screen.at(2, 1).colour, 18);
}

struct PrintCase {
    const char* name;
    Place from;
    std::string text;
    Place cursorAfter;
    int textRow;  // where the text's first character lands
    int textColumn;

    friend void PrintTo(const PrintCase& c, std::ostream* out) {
        *out << c.name << ": " << c.text.size() << " characters from row " << c.from.row << ", column "
             << c.from.column;
    }
};

// The characters from a cell on, row after row, as printed text runs on.
std::string textFrom(const Screen& screen, int row, int column, std::size_t count) {
    std::string text;
    for (; text.size() < count && row <= screenRows; ++row, column = 1)
        for (; column <= screenColumns && text.size() < count; ++column)
            text += static_cast<char>(screen.at(row, column).character);
    return text;
}

// Digits over and over, so that a character out of place shows.
std::string digits(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += static_cast<char>('0' + i % 10);
    return text;
}

class PrintLine : public ::testing::TestWithParam<PrintCase> {};

TEST_P(PrintLine, LandsAndEndsItsLine) {
    const PrintCase& c = GetParam();
    Screen screen;
    screen.moveCursor(c.from.row, c.from.column);
    screen.printLine(c.text);
    expectCursor(screen, c.cursorAfter);
    EXPECT_EQ(textFrom(screen, c.textRow, c.textColumn, c.text.size()), c.text);
    if (c.textColumn > 1) {
        EXPECT_EQ(screen.at(c.textRow, c.textColumn - 1).character, ' ') << "nothing before the text";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrintLine,
    ::testing::Values(PrintCase{"empty_text_only_ends_the_line", {5, 1}, "", {6, 1}, 5, 1},
                      PrintCase{"exactly_80_fills_its_row", {3, 1}, digits(80), {4, 1}, 3, 1},
                      PrintCase{"81_puts_its_last_on_the_next_row", {3, 1}, digits(81), {5, 1}, 3, 1},
                      PrintCase{"fits_after_the_cursor", {3, 70}, digits(11), {4, 1}, 3, 70},
                      PrintCase{"too_long_for_the_rest_starts_a_new_row", {3, 71}, digits(11), {5, 1}, 4, 1},
                      PrintCase{"from_column_81_ends_the_line_first", {3, 81}, "a", {5, 1}, 4, 1},
                      PrintCase{"on_row_24_scrolls", {24, 1}, "last", {24, 1}, 23, 1},
                      PrintCase{"on_row_25_scrolls_the_window", {25, 1}, "x", {24, 1}, 25, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Screen, ScrollingMovesRowsOneToTwentyFourOnlyAndBlanksRowTwentyFourInTheColour) {
    Screen screen;
    screen.printLine("first row");
    screen.moveCursor(25, 1);
    screen.writeCharacter('Z');
    screen.moveCursor(23, 1);
    screen.printLine("row 23");
    screen.setColour(4);
    screen.printLine("row 24");
    EXPECT_EQ(rowText(screen, 1), "");
    EXPECT_EQ(rowText(screen, 22), "row 23");
    EXPECT_EQ(rowText(screen, 23), "row 24");
    EXPECT_EQ(rowText(screen, 24), "");
    EXPECT_EQ(screen.at(24, 1).colour, 4);
    EXPECT_EQ(rowText(screen, 25), "Z");
    expectCursor(screen, {24, 1});
}

TEST(Screen, PrintLineNeverBlanksPastItsText) {
    Screen screen;
    screen.moveCursor(9, 1);
    screen.printLine("   PS. P");
    screen.moveCursor(9, 1);
    screen.printLine("   P");
    EXPECT_EQ(rowText(screen, 9), "   PS. P");
}

TEST(Screen, LabelLineShowsTenFieldsAndComesBackWithClear) {
    Screen screen;
    screen.setColour(3);
    screen.toggleLabelLine();
    const std::string labels = "1       2       3       4       5       6       7       8       9       10";
    EXPECT_EQ(rowText(screen, 25), labels);
    EXPECT_EQ(screen.at(25, 1).colour, 3);
    EXPECT_FALSE(screen.validPlace(25, 1));
    screen.clear();
    EXPECT_EQ(rowText(screen, 25), labels);
    screen.toggleLabelLine();
    EXPECT_EQ(rowText(screen, 25), "");
    EXPECT_TRUE(screen.validPlace(25, 80));
}

TEST(Screen, ValidPlacesAndColours) {
    Screen screen;
    EXPECT_TRUE(screen.validPlace(1, 1));
    EXPECT_TRUE(screen.validPlace(24, 80));
    EXPECT_FALSE(screen.validPlace(0, 1));
    EXPECT_FALSE(screen.validPlace(1, 81));
    EXPECT_FALSE(screen.validPlace(26, 1));
    EXPECT_TRUE(Screen::validColour(0));
    EXPECT_TRUE(Screen::validColour(31));
    EXPECT_FALSE(Screen::validColour(32));
    EXPECT_FALSE(Screen::validColour(-1));
}

}  // namespace
}  // namespace zuba
