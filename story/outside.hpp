#pragma once

#include "console/palette.hpp"
#include "story/scene_id.hpp"

namespace zuba::story {

// outside: you are outside and see your neighbour in the yard; where to: to the horse's spruce, to the neighbour's
// yard, to the museum, to the mental hospital.
inline constexpr SceneStep outsideSteps[] = {
    blank,
    blank,
    "    Olet ulkona ja näet naapurisi pihalla."_line,
    "      Mihin meet ? "_line,
    blank,
    "  1.Hevokuusee."_line,
    "  2.Naapuri pihaa."_line,
    "  3.Museoo."_line,
    "  4.Mielisairaalaa."_line,
};
inline constexpr Choice outsideChoices[] = {
    {'1', SceneId::horse_spruce},
    {'2', SceneId::yard},
    {'3', SceneId::museum_death},
    {'4', SceneId::asylum},
};
inline constexpr Scene outside{
    .id = SceneId::outside,
    .colour = colour::lightMagenta,
    .steps = outsideSteps,
    .wait = menu(outsideChoices),
};

// horse_spruce: a rude answer to the rude destination.
inline constexpr SceneStep horseSpruceSteps[] = {
    blank,
    blank,
    "  Ensinnäki :"_line,
    "  Et näe semmosta ja toiseks :"_line,
    "  HAISTA LIEVÄ HOME ! "_line,
    "  press any key you filty animal"_line,
};
inline constexpr Scene horseSpruce{
    .id = SceneId::horse_spruce,
    .colour = colour::cyan,
    .steps = horseSpruceSteps,
    .wait = anyKey(SceneId::name_entry),
};

// museum_death: you went to the museum and died.
inline constexpr SceneStep museumDeathSteps[] = {
    blank,
    "   Menit museoon ja kuolit."_line,
    "    (GAME OVER)"_line,
};
inline constexpr Scene museumDeath{
    .id = SceneId::museum_death,
    .colour = colour::darkGrey,
    .steps = museumDeathSteps,
    .wait = gameOver,
};

// asylum: you are in the mental hospital; kill the nurse or escape.
inline constexpr SceneStep asylumSteps[] = {
    blank,
    blank,
    "      Olet mielisairaalassa.Mitä teet ?"_line,
    blank,
    "  1.Tapat hoitajan."_line,
    "  2.Karkaat."_line,
};
inline constexpr Choice asylumChoices[] = {
    {'1', SceneId::kill_nurse},
    {'2', SceneId::escape},
};
inline constexpr Scene asylum{
    .id = SceneId::asylum,
    .colour = colour::lightMagenta,
    .steps = asylumSteps,
    .wait = menu(asylumChoices),
};

// kill_nurse: a fine performance: you beat champions, and just before the prizes you are declared insane and killed.
inline constexpr SceneStep killNurseSteps[] = {
    blank,
    "     Hieno suoritus!"_line,
    "   Voitit juuri karaten mestarin judon ja monen"_line,
    "   muunkin mestaruuden voittajan."_line,
    "   Juuri kun olet saamassa palkintoja."_line,
    "   Sinut todetaan hulluksi ja tapetaan."_line,
    "         GAME OVER"_line,
};
inline constexpr Scene killNurse{
    .id = SceneId::kill_nurse,
    .colour = colour::cyan,
    .steps = killNurseSteps,
    .wait = gameOver,
};

// escape: a siren's wail; game over.
inline constexpr SceneStep escapeSteps[] = {
    cursorTo(6, 1),
    "   UUUUVVVIIIIIUUUUU!!!"_line,
    cursorTo(8, 1),
    "    GAME OVER"_line,
};
inline constexpr Scene escape{
    .id = SceneId::escape,
    .colour = colour::lightGreen,
    .steps = escapeSteps,
    .wait = gameOver,
};

inline constexpr Scene outsideScenes[] = {outside, horseSpruce, museumDeath, asylum, killNurse, escape};

}  // namespace zuba::story
