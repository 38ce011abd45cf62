// Both answer readers fed any typed line. The input: a byte that says where
// blanks go in the second reading, then the line itself.
//
// The text reader: a readable answer is a view into the line, with no blank
// at its start; an unquoted one holds no comma and ends in no blank, a quoted
// one holds no double quote. An unreadable answer is empty.
//
// The number reader: every outcome except Good has the value 0; blanks are
// ignored wherever they stand, so the line with blanks put between its
// characters (and before and after it) reads exactly the same. A plain
// decimal, an optional sign, digits and an optional point with digits, is
// also read here by a simple rule of its own, half rounded to even, and both
// must agree.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/answer.hpp"
#include "fuzz/fuzz_input.hpp"

namespace {

using zuba::NumberAnswer;
using Outcome = NumberAnswer::Outcome;

void checkText(std::string_view line) {
    const zuba::TextAnswer answer = zuba::readTextAnswer(line);
    if (!answer.readable) {
        ZUBA_REQUIRE(answer.text.empty());
        return;
    }
    const std::string_view text = answer.text;
    if (text.empty()) return;
    ZUBA_REQUIRE(text.data() >= line.data());
    ZUBA_REQUIRE(text.data() + text.size() <= line.data() + line.size());
    const std::size_t at = static_cast<std::size_t>(text.data() - line.data());
    const bool quoted = at > 0 && line[at - 1] == '"' && line.find_first_not_of(' ') == at - 1;
    if (quoted) {
        ZUBA_REQUIRE(text.find('"') == std::string_view::npos);
    } else {
        ZUBA_REQUIRE(line.find_first_not_of(' ') == at);
        ZUBA_REQUIRE(text.find(',') == std::string_view::npos);
        ZUBA_REQUIRE(text.back() != ' ');
    }
}

// The line again with blanks at the places that `pattern` picks.
std::string withBlanks(std::string_view line, std::uint8_t pattern) {
    std::string spread;
    if (pattern & 0x80) spread += "  ";
    for (std::size_t i = 0; i < line.size(); ++i) {
        spread += line[i];
        if (((i * 5 + pattern) & 3) == 0 || (pattern & 0x40)) spread += ' ';
    }
    if (pattern & 0x20) spread += ' ';
    return spread;
}

// A plain decimal read the simple way: none where the line is no plain
// decimal or the reader's own rule does not apply.
std::optional<NumberAnswer> plainDecimal(std::string_view line) {
    std::string chars;
    for (const char c : line)
        if (c != ' ') chars += c;
    std::string_view rest = chars;
    bool negative = false;
    if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    const std::size_t point = rest.find('.');
    const std::string_view whole = rest.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : rest.substr(point + 1);
    if (whole.empty() && fraction.empty()) return std::nullopt;
    for (const std::string_view part : {whole, fraction})
        for (const char c : part)
            if (c < '0' || c > '9') return std::nullopt;

    std::int64_t magnitude = 0;
    for (const char c : whole) {
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > 100'000) return NumberAnswer{Outcome::Overflow, 0};
    }
    const std::size_t firstNonZero = fraction.find_first_not_of('0', 1);
    const bool aboveHalf =
        !fraction.empty() && (fraction[0] > '5' || (fraction[0] == '5' && firstNonZero != std::string_view::npos));
    const bool half = !fraction.empty() && fraction[0] == '5' && firstNonZero == std::string_view::npos;
    if (aboveHalf || (half && magnitude % 2 == 1)) ++magnitude;
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < -32768 || value > 32767) return NumberAnswer{Outcome::Overflow, 0};
    return NumberAnswer{Outcome::Good, static_cast<std::int16_t>(value)};
}

void checkNumber(std::string_view line, std::uint8_t pattern) {
    const NumberAnswer answer = zuba::readNumberAnswer(line);
    if (answer.outcome != Outcome::Good) ZUBA_REQUIRE(answer.value == 0);

    const NumberAnswer spread = zuba::readNumberAnswer(withBlanks(line, pattern));
    ZUBA_REQUIRE(spread.outcome == answer.outcome);
    ZUBA_REQUIRE(spread.value == answer.value);

    if (const std::optional<NumberAnswer> simple = plainDecimal(line)) {
        ZUBA_REQUIRE(simple->outcome == answer.outcome);
        ZUBA_REQUIRE(simple->value == answer.value);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zuba::fuzz::Input input(data, size);
    const std::uint8_t pattern = input.byte();
    const auto bytes = input.all();
    const std::string line(bytes.begin(), bytes.end());
    checkText(line);
    checkNumber(line, pattern);
    return 0;
}
