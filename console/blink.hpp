#pragma once

#include <cstdint>

namespace zuba {

// The PC's text blinks 229 ms shown and 229 ms hidden, every blinking cell
// at once, in step with the clock; a front end whose screen cannot blink by
// itself draws the two halves at these times.
inline constexpr std::int64_t blinkPhaseMicroseconds = 229'000;

constexpr bool blinkShownAt(std::int64_t nowMicros) { return nowMicros / blinkPhaseMicroseconds % 2 == 0; }
constexpr std::int64_t nextBlinkTurn(std::int64_t nowMicros) {
    return (nowMicros / blinkPhaseMicroseconds + 1) * blinkPhaseMicroseconds;
}

}  // namespace zuba
