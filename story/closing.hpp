#pragma once

#include <array>

#include "engine/scene.hpp"

namespace zuba::engine {

// the_end: the one winning ending. The boss gives a new task, the next
// version is announced, and the postscript types itself out on row 9.
inline constexpr SceneStep theEndOpening[] = {
    blank,
    "   Annoit Mona Lisan pomolle ja"_line,
    "   hän sanoo, että saat uuden tehtävän."_line,
    "   Osta ZUBA v2.0 (tai jos oot kaveri tuu"_line,
    "   hakee se meiltä)."_line,
    "   Se tulee olemaan pidempi ja siinä tulee"_line,
    "   olemaan, jopa alku story."_line,
    "       THE END."_line,
};

inline constexpr std::string_view postscript = cp437::convert<"   PS. Pelaa tätä uudestaan.">();
inline constexpr std::size_t postscriptFrames = 25;  // frame k shows the first k + 3 characters
inline constexpr int framePause = 35000;

// Each frame writes the line of the frame before and one character more, so
// row 9 grows by one character per pause.
inline constexpr auto theEndSteps = [] {
    std::array<SceneStep, std::size(theEndOpening) + 3 * postscriptFrames> steps{};
    std::size_t n = 0;
    for (const SceneStep& step : theEndOpening) steps[n++] = step;
    for (std::size_t frame = 1; frame <= postscriptFrames; ++frame) {
        steps[n++] = cursorTo(9, 1);
        steps[n++] = textLine(postscript.substr(0, frame + 3));
        steps[n++] = pauseSteps(framePause);
    }
    return steps;
}();

inline constexpr Scene theEnd{
    .id = SceneId::the_end,
    .colour = 6,  // brown
    .steps = theEndSteps,
    .wait = endOfRun,
};

inline constexpr Scene closingScenes[] = {theEnd};

}  // namespace zuba::engine
