#include "console/answer.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>

namespace zuba {

namespace {

constexpr char blank = ' ';
constexpr char quote = '"';
constexpr char comma = ',';
constexpr auto npos = std::string_view::npos;

std::string_view withoutLeadingBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(blank);
    return first == npos ? std::string_view{} : text.substr(first);
}

std::string_view withoutTrailingBlanks(std::string_view text) {
    const std::size_t last = text.find_last_not_of(blank);
    return last == npos ? std::string_view{} : text.substr(0, last + 1);
}

}  // namespace

TextAnswer readTextAnswer(std::string_view line) {
    std::string_view rest = withoutLeadingBlanks(line);
    std::string_view text;
    if (!rest.empty() && rest.front() == quote) {
        rest.remove_prefix(1);
        const std::size_t closingQuote = rest.find(quote);
        text = rest.substr(0, closingQuote);
        rest = closingQuote == npos ? std::string_view{} : rest.substr(closingQuote + 1);
    } else {
        const std::size_t firstComma = rest.find(comma);
        text = withoutTrailingBlanks(rest.substr(0, firstComma));
        rest = firstComma == npos ? std::string_view{} : rest.substr(firstComma);
    }
    if (!withoutLeadingBlanks(rest).empty()) return {};
    return {true, text};
}

// How a typed number is read, where the rules leave room:
// - The mantissa needs a digit before or after the point (".5" and "5." are
//   numbers, ".", "+" and "-" alone are not), and an exponent letter needs a
//   digit after its optional sign.
// - The & forms take no sign before them and no suffix after them, and need a
//   digit after &H or &O; their digits are a 16-bit pattern, so &HFFFF is -1.
// - The wrong type is found before the range: "40000.5%" is a type mismatch.
// - Rounding looks at the exact decimal digits, not at a binary approximation,
//   so a half that is only nearly a half never rounds like a tie.
namespace {

using Outcome = NumberAnswer::Outcome;

constexpr NumberAnswer unreadable{Outcome::Unreadable, 0};
constexpr NumberAnswer overflow{Outcome::Overflow, 0};
constexpr NumberAnswer typeMismatch{Outcome::TypeMismatch, 0};

constexpr NumberAnswer good(std::int32_t value) { return {Outcome::Good, static_cast<std::int16_t>(value)}; }

constexpr std::int32_t smallestWhole = -32768;
constexpr std::int32_t largestWhole = 32767;
constexpr std::uint32_t largestPattern = 0xFFFF;

// A typed line holds at most 255 characters, so an exponent beyond this can
// only push the value further out of range or further towards zero.
constexpr std::int64_t exponentCeiling = 1'000'000'000;

// The value of a digit in any radix up to 16, or -1 for a character that is
// no digit.
int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string withoutBlanks(std::string_view line) {
    std::string chars;
    std::copy_if(line.begin(), line.end(), std::back_inserter(chars), [](char c) { return c != blank; });
    return chars;
}

class NumberScanner {
public:
    explicit NumberScanner(std::string_view chars) : rest_(chars) {}

    bool atEnd() const { return rest_.empty(); }

    bool take(char wanted) { return takeAnyOf(std::string_view(&wanted, 1)).has_value(); }

    std::optional<char> takeAnyOf(std::string_view choices) {
        if (rest_.empty() || choices.find(rest_.front()) == npos) return std::nullopt;
        const char taken = rest_.front();
        rest_.remove_prefix(1);
        return taken;
    }

    std::string_view takeDigits(int radix) {
        std::size_t count = 0;
        while (count < rest_.size() && digitValue(rest_[count]) >= 0 && digitValue(rest_[count]) < radix) ++count;
        const std::string_view digits = rest_.substr(0, count);
        rest_.remove_prefix(count);
        return digits;
    }

private:
    std::string_view rest_;
};

NumberAnswer sixteenBitPattern(std::string_view digits, int radix) {
    std::uint32_t pattern = 0;
    for (const char digit : digits) {
        pattern = pattern * static_cast<std::uint32_t>(radix) + static_cast<std::uint32_t>(digitValue(digit));
        if (pattern > largestPattern) return overflow;
    }
    return {Outcome::Good, static_cast<std::int16_t>(static_cast<std::uint16_t>(pattern))};
}

// What follows the "&": H and hex digits, O and octal digits, or octal digits.
NumberAnswer readPatternNumber(NumberScanner& scanner) {
    int radix = 8;
    if (scanner.takeAnyOf("Hh"))
        radix = 16;
    else
        scanner.takeAnyOf("Oo");
    const std::string_view digits = scanner.takeDigits(radix);
    if (digits.empty() || !scanner.atEnd()) return unreadable;
    return sixteenBitPattern(digits, radix);
}

struct DecimalNumber {
    bool negative = false;
    std::string_view wholeDigits;
    bool hasPoint = false;
    std::string_view fractionDigits;
    bool hasExponent = false;
    std::int64_t exponent = 0;
    std::optional<char> suffix;
};

std::optional<std::int64_t> scanExponent(NumberScanner& scanner) {
    const bool negative = scanner.take('-');
    if (!negative) scanner.take('+');
    const std::string_view digits = scanner.takeDigits(10);
    if (digits.empty()) return std::nullopt;
    std::int64_t magnitude = 0;
    for (const char digit : digits) magnitude = std::min(magnitude * 10 + digitValue(digit), exponentCeiling);
    return negative ? -magnitude : magnitude;
}

std::optional<DecimalNumber> scanDecimal(NumberScanner& scanner) {
    DecimalNumber number;
    number.negative = scanner.take('-');
    if (!number.negative) scanner.take('+');
    number.wholeDigits = scanner.takeDigits(10);
    number.hasPoint = scanner.take('.');
    if (number.hasPoint) number.fractionDigits = scanner.takeDigits(10);
    if (number.wholeDigits.empty() && number.fractionDigits.empty()) return std::nullopt;
    if (scanner.takeAnyOf("EeDd")) {
        const std::optional<std::int64_t> exponent = scanExponent(scanner);
        if (!exponent) return std::nullopt;
        number.hasExponent = true;
        number.exponent = *exponent;
    }
    number.suffix = scanner.takeAnyOf("%&!#");
    return number;
}

bool suffixWantsWholeNumber(const DecimalNumber& number) { return number.suffix == '%' || number.suffix == '&'; }

bool writtenAsRealNumber(const DecimalNumber& number) { return number.hasPoint || number.hasExponent; }

// Whether the digits after the point lift the whole part by one: above a half
// always, at exactly a half only to reach the even neighbour.
bool roundsUp(std::string_view fraction, bool wholeIsOdd) {
    if (fraction.empty() || fraction.front() < '5') return false;
    if (fraction.front() > '5') return true;
    const bool aboveHalf = fraction.find_first_not_of('0', 1) != npos;
    return aboveHalf || wholeIsOdd;
}

NumberAnswer roundedToWhole(const DecimalNumber& number) {
    const std::string allDigits = std::string(number.wholeDigits) + std::string(number.fractionDigits);
    const std::size_t firstNonZero = allDigits.find_first_not_of('0');
    if (firstNonZero == npos) return good(0);
    const std::string_view significant = std::string_view(allDigits).substr(firstNonZero);

    // The value is `significant` times ten to the power `scale`; `wholeCount`
    // of its digits stand before the point.
    const std::int64_t scale = number.exponent - static_cast<std::int64_t>(number.fractionDigits.size());
    const std::int64_t wholeCount = static_cast<std::int64_t>(significant.size()) + scale;
    if (wholeCount > 5) return overflow;  // at least 100000
    if (wholeCount < 0) return good(0);   // below 0.1

    const auto wholeLength = static_cast<std::size_t>(wholeCount);
    std::int32_t magnitude = 0;
    for (std::size_t i = 0; i < wholeLength; ++i)
        magnitude = magnitude * 10 + (i < significant.size() ? digitValue(significant[i]) : 0);
    const std::string_view fraction = significant.substr(std::min(wholeLength, significant.size()));
    if (roundsUp(fraction, magnitude % 2 == 1)) ++magnitude;

    const std::int32_t value = number.negative ? -magnitude : magnitude;
    if (value < smallestWhole || value > largestWhole) return overflow;
    return good(value);
}

NumberAnswer readDecimalNumber(NumberScanner& scanner) {
    const std::optional<DecimalNumber> number = scanDecimal(scanner);
    if (!number || !scanner.atEnd()) return unreadable;
    if (suffixWantsWholeNumber(*number) && writtenAsRealNumber(*number)) return typeMismatch;
    return roundedToWhole(*number);
}

}  // namespace

NumberAnswer readNumberAnswer(std::string_view line) {
    const std::string chars = withoutBlanks(line);
    NumberScanner scanner(chars);
    if (scanner.atEnd()) return good(0);
    if (scanner.take('&')) return readPatternNumber(scanner);
    return readDecimalNumber(scanner);
}

}  // namespace zuba
