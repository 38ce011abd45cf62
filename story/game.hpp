#pragma once

#include <cstddef>

#include "engine/scene_table.hpp"
#include "story/car_chase.hpp"
#include "story/closing.hpp"
#include "story/flow.hpp"
#include "story/home.hpp"
#include "story/museum.hpp"
#include "story/opening.hpp"
#include "story/outside.hpp"
#include "story/scene_id.hpp"
#include "story/yard.hpp"

namespace zuba {

// The whole game: the opening and closing, what follows a game over, and
// the story's five branches.
inline constexpr auto gameScenes = makeSceneTable<sceneCount>({
    story::flowScenes,
    story::openingScenes,
    story::closingScenes,
    story::homeScenes,
    story::outsideScenes,
    story::yardScenes,
    story::carChaseScenes,
    story::museumScenes,
});

// Every run starts with the title.
inline constexpr SceneId firstScene = SceneId::title;

// The game's texts are at most 61 characters long, so that none reaches the
// end of its row, where the cursor would stand past the edge.
inline constexpr std::size_t longestGameText = 61;

static_assert(sceneTableIsSound(gameScenes));
static_assert(longestText(gameScenes) <= longestGameText, "a text of the game is longer than 61 characters");

}  // namespace zuba
