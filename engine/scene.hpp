#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "console/cp437.hpp"

namespace zuba {

// One value for each of the game's 61 scenes, grouped by the branch that
// holds them.
// clang-format off
enum class SceneId : std::uint8_t {
    // the runner's own
    continue_prompt, farewell,
    // opening and closing
    title, name_entry, the_end,
    // home
    home, prank_calls, marriage, bus_question,
    // outside and the asylum
    outside, horse_spruce, museum_death, asylum, kill_nurse, escape,
    // yard, torture and town
    yard, fertilize, torture_menu, burn_neighbour, town_menu, town_gathering, town_heckle, fridge_code,
    // car theft and chase
    car_menu, lamborghini, ferrari, lada, cadillac, porsche, oil_slick, u_turn, studs, dead_end,
    cow_sky, starve, weapon_menu, laser, bazooka, pump_gun, shotgun,
    // museum, houses and the boss
    museum, mustache, grenade, painting_menu, leonardo, golden_eye, four_houses, apartment_block,
    old_shack, boss_shoots, house_yard, window_jump, knock_door, inside_house, arrested_line,
    greeting_line, see_you_line, shop, steal_food, steal_candy, steal_toys,
};
// clang-format on

inline constexpr std::size_t sceneCount = static_cast<std::size_t>(SceneId::steal_toys) + 1;

constexpr std::size_t indexOf(SceneId id) { return static_cast<std::size_t>(id); }

// One item of a scene, carried out in order after the scene's colour.
struct SceneStep {
    enum class Kind : std::uint8_t {
        BlankLine,        // an empty line: the row stays as it was
        TextLine,         // `text`, written as it stands, blanks at either end included
        CursorPlacement,  // to row `first`, column `second`
        ColourChange,     // to colour `first`
        TypedAnswer,      // a typed text after the prompt `text`
        TypedNumber,      // a typed whole number after the prompt `text`
        Pause,            // `first` counting steps
    };

    Kind kind = Kind::BlankLine;
    std::string_view text;  // code page 437
    std::int32_t first = 0;
    std::int32_t second = 0;
};

inline constexpr SceneStep blank{SceneStep::Kind::BlankLine, {}, 0, 0};

constexpr SceneStep textLine(std::string_view cp437Text) { return {SceneStep::Kind::TextLine, cp437Text}; }
constexpr SceneStep cursorTo(int row, int column) { return {SceneStep::Kind::CursorPlacement, {}, row, column}; }
constexpr SceneStep colourChange(int colour) { return {SceneStep::Kind::ColourChange, {}, colour}; }
constexpr SceneStep pauseSteps(int count) { return {SceneStep::Kind::Pause, {}, count}; }

// The game's texts are written in the source as UTF-8 and held in code page
// 437: "     You are at home."_line.
template <cp437::Utf8Literal S>
consteval SceneStep operator""_line() {
    return textLine(cp437::convert<S>());
}
template <cp437::Utf8Literal S>
consteval SceneStep operator""_ask() {
    return {SceneStep::Kind::TypedAnswer, cp437::convert<S>()};
}
template <cp437::Utf8Literal S>
consteval SceneStep operator""_askNumber() {
    return {SceneStep::Kind::TypedNumber, cp437::convert<S>()};
}

// A menu choice: the one-character key text and the scene it leads to.
struct Choice {
    char key;
    SceneId target;
};

// How a scene ends.
struct SceneWait {
    enum class Kind : std::uint8_t { Menu, AnyKey, StraightOn, EndOfRun };

    Kind kind = Kind::EndOfRun;
    std::span<const Choice> choices;  // a menu's choices in their order
    SceneId target{};                 // where an any-key wait or straight on leads
};

constexpr SceneWait menu(std::span<const Choice> choices) { return {SceneWait::Kind::Menu, choices}; }
constexpr SceneWait anyKey(SceneId target) { return {SceneWait::Kind::AnyKey, {}, target}; }
constexpr SceneWait straightOn(SceneId target) { return {SceneWait::Kind::StraightOn, {}, target}; }
inline constexpr SceneWait endOfRun{SceneWait::Kind::EndOfRun, {}, {}};
// Every game over ends in an any-key wait that leads to the continue prompt.
inline constexpr SceneWait gameOver = anyKey(SceneId::continue_prompt);

// One screen of the game as constant data.
struct Scene {
    SceneId id;
    std::optional<std::uint8_t> colour;  // set right after the screen is cleared; none keeps the colour in force
    std::span<const SceneStep> steps;
    SceneWait wait;
};

}  // namespace zuba
