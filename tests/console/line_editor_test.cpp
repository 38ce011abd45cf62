/*
 * Feeds scripted keystrokes to a LineEditor and checks both what it holds (text, position, mode)
 * and what the Screen shows. Key sequences are built as vectors joined with +, and a small fixture
 * feeds them one key at a time while it gathers beeps and the latest outcome. A parameterized
 * table covers edits that fit on the first row. Separate tests cover ending the line, the length
 * limit, blanking, wrapping, scrolling and the label line. The PrintTo overloads are found by
 * GoogleTest through argument-dependent lookup, so each must stay in the namespace of the type it
 * prints.
 */
#include "console/line_editor.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/keys.hpp"
#include "tests/support/screen_text.hpp"

namespace zuba {

// Failed comparisons name the mode, the outcome and the keys instead of showing raw bytes.
void PrintTo(LineEditor::Mode mode, std::ostream* out) {
    *out << (mode == LineEditor::Mode::Insert ? "Insert" : "Overwrite");
}

// There is no default label, so a value outside the three enumerators falls out of the switch and
// is printed as its number.
void PrintTo(LineEditor::Outcome outcome, std::ostream* out) {
    switch (outcome) {
        case LineEditor::Outcome::Editing: *out << "Editing"; return;
        case LineEditor::Outcome::Done: *out << "Done"; return;
        case LineEditor::Outcome::Break: *out << "Break"; return;
    }
    *out << "Outcome " << static_cast<int>(outcome);
}

void PrintTo(Key key, std::ostream* out) {
    switch (key.kind) {
        case Key::Kind::Character:
            // Both bounds are exclusive: a blank prints as "char 32", since a bare one would
            // vanish among the separators of a key list, and Ctrl-K prints as "char 11".
            if (key.code > 0x20 && key.code < 0x7f)
                *out << static_cast<char>(key.code);
            else
                *out << "char " << static_cast<int>(key.code);
            return;
        case Key::Kind::Extended: *out << "scan " << static_cast<int>(key.code); return;
        case Key::Kind::Break: *out << "Ctrl-Break"; return;
        case Key::Kind::Foreign: *out << "foreign"; return;
    }
}

namespace {

using testing::ch;
using testing::ext;

// Takes capital letters only, because the code is the distance from 'A' plus one: 'H' gives 8 and
// 'U' gives 21.
Key ctrl(char letter) { return Key::character(static_cast<std::uint8_t>(letter - 'A' + 1)); }

std::vector<Key> typed(std::string_view text) {
    std::vector<Key> keys;
    for (char c : text) keys.push_back(ch(c));
    return keys;
}

// The left operand is taken by value and extended, so sequences chain from left to right in the
// order the keys are pressed.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Editing {
    Screen screen;
    LineEditor editor;
    int beeps = 0;
    LineEditor::Outcome last = LineEditor::Outcome::Editing;

    // The cursor has to be placed before start(), since the echo begins where the cursor stands at
    // that moment.
    explicit Editing(int row = 1, int column = 1) {
        screen.moveCursor(row, column);
        editor.start(screen);
    }
    // Does not stop at Done or Break. Beeps add up over successive calls, while the outcome is
    // that of the latest key, so a key whose outcome matters must come last.
    void feed(const std::vector<Key>& keys) {
        for (Key key : keys) {
            const LineEditor::Step step = editor.feed(key, screen);
            beeps += step.beep ? 1 : 0;
            last = step.outcome;
        }
    }
    std::string shown(int row) const { return testing::rowText(screen, row); }
};

// A case that leaves out the last two fields still checks them: it expects Overwrite mode and no
// beep.
struct EditCase {
    const char* name;
    std::vector<Key> keys;
    std::string text;
    std::size_t position;
    LineEditor::Mode mode = LineEditor::Mode::Overwrite;
    int beeps = 0;
};

void PrintTo(const EditCase& c, std::ostream* out) {
    *out << c.name << ":";
    for (Key key : c.keys) {
        *out << ' ';
        // The EditCase overload hides the outer ones from ordinary lookup here, so the Key
        // overload is reached through its argument's namespace.
        PrintTo(key, out);
    }
}

// The leading :: is needed because plain testing means the nested zuba::testing with the key and
// screen helpers.
class EditingKeys : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditingKeys, GiveTheLineAndPosition) {
    const EditCase& c = GetParam();
    Editing e;
    e.feed(c.keys);
    EXPECT_EQ(e.editor.text(), c.text);
    EXPECT_EQ(e.editor.position(), c.position);
    EXPECT_EQ(e.editor.mode(), c.mode);
    EXPECT_EQ(e.beeps, c.beeps);
    // The row is compared without its trailing blanks, so the expected echo drops them too: the
    // text "ab " must show as "ab", and a line of eight blanks as an empty row.
    std::string echo(c.text);
    while (!echo.empty() && echo.back() == ' ') echo.pop_back();
    EXPECT_EQ(e.shown(1), echo) << "the echo shows the line";
}

const Key home = ext(scan::home);
const Key end = ext(scan::end);
const Key left = ext(scan::left);
const Key right = ext(scan::right);
const Key insert = ext(scan::insert);

// Positions count from 0, and the end of the line is its length. A tab after "abc" adds five
// blanks to reach 8, so the "d" after it leaves position 9. In "p\x84iv" the byte 0x84 separates
// words, so word-left from the end stops at the "i", position 2. Word-right in "one, two" passes
// both comma and blank to reach 5. The last case sends seven keys after the "a" and expects one
// beep for each, with the line unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, EditingKeys,
    ::testing::Values(
        EditCase{"characters_append", typed("abc"), "abc", 3},
        EditCase{"overwrite_replaces", typed("abc") + std::vector{home} + typed("X"), "Xbc", 1},
        EditCase{"insert_inserts", typed("abc") + std::vector{home, insert} + typed("X"), "Xabc", 1,
                 LineEditor::Mode::Insert},
        EditCase{"ctrl_r_is_insert", typed("ab") + std::vector{ctrl('K'), ctrl('R')} + typed("X"), "Xab", 1,
                 LineEditor::Mode::Insert},
        EditCase{"left_returns_to_overwrite", typed("ab") + std::vector{insert, left} + typed("X"), "aX", 2},
        EditCase{"backspace_deletes_before", typed("abc") + std::vector{ctrl('H')}, "ab", 2},
        EditCase{"backspace_at_start_deletes_under", typed("abc") + std::vector{home, ctrl('H')}, "bc", 0},
        EditCase{"backspace_keeps_insert_mode", typed("ab") + std::vector{insert, ctrl('H')}, "a", 1,
                 LineEditor::Mode::Insert},
        EditCase{"delete_deletes_under", typed("abc") + std::vector{home, ext(scan::del)}, "bc", 0},
        EditCase{"delete_at_end_does_nothing", typed("abc") + std::vector{ext(scan::del)}, "abc", 3},
        EditCase{"left_stops_at_start", typed("a") + std::vector{left, left}, "a", 0},
        EditCase{"ctrl_bracket_is_left", typed("ab") + std::vector{Key::character(29)}, "ab", 1},
        EditCase{"right_at_end_adds_a_blank", typed("ab") + std::vector{right}, "ab ", 3},
        EditCase{"ctrl_backslash_is_right", typed("ab") + std::vector{home, Key::character(28)}, "ab", 1},
        EditCase{"home_and_end", typed("abc") + std::vector{home, end}, "abc", 3},
        EditCase{"ctrl_k_and_ctrl_n", typed("abc") + std::vector{ctrl('K'), ctrl('N'), ctrl('K')}, "abc", 0},
        EditCase{"ctrl_end_cuts_the_rest", typed("abcdef") + std::vector{home, right, right, ext(scan::ctrlEnd)}, "ab",
                 2},
        EditCase{"ctrl_e_is_ctrl_end", typed("abcdef") + std::vector{home, ctrl('E')}, "", 0},
        EditCase{"esc_deletes_the_line", typed("abc") + std::vector{Key::character(27)}, "", 0},
        EditCase{"ctrl_u_is_esc", typed("abc") + std::vector{insert, ctrl('U')}, "", 0},
        EditCase{"tab_to_the_next_eighth", typed("abc") + std::vector{ctrl('I')} + typed("d"), "abc     d", 9},
        EditCase{"tab_at_a_multiple_of_eight_gives_eight", std::vector{ctrl('I')}, "        ", 8},
        EditCase{"word_left_goes_to_the_word_start", typed("one two") + std::vector{ext(scan::ctrlLeft)}, "one two", 4},
        EditCase{"word_left_skips_blanks_first", typed("one two  ") + std::vector{ctrl('B'), ctrl('B')}, "one two  ",
                 0},
        EditCase{"letters_beyond_ascii_stand_between_words", typed("p\x84iv") + std::vector{ext(scan::ctrlLeft)},
                 "p\x84iv", 2},
        EditCase{"word_right_goes_to_the_next_word", typed("one, two") + std::vector{home, ext(scan::ctrlRight)},
                 "one, two", 5},
        EditCase{"word_right_at_the_last_word_goes_to_the_end",
                 typed("one two") + std::vector{home, ctrl('F'), ctrl('F')}, "one two", 7},
        EditCase{"ctrl_keys_that_type_their_glyph", std::vector{ctrl('A'), ctrl('D'), ctrl('Z')}, "\x01\x04\x1a", 3},
        EditCase{"ctrl_j_is_ignored", typed("a") + std::vector{insert, ctrl('J')}, "a", 1},
        EditCase{"function_keys_are_ignored", typed("a") + std::vector{ext(scan::f1), ext(scan::f12)}, "a", 1},
        EditCase{"other_keys_beep",
                 typed("a") + std::vector{ext(scan::up), ext(scan::pageDown), ctrl('G'), ctrl('L'), ext(scan::ctrlHome),
                                          ext(30), Key::foreign()},
                 "a", 1, LineEditor::Mode::Overwrite, 7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineEditor, EnterEndsTheLineAndGivesOverwriteModeBack) {
    Editing e;
    // Enter is pressed with the cursor at the start, so the expected "ab" shows that it keeps the
    // whole line and not just the part before the cursor.
    e.feed(typed("ab") + std::vector{insert, home, ch('\r')});
    EXPECT_EQ(e.last, LineEditor::Outcome::Done);
    EXPECT_EQ(e.editor.text(), "ab");
    EXPECT_EQ(e.editor.mode(), LineEditor::Mode::Overwrite);
}

TEST(LineEditor, CtrlCAndCtrlBreakBreak) {
    for (Key key : {ctrl('C'), Key::ctrlBreak()}) {
        SCOPED_TRACE(::testing::PrintToString(key));
        // A new editor for each key keeps the first key's Break from standing in for the second's.
        Editing e;
        e.feed(typed("ab") + std::vector{key});
        EXPECT_EQ(e.last, LineEditor::Outcome::Break);
    }
}

TEST(LineEditor, TheTwoHundredFiftySixthCharacterIsRefused) {
    Editing e;
    e.feed(typed(std::string(255, 'x')));
    EXPECT_EQ(e.beeps, 0);
    e.feed(typed("y"));
    EXPECT_EQ(e.beeps, 1);
    EXPECT_EQ(e.editor.text().size(), 255u);
    // A full line refuses an insertion at the start as well; the count is cumulative, so 2 means
    // one further beep.
    e.feed(std::vector{home, insert} + typed("y"));
    EXPECT_EQ(e.beeps, 2);
    e.feed(std::vector{insert} + typed("y"));  // overwriting does not lengthen the line
    EXPECT_EQ(e.beeps, 2);
    EXPECT_EQ(e.editor.text().front(), 'y');
}

TEST(LineEditor, ShorterLineBlanksTheCellsItLeft) {
    Editing e(3, 10);
    // The six letters fill columns 10 to 15 and the two deletions leave "cdef" in 10 to 13.
    // Columns 14 and 15 must be blanked, or the row would end in "cdefef".
    e.feed(typed("abcdef") + std::vector{home, ext(scan::del), ext(scan::del)});
    EXPECT_EQ(e.shown(3), std::string(9, ' ') + "cdef");
    e.feed(std::vector{Key::character(27)});
    EXPECT_EQ(e.shown(3), "");
}

TEST(LineEditor, EchoWrapsToTheNextRowAndScrollsFromRowTwentyFour) {
    // Columns 75 to 80 take "abcdef", and "gh" needs a row below 24. The screen scrolls by one,
    // which lifts the first part to row 23.
    Editing e(24, 75);
    e.feed(typed("abcdefgh"));
    EXPECT_EQ(e.shown(23), std::string(74, ' ') + "abcdef");
    EXPECT_EQ(e.shown(24), "gh");
    EXPECT_EQ(e.screen.cursorRow(), 24);
    EXPECT_EQ(e.screen.cursorColumn(), 3);
    // Home must follow the scroll: the line began on row 24, but its first character now stands on
    // row 23.
    e.feed(std::vector{home});
    EXPECT_EQ(e.screen.cursorRow(), 23);
    EXPECT_EQ(e.screen.cursorColumn(), 75);
}

TEST(LineEditor, CursorAfterAFullRowStandsInColumnEightyOne) {
    // Ten digits fill columns 71 to 80 exactly. The cursor then waits in column 81 of row 5, and
    // the next row is entered only when another character arrives.
    Editing e(5, 71);
    e.feed(typed("0123456789"));
    EXPECT_EQ(e.screen.cursorRow(), 5);
    EXPECT_EQ(e.screen.cursorColumn(), 81);
    e.feed(typed("x"));
    EXPECT_EQ(e.shown(6), "x");
    // Position 10 now has the "x" under it, so the cursor stands on that cell in row 6 and not in
    // column 81 of row 5.
    e.feed(std::vector{left});
    EXPECT_EQ(e.screen.cursorRow(), 6);
    EXPECT_EQ(e.screen.cursorColumn(), 1);
}

TEST(LineEditor, CtrlTSwitchesTheLabelLine) {
    Editing e;
    e.feed(std::vector{ctrl('T')});
    EXPECT_TRUE(e.screen.labelLineOn());
    e.feed(std::vector{ctrl('T')});
    EXPECT_FALSE(e.screen.labelLineOn());
    // No beep in either direction shows that Ctrl-T counts as a handled key, unlike the refused
    // ones in the table.
    EXPECT_EQ(e.beeps, 0);
}

}  // namespace
}  // namespace zuba
