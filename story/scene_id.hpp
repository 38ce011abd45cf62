#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/scene.hpp"

namespace zuba {

// One value for each scene of the game, grouped by the branch that holds
// them. A new scene goes into its branch's group, before `scene_count`.
// clang-format off
enum class SceneId : std::uint8_t {
    // after a game over: go on or quit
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

    scene_count  // no scene: how many there are
};
// clang-format on

inline constexpr std::size_t sceneCount = indexOf(SceneId::scene_count);

// Every game over ends in an any-key wait that leads to the continue prompt.
inline constexpr SceneWait gameOver = anyKey(SceneId::continue_prompt);

}  // namespace zuba
