#pragma once

#include <cstdint>
#include <string_view>

namespace zuba {

// Reading the answer out of a typed line. Both readers are pure functions of
// the line's text (code page 437) and never fail: what cannot be used is an
// outcome that makes the console ask again.

struct TextAnswer {
    bool readable = false;
    std::string_view text;  // a view into the line that was read
};

// Blanks before the answer are skipped; a quoted answer runs to the next
// double quote, an unquoted one to the first comma with its trailing blanks
// dropped; only blanks may follow.
TextAnswer readTextAnswer(std::string_view line);

struct NumberAnswer {
    enum class Outcome : std::uint8_t { Good, Unreadable, Overflow, TypeMismatch };
    Outcome outcome = Outcome::Unreadable;
    std::int16_t value = 0;
};

// Blanks are ignored wherever they stand; a sign, digits, a fraction, an E or
// D exponent and one type suffix, or &H hex, &O and & octal; rounded half to
// even into -32768..32767.
NumberAnswer readNumberAnswer(std::string_view line);

}  // namespace zuba
