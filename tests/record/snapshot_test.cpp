#include "record/snapshot.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>
#include <string_view>

namespace zuba {
namespace {

using Shape = CursorLook::Shape;

std::string emptyRows(int count) { return std::string(static_cast<std::size_t>(count), '\n'); }

// Writes `text` at the place in the colour, leaving the current colour at 7.
void write(Screen& screen, int row, int column, std::uint8_t colour, std::string_view text) {
    screen.moveCursor(row, column);
    screen.setColour(colour);
    for (const char c : text) screen.writeCharacter(static_cast<std::uint8_t>(c));
    screen.setColour(7);
}

struct SnapshotCase {
    const char* name;
    void (*draw)(Screen&);
    CursorLook cursor;
    std::string expectedRows;  // the record without the form feed line that ends it
};

void PrintTo(const SnapshotCase& c, std::ostream* out) { *out << c.name; }

class SnapshotWriter : public ::testing::TestWithParam<SnapshotCase> {};

TEST_P(SnapshotWriter, ShowsTextColourAndCursor) {
    Screen screen;
    GetParam().draw(screen);
    std::string out = "earlier\n";
    appendSnapshot(screen, GetParam().cursor, out);
    EXPECT_EQ(out, "earlier\n" + GetParam().expectedRows + "\f\n");
}

// The marks taken out of a record as the manual's sed filter takes them:
// a doubled brace is one brace, and no mark stands inside one.
std::string withoutMarks(const std::string& record) {
    static const std::regex mark("[{]([{])|[{]([0-9]+|_|#)[}]");
    return std::regex_replace(record, mark, "$1");
}

TEST_P(SnapshotWriter, WithoutMarksIsTheRecordWithItsMarksTakenOut) {
    Screen screen;
    GetParam().draw(screen);
    std::string plain;
    appendSnapshot(screen, GetParam().cursor, plain, Marks::LeftOut);
    EXPECT_EQ(plain, withoutMarks(GetParam().expectedRows + "\f\n"));
}

const CursorLook hidden{};

INSTANTIATE_TEST_SUITE_P(
    Cases, SnapshotWriter,
    ::testing::Values(
        SnapshotCase{"an_empty_screen_is_its_end_alone", [](Screen&) {}, hidden, ""},
        SnapshotCase{"the_start_colour_needs_no_mark", [](Screen& s) { write(s, 1, 1, 7, "grey"); }, hidden, "grey\n"},
        SnapshotCase{"a_colour_change_mid_row_is_marked_where_it_happens",
                     [](Screen& s) {
                         write(s, 1, 3, 14, "yel");
                         write(s, 1, 6, 4, "red");
                     },
                     hidden, "  {14}yel{4}red\n"},
        SnapshotCase{"a_colour_holds_over_the_rows_below_and_black_is_a_colour_too",
                     [](Screen& s) {
                         write(s, 1, 1, 12, "one");
                         write(s, 2, 1, 12, "two");
                         write(s, 3, 1, 0, "dark");
                     },
                     hidden, "{12}one\ntwo\n{0}dark\n"},
        SnapshotCase{"blinking_is_the_colour_plus_sixteen",
                     [](Screen& s) {
                         write(s, 1, 1, 18, "blinks");
                         write(s, 2, 1, 2, "steady");
                         write(s, 3, 1, 31, "white");
                     },
                     hidden, "{18}blinks\n{2}steady\n{31}white\n"},
        SnapshotCase{"blanks_show_no_colour",
                     [](Screen& s) {
                         write(s, 1, 1, 7, "a");
                         write(s, 1, 2, 14, "  ");
                         // code 0 and the no-break space show blank too
                         write(s, 1, 4, 12, std::string_view("\x00\xff", 2));
                         write(s, 1, 6, 7, "b");
                     },
                     hidden, "a   \u00a0b\n"},
        SnapshotCase{"a_brace_on_the_screen_is_doubled_and_the_other_marks_stay_plain",
                     [](Screen& s) { write(s, 1, 1, 7, "{7}|}\\["); }, hidden, "{{7}|}\\[\n"},
        SnapshotCase{"a_brace_still_takes_its_colour_mark", [](Screen& s) { write(s, 1, 1, 9, "{"); }, hidden,
                     "{9}{{\n"},
        SnapshotCase{"glyphs_beyond_ascii_are_utf8", [](Screen& s) { write(s, 1, 1, 7, "\x84\x94\x8e\x99\x01"); },
                     hidden, "\u00e4\u00f6\u00c4\u00d6\u263a\n"},
        SnapshotCase{"trailing_blanks_and_the_empty_rows_below_are_left_out",
                     [](Screen& s) {
                         write(s, 2, 1, 7, "x");
                         write(s, 2, 2, 14, "   ");
                         write(s, 4, 80, 7, "z");
                         write(s, 5, 1, 7, "    ");
                     },
                     hidden, "\nx\n\n" + std::string(79, ' ') + "z\n"},
        SnapshotCase{"an_underline_cursor_stands_before_its_column", [](Screen& s) { write(s, 1, 1, 2, "? "); },
                     CursorLook{Shape::Underline, 1, 3}, "{2}? {_}\n"},
        SnapshotCase{"a_block_cursor_on_a_coloured_character_comes_first", [](Screen& s) { write(s, 1, 1, 14, "ab"); },
                     CursorLook{Shape::Block, 1, 2}, "{14}a{#}b\n"},
        SnapshotCase{"a_cursor_past_the_edge_shows_in_the_last_column", [](Screen& s) { write(s, 1, 80, 7, "e"); },
                     CursorLook{Shape::Underline, 1, 81}, std::string(79, ' ') + "{_}e\n"},
        SnapshotCase{"a_cursor_below_the_text_keeps_its_row", [](Screen& s) { write(s, 1, 1, 7, "top"); },
                     CursorLook{Shape::Underline, 3, 1}, "top\n\n{_}\n"},
        SnapshotCase{"a_cursor_past_the_text_keeps_the_blanks_before_it", [](Screen& s) { write(s, 2, 1, 7, "ab"); },
                     CursorLook{Shape::Underline, 2, 6}, "\nab   {_}\n"},
        SnapshotCase{"a_hidden_cursor_is_not_recorded", [](Screen& s) { write(s, 1, 1, 7, "top"); },
                     CursorLook{Shape::Hidden, 3, 1}, "top\n"},
        SnapshotCase{"row_twenty_five_is_a_row_like_the_others",
                     [](Screen& s) {
                         s.setColour(14);
                         s.clear();
                         s.printLine("  yellow");
                         s.moveCursor(25, 1);
                         s.writeCharacter('!');
                     },
                     hidden, "  {14}yellow\n" + emptyRows(23) + "!\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SnapshotWriter, FollowsTheRecordBefore) {
    Screen screen;
    write(screen, 1, 1, 14, "first");
    std::string out;
    appendSnapshot(screen, hidden, out);
    appendSnapshot(screen, hidden, out);
    const std::string one = "{14}first\n\f\n";
    EXPECT_EQ(out, one + one) << "the second screen begins in colour 7 again";
}

}  // namespace
}  // namespace zuba
