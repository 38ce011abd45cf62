#pragma once

#include <cstdint>

#include "console/palette.hpp"
#include "engine/typing.hpp"
#include "story/scene_id.hpp"

namespace zuba::story {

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

// Every frame of the postscript pauses as long, so it grows at an even pace.
inline constexpr int framePause = 35000;

inline constexpr auto theEndSteps = joined(theEndOpening, typedOut<"   PS. Pelaa tätä uudestaan.">(9, framePause));

inline constexpr Scene theEnd{
    .id = SceneId::the_end,
    .colour = colour::brown,
    .steps = theEndSteps,
    .wait = endOfRun,
};

inline constexpr Scene closingScenes[] = {theEnd};

}  // namespace zuba::story
