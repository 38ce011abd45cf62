#pragma once

#include "console/palette.hpp"
#include "console/text_mode.hpp"
#include "story/scene_id.hpp"

namespace zuba::story {

// yard: you are in the yard; torture the neighbour, steal the car, or fertilise his plants.
inline constexpr SceneStep yardSteps[] = {
    blank,
    blank,
    blank,
    blank,
    "   Olet pihassa."_line,
    "  Mitä teet ?"_line,
    blank,
    blank,
    "  1.Kidutat naapuria."_line,
    "  2.Pöllit kaaran."_line,
    "  3.Lannoitat hänen kasvejaan."_line,
};
inline constexpr Choice yardChoices[] = {
    {'1', SceneId::torture_menu},
    {'2', SceneId::car_menu},
    {'3', SceneId::fertilize},
};
inline constexpr Scene yard{
    .id = SceneId::yard,
    .colour = colour::magenta,
    .steps = yardSteps,
    .wait = menu(yardChoices),
};

// fertilize: you relieve yourself at the root of every plant; the neighbour shoots you dead.
inline constexpr SceneStep fertilizeSteps[] = {
    blank,
    blank,
    "   Kasvien lannoittaminen olisi terveellistä sinullekin."_line,
    "   Päästit plöröt jokaisen kasvin juureen, mutta"_line,
    "   naapurisi ei ollut tyytyväinen."_line,
    "   Hän ampui sinut hengiltä.(eli kaks reikää päähän)"_line,
    "              GAME OVER"_line,
};
inline constexpr Scene fertilize{
    .id = SceneId::fertilize,
    .colour = colour::lightBlue,
    .steps = fertilizeSteps,
    .wait = gameOver,
};

// torture_menu: how to torture: burn, pull the trousers down in front of the town, or steal the food.
inline constexpr SceneStep tortureMenuSteps[] = {
    blank,
    blank,
    "    Miten kidutat ? "_line,
    blank,
    " 1.Poltat."_line,
    " 2.Vedät housut alas kaupungin edessä."_line,
    " 3.Pöllit ruuat ja popsit ne myöhemmin."_line,
};
inline constexpr Choice tortureMenuChoices[] = {
    {'1', SceneId::burn_neighbour},
    {'2', SceneId::town_menu},
    {'3', SceneId::fridge_code},
};
inline constexpr Scene tortureMenu{
    .id = SceneId::torture_menu,
    .colour = colour::lightCyan,
    .steps = tortureMenuSteps,
    .wait = menu(tortureMenuChoices),
};

// burn_neighbour: you burned your neighbour with pepper, but you die too.
inline constexpr SceneStep burnNeighbourSteps[] = {
    blank,
    blank,
    "   Poltit naapurisi pippurin kera,"_line,
    "   mutta PIU PIU ÖÖÖHHH..."_line,
    "   Kuolit, koska olet ZUBA"_line,
    "    GAME OVER ! "_line,
    "   press any key"_line,
};
inline constexpr Scene burnNeighbour{
    .id = SceneId::burn_neighbour,
    .colour = blinking(colour::red),
    .steps = burnNeighbourSteps,
    .wait = gameOver,
};

// town_menu: the village has nothing but its 500000 inhabitants; call the town together for an important event, or
// throw taunts.
inline constexpr SceneStep townMenuSteps[] = {
    blank,
    blank,
    "   ZUBAkylässä ei ole muuta kuin 500000 asukasta."_line,
    "   Mitä teet ?"_line,
    blank,
    "  1.Kutsut kaupungin koolle tärkeään tapahtumaan."_line,
    "  2.Heität herjaa porkasta."_line,
};
inline constexpr Choice townMenuChoices[] = {
    {'1', SceneId::town_gathering},
    {'2', SceneId::town_heckle},
};
inline constexpr Scene townMenu{
    .id = SceneId::town_menu,
    .colour = colour::lightRed,
    .steps = townMenuSteps,
    .wait = menu(townMenuChoices),
};

// town_gathering: you show the whole town your neighbour naked, but the town also had an army.
inline constexpr SceneStep townGatheringSteps[] = {
    blank,
    "  Kutsuit koko kaupungin koolle."_line,
    "  Näytät heille naapurisi nakuna, mutta"_line,
    "     GAME OVER !(sillä kaupungissa oli myös armeija)"_line,
};
inline constexpr Scene townGathering{
    .id = SceneId::town_gathering,
    .colour = colour::lightCyan,
    .steps = townGatheringSteps,
    .wait = gameOver,
};

// town_heckle: you spy while the guards leave; the narrator grows bored, and the computer falls asleep.
inline constexpr SceneStep townHeckleSteps[] = {
    blank,
    blank,
    blank,
    blank,
    "    Vakoilet porkkaa ja juuri oikealla"_line,
    "    hetkellä, sillä vartijat lähtevät pois."_line,
    "    (aika tylsää taidanpa otta nokoset)"_line,
    "    ......KROOOOOOHHHHH.BBRBRBRYYYYYHHH."_line,
    "    Tietokone nukahti."_line,
    "         GAME OVER !"_line,
};
inline constexpr Scene townHeckle{
    .id = SceneId::town_heckle,
    .colour = colour::red,
    .steps = townHeckleSteps,
    .wait = gameOver,
};

// fridge_code: the neighbour's fridge has a security system that asks for a code; the code is always wrong, with a
// gruesome end.
inline constexpr SceneStep fridgeCodeSteps[] = {
    blank,
    blank,
    "   Naapurin jääkaapilla oli turvajärjestelmä."_line,
    "   Sano tunnus : "_ask,
    "   Väärä tunnus ! Pääsi katkesi, jälkojesi läpi"_line,
    "   meni sähkö lankoja, suustasi valuu maitoa ja"_line,
    "   mahasi valui viemäriin."_line,
    "         GAME OVER !"_line,
};
inline constexpr Scene fridgeCode{
    .id = SceneId::fridge_code,
    .colour = colour::lightGrey,
    .steps = fridgeCodeSteps,
    .wait = gameOver,
};

inline constexpr Scene yardScenes[] = {yard,     fertilize,     tortureMenu, burnNeighbour,
                                       townMenu, townGathering, townHeckle,  fridgeCode};

}  // namespace zuba::story
