#pragma once

#include "console/palette.hpp"
#include "story/scene_id.hpp"

namespace zuba::story {

// car_menu: which car to steal.
inline constexpr SceneStep carMenuSteps[] = {
    blank,
    blank,
    blank,
    "     Minkä kaaran pöllit ?"_line,
    blank,
    "  1.Lamborghini"_line,
    "  2.Ferrari"_line,
    "  3.Lada"_line,
    "  4.Cadillac"_line,
    "  5.Porche Turbo"_line,
};
inline constexpr Choice carMenuChoices[] = {
    {'1', SceneId::lamborghini}, {'2', SceneId::ferrari}, {'3', SceneId::lada},
    {'4', SceneId::cadillac},    {'5', SceneId::porsche},
};
inline constexpr Scene carMenu{
    .id = SceneId::car_menu,
    .colour = colour::lightBlue,
    .steps = carMenuSteps,
    .wait = menu(carMenuChoices),
};

// lamborghini: the police catch up; youth prison until death.
inline constexpr SceneStep lamborghiniSteps[] = {
    blank,
    blank,
    "   NääNäää "_line,
    "   Oh Fak ! "_line,
    "   Pollarit perässä !"_line,
    "   Ne saavuttaa ! Viiuu Viiuu Busted !"_line,
    "   Jouduit ZUBACityn nuorisovankilaan ja viruit"_line,
    "   siellä, kunnes kuolit."_line,
    "           GAME OVER !"_line,
};
inline constexpr Scene lamborghini{
    .id = SceneId::lamborghini,
    .colour = colour::blue,
    .steps = lamborghiniSteps,
    .wait = gameOver,
};

// ferrari: a prototype, drawn as a picture; the computer falls asleep.
inline constexpr SceneStep ferrariSteps[] = {
    blank,
    blank,
    "   Sinulla on Ferrari Turbo 2 Prototyyppi"_line,
    "      _____________"_line,
    "     I             \\"_line,  // ends with one backslash
    "     I_______________\\_____"_line,
    "     I Porche Turbo 2     I"_line,
    "     I____________________I"_line,
    "        O_O          O_O"_line,
    blank,
    "     YESSSSSSSS!!!"_line,
    "     Tietokone nukahti PIUUUUUUUHHHHHHHHHHHH!"_line,
    "          GAME OVER !"_line,
};
inline constexpr Scene ferrari{
    .id = SceneId::ferrari,
    .colour = colour::yellow,
    .steps = ferrariSteps,
    .wait = gameOver,
};

// lada: the car is too slow; busted.
inline constexpr SceneStep ladaSteps[] = {
    blank,
    blank,
    "    Lada on vähän hidas, joten VIIIUUUU"_line,
    "    VIIIUUUUU VIIIIUUUU BUSTED !"_line,
    colourChange(colour::blue),
    blank,
    "      GAME OVER !"_line,
};
inline constexpr Scene lada{
    .id = SceneId::lada,
    .colour = colour::red,
    .steps = ladaSteps,
    .wait = gameOver,
};

// cadillac: no keys; the neighbour comes with an axe.
inline constexpr SceneStep cadillacSteps[] = {
    blank,
    "    Ei ole avaimia ja avaimet ovat naapurilla."_line,
    "    Oh No ! Naapuri tuli tappo sut kirveellä."_line,
    "    Siis tarkoitin...GAME OVER !"_line,
};
inline constexpr Scene cadillac{
    .id = SceneId::cadillac,
    .colour = colour::brightWhite,
    .steps = cadillacSteps,
    .wait = gameOver,
};

// porsche: the car's gadgets; the police follow: drop studs, spill oil or make a U-turn.
inline constexpr SceneStep porscheSteps[] = {
    blank,
    "  Porche Super Turbo V8"_line,
    "  Porchessasi on :"_line,
    blank,
    "  pakoputki, josta putoaa nastoja, öljynvuodatin,"_line,
    "  vesisuojaus ym.(lissää tiiät myähemmi)"_line,
    "  Poliisit ovat perässä."_line,
    "  Mitä teet ? "_line,
    blank,
    "  1.Pudotat nastoja"_line,
    "  2.Vuodatat öljyä"_line,
    "  3.U-käännös"_line,
};
inline constexpr Choice porscheChoices[] = {
    {'1', SceneId::studs},
    {'2', SceneId::oil_slick},
    {'3', SceneId::u_turn},
};
inline constexpr Scene porsche{
    .id = SceneId::porsche,
    .colour = colour::lightGreen,
    .steps = porscheSteps,
    .wait = menu(porscheChoices),
};

// oil_slick: a crash, the asylum, sent to the moon for life.
inline constexpr SceneStep oilSlickSteps[] = {
    blank,
    blank,
    "   Valutat öljyä ja valutat öljyä, mutta"_line,
    "   törmäsit tolppaan ja jouduit mielisairaalaan."_line,
    "   Siellä sinua luultiin humanoidiksi ja lähetettiin"_line,
    "   kuuhun. Siellä viruit koko loppuelämäsi. THE END"_line,
};
inline constexpr Scene oilSlick{
    .id = SceneId::oil_slick,
    .colour = colour::red,
    .steps = oilSlickSteps,
    .wait = gameOver,
};

// u_turn: the police car comes head-on; all die.
inline constexpr SceneStep uTurnSteps[] = {
    blank,
    blank,
    "    Minä ainakin olisin tehnyt mieluummin itsari,"_line,
    "    mutta ei kun ei"_line,
    "    Polkekaara tuli suoraan päin ja KUOLITTE kaikki."_line,
    "           GAME OVER"_line,
};
inline constexpr Scene uTurn{
    .id = SceneId::u_turn,
    .colour = colour::lightCyan,
    .steps = uTurnSteps,
    .wait = gameOver,
};

// studs: the police tyres burst; turn right or left.
inline constexpr SceneStep studsSteps[] = {
    blank,
    blank,
    "    Pudotit nastoja ja poliisien renkaat pamahtavat."_line,
    "    Minne käännyt ? "_line,
    blank,
    "  1.Oikealle"_line,
    "  2.Vasemmalle"_line,
};
inline constexpr Choice studsChoices[] = {
    {'1', SceneId::dead_end},
    {'2', SceneId::cow_sky},
};
inline constexpr Scene studs{
    .id = SceneId::studs,
    .colour = colour::green,
    .steps = studsSteps,
    .wait = menu(studsChoices),
};

// dead_end: a dead end; the car goes bang and its doors stay locked.
inline constexpr SceneStep deadEndSteps[] = {
    blank,
    blank,
    "     Umpikuja"_line,
    "     Autosi pamahti, ovet jäivät lukkoon ja "_line,
    "             Game Over "_line,
};
inline constexpr Scene deadEnd{
    .id = SceneId::dead_end,
    .colour = colour::lightCyan,
    .steps = deadEndSteps,
    .wait = gameOver,
};

// cow_sky: turned left: a cow in the sky; shoot it or drive on.
inline constexpr SceneStep cowSkySteps[] = {
    blank,
    blank,
    blank,
    "      Käännyit vasemmalle ja näet lehmän taivaalla."_line,
    "      Mitä teet ? "_line,
    blank,
    "    1.Ammut lehmää."_line,
    "    2.Jatkat matkaa."_line,
};
inline constexpr Choice cowSkyChoices[] = {
    {'1', SceneId::weapon_menu},
    {'2', SceneId::starve},
};
inline constexpr Scene cowSky{
    .id = SceneId::cow_sky,
    .colour = colour::green,
    .steps = cowSkySteps,
    .wait = menu(cowSkyChoices),
};

// starve: starved to death.
inline constexpr SceneStep starveSteps[] = {
    "     Kuolit nälkään."_line,
    "     Game Over"_line,
};
inline constexpr Scene starve{
    .id = SceneId::starve,
    .colour = colour::blue,
    .steps = starveSteps,
    .wait = gameOver,
};

// weapon_menu: what to shoot the cow with.
inline constexpr SceneStep weaponMenuSteps[] = {
    blank,
    blank,
    "     Millä ammut ? "_line,
    blank,
    "    1.Haulikko."_line,
    "    2.Laser."_line,
    "    3.Sinko."_line,
    "    4.Pumppis."_line,
};
inline constexpr Choice weaponMenuChoices[] = {
    {'1', SceneId::shotgun},
    {'2', SceneId::laser},
    {'3', SceneId::bazooka},
    {'4', SceneId::pump_gun},
};
inline constexpr Scene weaponMenu{
    .id = SceneId::weapon_menu,
    .colour = colour::lightRed,
    .steps = weaponMenuSteps,
    .wait = menu(weaponMenuChoices),
};

// laser: the laser goes through the cow; starved.
inline constexpr SceneStep laserSteps[] = {
    blank,
    blank,
    blank,
    "      Ammuit laserilla lehmän läpi."_line,
    "      Lehmä luuli vain, että lensi savun läpi."_line,
    "      Et saanut mitään syötävää ja kuolit nälkään."_line,
    "             GAME OVER "_line,
};
inline constexpr Scene laser{
    .id = SceneId::laser,
    .colour = colour::yellow,
    .steps = laserSteps,
    .wait = gameOver,
};

// bazooka: the wind blows the shot into the car.
inline constexpr SceneStep bazookaSteps[] = {
    blank,
    blank,
    "    Tuuli on juuri sopivan kova ja"_line,
    "    HUPS ! Tuuli sinkosi paukun autoosi ja"_line,
    "    kuului vain MÄISKIS ja PAMAUS."_line,
    "        GAME OVER "_line,
};
inline constexpr Scene bazooka{
    .id = SceneId::bazooka,
    .colour = colour::lightGreen,
    .steps = bazookaSteps,
    .wait = gameOver,
};

// pump_gun: the cow blows to pieces; starved.
inline constexpr SceneStep pumpGunSteps[] = {
    blank,
    blank,
    "    PUTUMMM ! Lehmäsi räjähti kappaleiksi."_line,
    "    Et saanut mitään syötävää ja kuolit nälkään."_line,
    "             GAME OVER"_line,
};
inline constexpr Scene pumpGun{
    .id = SceneId::pump_gun,
    .colour = colour::lightMagenta,
    .steps = pumpGunSteps,
    .wait = gameOver,
};

// shotgun: jackpot: the cow for lunch; the journey goes on.
inline constexpr SceneStep shotgunSteps[] = {
    blank,
    blank,
    "     Ammuit haulikolla ja JACKPOT !"_line,
    "     Sait lounaaksesi lehmän."_line,
    "     Söit sen ja jatkoit matkaa."_line,
};
inline constexpr Scene shotgun{
    .id = SceneId::shotgun,
    .colour = colour::lightGrey,
    .steps = shotgunSteps,
    .wait = anyKey(SceneId::museum),
};

inline constexpr Scene carChaseScenes[] = {carMenu,    lamborghini, ferrari, lada,    cadillac, porsche,
                                           oilSlick,   uTurn,       studs,   deadEnd, cowSky,   starve,
                                           weaponMenu, laser,       bazooka, pumpGun, shotgun};

}  // namespace zuba::story
