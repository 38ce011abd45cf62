#pragma once

#include "console/palette.hpp"
#include "console/text_mode.hpp"
#include "story/scene_id.hpp"

namespace zuba::story {

// museum: driving on, the player comes to a museum and goes in: steal a painting, draw a moustache on the Mona Lisa, or
// throw a hand grenade.
inline constexpr SceneStep museumSteps[] = {
    blank,
    "       Jatkat matkaa ja vastaan tulee museo."_line,
    "       Pysähdyt museon kohdalle ja menet sisään."_line,
    "       Olet nyt museossa, mitä teet ? "_line,
    blank,
    "   1.Pöllit taulun."_line,
    "   2.Piirrät viikset Mona Lisaan."_line,
    "   3.Heität kässärillä."_line,
};
inline constexpr Choice museumChoices[] = {
    {'1', SceneId::painting_menu},
    {'2', SceneId::mustache},
    {'3', SceneId::grenade},
};
inline constexpr Scene museum{
    .id = SceneId::museum,
    .colour = colour::blue,
    .steps = museumSteps,
    .wait = menu(museumChoices),
};

// mustache: a baby would draw better; the nose sticks to the painting, a small boy kicks the player onto spikes.
inline constexpr SceneStep mustacheSteps[] = {
    "  Pikkuvauvakin osaisi piirtää paremmin!"_line,
    "  Nenäsi jäi kiinni tauluun ja pikkupoika"_line,
    "  potkaisi sinulta jalat alta."_line,
    "  Lensit piikkeihin ja kuolit."_line,
    "    Game Over"_line,
};
inline constexpr Scene mustache{
    .id = SceneId::mustache,
    .colour = colour::magenta,
    .steps = mustacheSteps,
    .wait = gameOver,
};

// grenade: the grenade goes off; bones fly all over the town.
inline constexpr SceneStep grenadeSteps[] = {
    blank,
    "   Heitit kässärillä ja PIUUUUUU! "_line,
    "   Luusi lensi ympäri ZUBACityä."_line,
    "       GAME OVER"_line,
};
inline constexpr Scene grenade{
    .id = SceneId::grenade,
    .colour = colour::lightGrey,
    .steps = grenadeSteps,
    .wait = gameOver,
};

// painting_menu: which painting to steal.
inline constexpr SceneStep paintingMenuSteps[] = {
    blank,
    "     Minkä taulun pöllit ? "_line,
    blank,
    "   1.Mona Lisa."_line,
    "   2.Leonardo Da Vinci."_line,
    "   3.Golden eye."_line,
};
inline constexpr Choice paintingMenuChoices[] = {
    {'1', SceneId::four_houses},
    {'2', SceneId::leonardo},
    {'3', SceneId::golden_eye},
};
inline constexpr Scene paintingMenu{
    .id = SceneId::painting_menu,
    .colour = blinking(colour::green),
    .steps = paintingMenuSteps,
    .wait = menu(paintingMenuChoices),
};

// leonardo: sirens; no time to think; death.
inline constexpr SceneStep leonardoSteps[] = {
    blank,
    blank,
    "   PIIPAA PIIPAA VIIUU VIIUU "_line,
    "   Ei aikaa miettimiseen KUOLIT!"_line,
    "         Game Over"_line,
};
inline constexpr Scene leonardo{
    .id = SceneId::leonardo,
    .colour = colour::magenta,
    .steps = leonardoSteps,
    .wait = gameOver,
};

// golden_eye: there is no such painting; the computer shuts down.
inline constexpr SceneStep goldenEyeSteps[] = {
    blank,
    blank,
    "    Ei sellaista olekkaaan!"_line,
    "   Tiatokone sammu! PIUUUUUUUUUUUUUU!"_line,
};
inline constexpr Scene goldenEye{
    .id = SceneId::golden_eye,
    .colour = colour::brown,
    .steps = goldenEyeSteps,
    .wait = gameOver,
};

// four_houses: the painting is stolen, sirens sound, the player jumps into the car; four houses ahead.
inline constexpr SceneStep fourHousesSteps[] = {
    blank,
    blank,
    "    Varastit taulun ja VIIUU VIIUU "_line,
    "    kuulet sireenien soivan."_line,
    "    Lähdet pois ja hyppäät autoon."_line,
    "    Edessäsi näkyy neljä taloa."_line,
    "    Mihin meet ?"_line,
    blank,
    "   1.Kerrostaloon"_line,
    "   2.Vanhaan rähjään"_line,
    "   3.Omakotitaloon"_line,
    "   4.Kauppaan"_line,
};
inline constexpr Choice fourHousesChoices[] = {
    {'1', SceneId::apartment_block},
    {'2', SceneId::old_shack},
    {'3', SceneId::house_yard},
    {'4', SceneId::shop},
};
inline constexpr Scene fourHouses{
    .id = SceneId::four_houses,
    .colour = colour::darkGrey,
    .steps = fourHousesSteps,
    .wait = menu(fourHousesChoices),
};

// apartment_block: busted.
inline constexpr SceneStep apartmentBlockSteps[] = {
    blank,
    "   VIIUU VIIUU BUSTED ! "_line,
    "      GAME OVER"_line,
};
inline constexpr Scene apartmentBlock{
    .id = SceneId::apartment_block,
    .colour = colour::cyan,
    .steps = apartmentBlockSteps,
    .wait = gameOver,
};

// old_shack: the boss waits in the old shack and asks for the Mona Lisa: hand it over or refuse.
inline constexpr SceneStep oldShackSteps[] = {
    blank,
    blank,
    "   Menit vanhaan rähjään ja näät pomosi siellä."_line,
    "   Pomo pyytää Mona Lisaa."_line,
    "   Mitä teet ? "_line,
    blank,
    "  1.Annat Mona Lisan."_line,
    "  2.Sanot ettei se käy."_line,
};
inline constexpr Choice oldShackChoices[] = {
    {'1', SceneId::the_end},
    {'2', SceneId::boss_shoots},
};
inline constexpr Scene oldShack{
    .id = SceneId::old_shack,
    .colour = colour::magenta,
    .steps = oldShackSteps,
    .wait = menu(oldShackChoices),
};

// boss_shoots: the boss shoots the player.
inline constexpr SceneStep bossShootsSteps[] = {
    blank,
    "    Pomosi ampui sinut"_line,
    "    ja poltti sen jälkeen."_line,
    "        GAME OVER "_line,
};
inline constexpr Scene bossShoots{
    .id = SceneId::boss_shoots,
    .colour = colour::red,
    .steps = bossShootsSteps,
    .wait = gameOver,
};

// house_yard: the yard of a detached house: break the door, jump in through the window, or knock.
inline constexpr SceneStep houseYardSteps[] = {
    blank,
    "   Olet omakotitalon pihassa."_line,
    "    Mitä teet ? "_line,
    blank,
    "   1.Rikot oven."_line,
    "   2.Hyppäät ikkunasta sisään."_line,
    "   3.Koputat oveen."_line,
};
inline constexpr Choice houseYardChoices[] = {
    {'1', SceneId::inside_house},
    {'2', SceneId::window_jump},
    {'3', SceneId::knock_door},
};
inline constexpr Scene houseYard{
    .id = SceneId::house_yard,
    .colour = colour::lightGreen,
    .steps = houseYardSteps,
    .wait = menu(houseYardChoices),
};

// window_jump: the jump was for nothing.
inline constexpr SceneStep windowJumpSteps[] = {
    blank,
    "      Ihan turhaan hyppäsit."_line,
    "       GAME OVER"_line,
};
inline constexpr Scene windowJump{
    .id = SceneId::window_jump,
    .colour = colour::lightGreen,
    .steps = windowJumpSteps,
    .wait = gameOver,
};

// knock_door: a policeman shouts freeze, and the player freezes.
inline constexpr SceneStep knockDoorSteps[] = {
    blank,
    "    Et ehdi tehdä mitään, kun poliisi huutaa:"_line,
    "   FREEZE ! Jäädyit sanan mukaisesti."_line,
    "         Game Over"_line,
};
inline constexpr Scene knockDoor{
    .id = SceneId::knock_door,
    .colour = colour::green,
    .steps = knockDoorSteps,
    .wait = gameOver,
};

// inside_house: inside the house: what to say.
inline constexpr SceneStep insideHouseSteps[] = {
    blank,
    "   Olet nyt sisällä."_line,
    "    Mitä sanot ? "_line,
    blank,
    "  1.You are arrested."_line,
    "  2.Päivää olen ZUBA."_line,
    "  3.See you later."_line,
};
inline constexpr Choice insideHouseChoices[] = {
    {'1', SceneId::arrested_line},
    {'2', SceneId::greeting_line},
    {'3', SceneId::see_you_line},
};
inline constexpr Scene insideHouse{
    .id = SceneId::inside_house,
    .colour = colour::lightMagenta,
    .steps = insideHouseSteps,
    .wait = menu(insideHouseChoices),
};

// arrested_line: a robbery, but the police in the yard arrest the player.
inline constexpr SceneStep arrestedLineSteps[] = {
    blank,
    blank,
    "   You are arrested ! Ryöstät heidät, mutta"_line,
    "   pollarit olivat pihassa ja pidättivät sinut."_line,
    "   Ei hyvi käyny ! "_line,
    "      GAME OVER"_line,
};
inline constexpr Scene arrestedLine{
    .id = SceneId::arrested_line,
    .colour = colour::cyan,
    .steps = arrestedLineSteps,
    .wait = gameOver,
};

// greeting_line: no time to say a word; death.
inline constexpr SceneStep greetingLineSteps[] = {
    "   Et ehtinyt sano halkaistua sanaakaan, kun...."_line,
    "   ....ÖÖÖÖÖHHHHH(kuolit koska olet ZUBA)"_line,
    "        GAME OVER"_line,
};
inline constexpr Scene greetingLine{
    .id = SceneId::greeting_line,
    .colour = colour::blue,
    .steps = greetingLineSteps,
    .wait = gameOver,
};

// see_you_line: looking back, the player sees the police kill them.
inline constexpr SceneStep seeYouLineSteps[] = {
    blank,
    blank,
    "    See you later ! "_line,
    "    Kun katsoit taaksesi, näit miten poliisit tapp..."_line,
    "    (.....oivat sinut)"_line,
    "          Game Over"_line,
};
inline constexpr Scene seeYouLine{
    .id = SceneId::see_you_line,
    .colour = colour::green,
    .steps = seeYouLineSteps,
    .wait = gameOver,
};

// shop: what to steal from the shop: food, candy or toys.
inline constexpr SceneStep shopSteps[] = {
    blank, "     Mitä pöllit ? "_line, blank, "  1.Ruokaa"_line, "  2.Karkkia"_line, "  3.Leluja"_line,
};
inline constexpr Choice shopChoices[] = {
    {'1', SceneId::steal_food},
    {'2', SceneId::steal_candy},
    {'3', SceneId::steal_toys},
};
inline constexpr Scene shop{
    .id = SceneId::shop,
    .colour = colour::magenta,
    .steps = shopSteps,
    .wait = menu(shopChoices),
};

// steal_food: the computer falls asleep.
inline constexpr SceneStep stealFoodSteps[] = {
    blank,
    " Tietokone nukahti KROOOOOHHHH....."_line,
};
inline constexpr Scene stealFood{
    .id = SceneId::steal_food,
    .colour = colour::lightRed,
    .steps = stealFoodSteps,
    .wait = gameOver,
};

// steal_candy: too much candy; the stomach bursts.
inline constexpr SceneStep stealCandySteps[] = {
    blank, blank, blank, "     Pöllit karkkia ja söit niitä liikaa."_line, "     Mahasi räjähti.KUOLIT.   "_line,
};
inline constexpr Scene stealCandy{
    .id = SceneId::steal_candy,
    .colour = colour::cyan,
    .steps = stealCandySteps,
    .wait = gameOver,
};

// steal_toys: robbing toys is too big a thing to tell.
inline constexpr SceneStep stealToysSteps[] = {
    blank,
    blank,
    " Lelujen ryöstäminen on jo niin iso asia, että"_line,
    " FFFFFFFFFFFFFFFF(en voi kertoa enempääYHYHYHYHYHYYYYYYYY!!!)"_line,
    "         GAME OVER "_line,
};
inline constexpr Scene stealToys{
    .id = SceneId::steal_toys,
    .colour = colour::lightGreen,
    .steps = stealToysSteps,
    .wait = gameOver,
};

inline constexpr Scene museumScenes[] = {museum,     mustache,       grenade,      paintingMenu, leonardo,   goldenEye,
                                         fourHouses, apartmentBlock, oldShack,     bossShoots,   houseYard,  windowJump,
                                         knockDoor,  insideHouse,    arrestedLine, greetingLine, seeYouLine, shop,
                                         stealFood,  stealCandy,     stealToys};

}  // namespace zuba::story
