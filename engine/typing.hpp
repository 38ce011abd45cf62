#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "console/cp437.hpp"
#include "engine/scene.hpp"

namespace zuba {

// The frames of a line that types itself out at the start of `row`: each
// frame puts the cursor there, writes the line so far, one character longer
// than the frame before, and pauses `pause` steps. The line's leading blanks
// come with its first letter, so no frame shows blanks alone. Nothing clears
// the row between frames: each one writes over the one before.
template <cp437::Utf8Literal S>
consteval auto typedOut(int row, int pause) {
    constexpr std::string_view line = cp437::convert<S>();
    constexpr std::size_t blanks = line.find_first_not_of(' ');
    static_assert(blanks != std::string_view::npos, "a typed-out line needs a letter to type");
    constexpr std::size_t frames = line.size() - blanks;
    std::array<SceneStep, 3 * frames> steps{};
    std::size_t n = 0;
    for (std::size_t shown = blanks + 1; shown <= line.size(); ++shown) {
        steps[n++] = cursorTo(row, 1);
        steps[n++] = textLine(line.substr(0, shown));
        steps[n++] = pauseSteps(pause);
    }
    return steps;
}

// The steps of `first` followed by those of `then`, as one scene's list.
template <std::size_t First, std::size_t Then>
consteval std::array<SceneStep, First + Then> joined(const SceneStep (&first)[First],
                                                     const std::array<SceneStep, Then>& then) {
    std::array<SceneStep, First + Then> steps{};
    std::size_t n = 0;
    for (const SceneStep& step : first) steps[n++] = step;
    for (const SceneStep& step : then) steps[n++] = step;
    return steps;
}

}  // namespace zuba
