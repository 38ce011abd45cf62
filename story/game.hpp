#pragma once

#include "engine/closing.hpp"
#include "engine/flow.hpp"
#include "engine/opening.hpp"
#include "engine/scene_table.hpp"
#include "story/car_chase.hpp"
#include "story/home.hpp"
#include "story/museum.hpp"
#include "story/outside.hpp"
#include "story/yard.hpp"

namespace zuba {

// The whole game: the runner's own scenes, the opening and closing, and the
// story's five branches.
inline constexpr SceneTable gameScenes = makeSceneTable({
    engine::flowScenes,
    engine::openingScenes,
    engine::closingScenes,
    story::homeScenes,
    story::outsideScenes,
    story::yardScenes,
    story::carChaseScenes,
    story::museumScenes,
});

static_assert(sceneTableIsSound(gameScenes));

}  // namespace zuba
