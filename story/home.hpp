#pragma once

#include "console/palette.hpp"
#include "story/scene_id.hpp"

namespace zuba::story {

// home: you are at home; what do you do: go out, make prank calls, get married, or jump naked under a bus.
inline constexpr SceneStep homeSteps[] = {
    blank,
    blank,
    blank,
    blank,
    "     You are at home."_line,
    "     Mitä teet ? "_line,
    blank,
    "   1.Menet ulos."_line,
    "   2.Soittelet pilasoittoja."_line,
    "   3.Menet naimisiin."_line,
    "   4.Hyppäät nakuna bussin alle."_line,
};
inline constexpr Choice homeChoices[] = {
    {'1', SceneId::outside},
    {'2', SceneId::prank_calls},
    {'3', SceneId::marriage},
    {'4', SceneId::bus_question},
};
inline constexpr Scene home{
    .id = SceneId::home,
    .colour = colour::lightGreen,
    .steps = homeSteps,
    .wait = menu(homeChoices),
};

// prank_calls: you dialled the police number by accident and were caught for prank calls.
inline constexpr SceneStep prankCallsSteps[] = {
    blank,
    blank,
    blank,
    "    Soitit vahingossa poliisin numeroon"_line,
    "    ja sinut saatiin kiinni pilasoitoista."_line,
    "           GAME OVER"_line,
};
inline constexpr Scene prankCalls{
    .id = SceneId::prank_calls,
    .colour = colour::cyan,
    .steps = prankCallsSteps,
    .wait = gameOver,
};

// marriage: a marriage that lasts long, until the divorce; then millennia of weeping.
inline constexpr SceneStep marriageSteps[] = {
    blank,
    "       Menit naimisii semmose ZUBA vaimo kans"_line,
    "     Elitte pitkää yhes, kunne erositte."_line,
    "     Siinä sitä tuli itkettyä muutama vuosituhat."_line,
    "               GAME OVER"_line,
};
inline constexpr Scene marriage{
    .id = SceneId::marriage,
    .colour = colour::lightGrey,
    .steps = marriageSteps,
    .wait = gameOver,
};

// bus_question: asks whether you know what you are; whatever the answer, the verdict: one who jumps naked under buses.
inline constexpr SceneStep busQuestionSteps[] = {
    blank,
    "  Tiedätkö yhtään mikä olet ? "_ask,
    blank,
    blank,
    "    Olet itsemurha kandinaatti ja pervo tyyppi"_line,
    "    joka hyppii nakuna bussien alle."_line,
    "       GAME OVER"_line,
};
inline constexpr Scene busQuestion{
    .id = SceneId::bus_question,
    .colour = colour::lightBlue,
    .steps = busQuestionSteps,
    .wait = gameOver,
};

inline constexpr Scene homeScenes[] = {home, prankCalls, marriage, busQuestion};

}  // namespace zuba::story
