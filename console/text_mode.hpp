#pragma once

#include <cstdint>

#include "console/palette.hpp"
#include "console/wait.hpp"

namespace zuba {

// What the PC's colour text mode shows of the screen's cells, the same for
// every front end that draws them.

// A cell's colour number as the text mode holds it: the text's colour (0
// to 15) in the low four bits, and the bit that makes it blink.
inline constexpr std::uint8_t blinkBit = 16;
constexpr std::uint8_t textColourOf(std::uint8_t colour) { return colour & 15; }
constexpr bool blinks(std::uint8_t colour) { return (colour & blinkBit) != 0; }
constexpr std::uint8_t blinking(std::uint8_t textColour) { return textColour | blinkBit; }

// The colour the text mode starts in, and that every cell holds before
// anything is written.
inline constexpr std::uint8_t startColour = colour::lightGrey;

// The text mode blinks text every 16 of its 70 frames a second: shown for
// this long, then hidden for as long.
inline constexpr Micros blinkPhaseMicroseconds = 229'000;
// The cursor blinks every 8 frames, twice as fast.
inline constexpr Micros cursorBlinkPhaseMicroseconds = blinkPhaseMicroseconds / 2;

// Which half of the blink shows: blinking text as it is, or blanked.
enum class BlinkPhase : std::uint8_t { Shown, Hidden };

// Every blinking cell is shown and hidden at once, in step with the clock: a
// front end whose screen cannot blink by itself draws the two halves at these times.
constexpr BlinkPhase blinkPhaseAt(Micros now) {
    return now / blinkPhaseMicroseconds % 2 == 0 ? BlinkPhase::Shown : BlinkPhase::Hidden;
}
constexpr Micros nextBlinkTurn(Micros now) { return (now / blinkPhaseMicroseconds + 1) * blinkPhaseMicroseconds; }

// Code 0, the blank and code 255 (the no-break space) light no pixel of
// their cell: on the black background they look the same whatever their
// colour, and a blinking one has nothing to blink.
constexpr bool showsBlank(std::uint8_t character) { return character == ' ' || character == 0 || character == 255; }

}  // namespace zuba
