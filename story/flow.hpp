#pragma once

#include "console/palette.hpp"
#include "story/scene_id.hpp"

namespace zuba::story {

// continue_prompt: after every game over, go on ("k") or quit ("e"). Only the
// lower-case letters are choices, though the text names them in capitals.
inline constexpr SceneStep continuePromptSteps[] = {
    blank, blank, blank, blank, "   Haluatko jatkaa (K/E)"_line,
};
inline constexpr Choice continuePromptChoices[] = {
    {'k', SceneId::name_entry},
    {'e', SceneId::farewell},
};
inline constexpr Scene continuePrompt{
    .id = SceneId::continue_prompt,
    .colour = colour::yellow,
    .steps = continuePromptSteps,
    .wait = menu(continuePromptChoices),
};

// farewell: sets no colour, so it shows in the continue prompt's yellow.
inline constexpr SceneStep farewellSteps[] = {
    blank, blank, blank, blank, blank, "       SOLOOOOOONGGG"_line,
};
inline constexpr Scene farewell{
    .id = SceneId::farewell,
    .colour = std::nullopt,
    .steps = farewellSteps,
    .wait = endOfRun,
};

inline constexpr Scene flowScenes[] = {continuePrompt, farewell};

}  // namespace zuba::story
