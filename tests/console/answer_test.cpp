/*
 * Checks the two functions that turn a typed line into an answer, one giving text and the other a
 * number in the range -32768 to 32767. Both are driven by tables: a loop feeds each line to the
 * reader, compares how the line was judged and then, only for a line that should be accepted, the
 * content. One further test pins down that a text answer points into the caller's line instead of
 * holding a copy. The outcome printer stands outside the unnamed namespace, in the namespace of
 * the type it prints, where GoogleTest's lookup finds it.
 */
#include "console/answer.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/printers.hpp"

namespace zuba {

// Lets a failed comparison name the outcome instead of showing a raw byte.
void PrintTo(NumberAnswer::Outcome outcome, std::ostream* out) {
    // Every case returns, so the line after the switch is reached only by a value that is none of
    // the four, which is then shown as its number.
    switch (outcome) {
        case NumberAnswer::Outcome::Good: *out << "Good"; return;
        case NumberAnswer::Outcome::Unreadable: *out << "Unreadable"; return;
        case NumberAnswer::Outcome::Overflow: *out << "Overflow"; return;
        case NumberAnswer::Outcome::TypeMismatch: *out << "TypeMismatch"; return;
    }
    *out << "Outcome " << static_cast<int>(outcome);
}

namespace {

struct TextCase {
    std::string line;
    bool readable;
    // Compared only when the line is readable; rows for refused lines leave it empty.
    std::string text;
};

TEST(ReadTextAnswer, ReadsEachLineOfTheTable) {
    // Blanks around an answer are dropped, but those inside quotes stay. A quote counts as one
    // only at the start of the answer, so Ab"c" keeps its quotes. Without a closing quote the text
    // runs to the end of the line, trailing blanks included. A comma outside quotes, or anything
    // but blanks after the closing quote, makes the line unreadable.
    const std::vector<TextCase> cases = {
        {"", true, ""},
        {"   ", true, ""},
        {"name", true, "name"},
        {"  name  ", true, "name"},
        {"AnNa", true, "AnNa"},
        {"Mr  Smith ", true, "Mr  Smith"},
        {"K\x84rme \x99", true, "K\x84rme \x99"},
        {"Anna, Bert", false, ""},
        {"Anna,", false, ""},
        {",", false, ""},
        {"\"Anna, Bert\"", true, "Anna, Bert"},
        {"  \"Anna, Bert\"  ", true, "Anna, Bert"},
        {"\"  spaced  \"", true, "  spaced  "},
        {"\"Anna, Bert  ", true, "Anna, Bert  "},
        {"\"\"", true, ""},
        {"\"", true, ""},
        {"\"Anna\" Bert", false, ""},
        {"\"Anna\",Bert", false, ""},
        {"\"Anna\"\"Bert\"", false, ""},
        {"Ab\"c\"", true, "Ab\"c\""},
    };
    for (const TextCase& c : cases) {
        // The trace lasts for one turn of the loop, so a failure names the line it came from.
        SCOPED_TRACE("line " + testing::visibleBytes(c.line));
        const TextAnswer answer = readTextAnswer(c.line);
        EXPECT_EQ(answer.readable, c.readable);
        if (c.readable) {
            EXPECT_EQ(answer.text, c.text);
        }
    }
}

TEST(ReadTextAnswer, GivesAViewIntoTheLine) {
    // The line needs a name of its own: the answer points into it and would dangle if a temporary
    // had been passed.
    const std::string line = "  \"name\"  ";
    const TextAnswer answer = readTextAnswer(line);
    ASSERT_TRUE(answer.readable);
    // Two blanks and the opening quote fill offsets 0 to 2, so the name starts at 3; its size of 4
    // leaves out the closing quote and the blanks.
    EXPECT_EQ(answer.text.data(), line.data() + 3);
    EXPECT_EQ(answer.text.size(), 4u);
}

using Outcome = NumberAnswer::Outcome;

struct NumberCase {
    std::string line;
    Outcome outcome;
    // Means something only with the outcome Good; the other rows just put 0.
    int value;
};

TEST(ReadNumberAnswer, ReadsEachLineOfTheTable) {
    // Rounding comes before the range check: 327665D-1 is 32766.5 and goes to the even 32766,
    // while 327675E-1 is 32767.5, goes to 32768 and overflows. The long fractions need exact
    // decimal digits, since a double would take 2.50000000000000000001 for a plain half. With % or
    // &, a point or an exponent is a type mismatch even for a whole value or one out of range, as
    // 40000.5% shows. Hexadecimal and octal give a 16-bit pattern, so &HFFFF is -1 and &H10000
    // overflows.
    const std::vector<NumberCase> cases = {
        // Blanks
        {"", Outcome::Good, 0},
        {"   ", Outcome::Good, 0},
        {"1 2", Outcome::Good, 12},
        {" 1 2 ", Outcome::Good, 12},
        {" - 1 2 . 5 ", Outcome::Good, -12},
        {"& h 1 f", Outcome::Good, 31},
        // Signs and the mantissa
        {"+5", Outcome::Good, 5},
        {"-0", Outcome::Good, 0},
        {".5", Outcome::Good, 0},
        {"5.", Outcome::Good, 5},
        {std::string(250, '0') + "12", Outcome::Good, 12},
        {"1." + std::string(250, '0'), Outcome::Good, 1},
        {".", Outcome::Unreadable, 0},
        {"+", Outcome::Unreadable, 0},
        {"-", Outcome::Unreadable, 0},
        {"+-1", Outcome::Unreadable, 0},
        // Rounding, a half to the even neighbour
        {"2.5", Outcome::Good, 2},
        {"3.5", Outcome::Good, 4},
        {"0.5", Outcome::Good, 0},
        {"1.5", Outcome::Good, 2},
        {"-2.5", Outcome::Good, -2},
        {"-3.5", Outcome::Good, -4},
        {"2.4999", Outcome::Good, 2},
        {"2.51", Outcome::Good, 3},
        {"2.50000000000000000001", Outcome::Good, 3},
        {"0.50000000000000000001", Outcome::Good, 1},
        {"2.49999999999999999999", Outcome::Good, 2},
        // Range
        {"32767", Outcome::Good, 32767},
        {"-32768", Outcome::Good, -32768},
        {"32768", Outcome::Overflow, 0},
        {"40000", Outcome::Overflow, 0},
        {"-32769", Outcome::Overflow, 0},
        {"32767.4", Outcome::Good, 32767},
        {"32767.5", Outcome::Overflow, 0},
        {"-32767.5", Outcome::Good, -32768},
        {"-32768.5", Outcome::Good, -32768},
        {"-32768.6", Outcome::Overflow, 0},
        {std::string(255, '9'), Outcome::Overflow, 0},
        // Exponents
        {"1E3", Outcome::Good, 1000},
        {"1d2", Outcome::Good, 100},
        {"1e+2", Outcome::Good, 100},
        {"1E-2", Outcome::Good, 0},
        {"3.2767E4", Outcome::Good, 32767},
        {"327665D-1", Outcome::Good, 32766},
        {"327675E-1", Outcome::Overflow, 0},
        {"0.0001E5", Outcome::Good, 10},
        {"1E999", Outcome::Overflow, 0},
        {"1E-999", Outcome::Good, 0},
        {"0E999", Outcome::Good, 0},
        {"1E99999999999999999999", Outcome::Overflow, 0},
        {"1E-99999999999999999999", Outcome::Good, 0},
        {"1E", Outcome::Unreadable, 0},
        {"1E+", Outcome::Unreadable, 0},
        {"E2", Outcome::Unreadable, 0},
        // Suffixes
        {"12%", Outcome::Good, 12},
        {"12&", Outcome::Good, 12},
        {"12!", Outcome::Good, 12},
        {"1.5#", Outcome::Good, 2},
        {"2.5!", Outcome::Good, 2},
        {"2.5%", Outcome::TypeMismatch, 0},
        {"2.5&", Outcome::TypeMismatch, 0},
        {"5.%", Outcome::TypeMismatch, 0},
        {"1E2%", Outcome::TypeMismatch, 0},
        {"40000.5%", Outcome::TypeMismatch, 0},
        {"32768%", Outcome::Overflow, 0},
        {"40000&", Outcome::Overflow, 0},
        {"12%%", Outcome::Unreadable, 0},
        {"12%3", Outcome::Unreadable, 0},
        // Hexadecimal and octal patterns
        {"&H7FFF", Outcome::Good, 32767},
        {"&HFFFF", Outcome::Good, -1},
        {"&H8000", Outcome::Good, -32768},
        {"&h10", Outcome::Good, 16},
        {"&H0000FFFF", Outcome::Good, -1},
        {"&H10000", Outcome::Overflow, 0},
        {"&O17", Outcome::Good, 15},
        {"&o17", Outcome::Good, 15},
        {"&17", Outcome::Good, 15},
        {"&O177777", Outcome::Good, -1},
        {"&O200000", Outcome::Overflow, 0},
        {"&18", Outcome::Unreadable, 0},
        {"&O8", Outcome::Unreadable, 0},
        {"&H", Outcome::Unreadable, 0},
        {"&O", Outcome::Unreadable, 0},
        {"&", Outcome::Unreadable, 0},
        {"&HG", Outcome::Unreadable, 0},
        {"&H10%", Outcome::Unreadable, 0},
        {"-&H10", Outcome::Unreadable, 0},
        // What follows the number
        {"1,2", Outcome::Unreadable, 0},
        {"12abc", Outcome::Unreadable, 0},
        {"1-2", Outcome::Unreadable, 0},
        {"1.2.3", Outcome::Unreadable, 0},
        {"abc", Outcome::Unreadable, 0},
        {"\"12\"", Outcome::Unreadable, 0},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE("line " + testing::visibleBytes(c.line));
        const NumberAnswer answer = readNumberAnswer(c.line);
        EXPECT_EQ(answer.outcome, c.outcome);
        // The table's outcome decides here, not the reader's, so a good line wrongly refused has
        // its value compared as well.
        if (c.outcome == Outcome::Good) {
            EXPECT_EQ(answer.value, c.value);
        }
    }
}

}  // namespace
}  // namespace zuba
