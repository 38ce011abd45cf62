#pragma once

#include "console/palette.hpp"
#include "story/scene_id.hpp"

namespace zuba::story {

// title: the game's name and version, shown once at the start of every run.
inline constexpr SceneStep titleSteps[] = {
    blank,
    blank,
    blank,
    blank,
    "    This is ZUBA VERSION 1.0"_line,
    "    Come to play with me ! "_line,
    blank,
    "    Press any key to continue."_line,
};
inline constexpr Scene title{
    .id = SceneId::title,
    .colour = colour::blue,
    .steps = titleSteps,
    .wait = anyKey(SceneId::name_entry),
};

// name_entry: name, callname, the start and a notice that newer versions cost
// money; every new game starts here. The answers are read and not used.
inline constexpr SceneStep nameEntrySteps[] = {
    blank,
    blank,
    "   your name : "_ask,
    blank,
    "   callname  : "_ask,
    blank,
    "  your ZIZEZURE starts now"_line,
    blank,
    "   Jos haluat pelistä uudempia versioita lähetä"_line,
    "   (korjaan)postita minulle kirje ja pyydä sitä."_line,
    "   PS. Ne ovat maksullisia."_line,
    "   Press Enter"_askNumber,
};
inline constexpr Scene nameEntry{
    .id = SceneId::name_entry,
    .colour = colour::green,
    .steps = nameEntrySteps,
    .wait = straightOn(SceneId::home),
};

inline constexpr Scene openingScenes[] = {title, nameEntry};

}  // namespace zuba::story
