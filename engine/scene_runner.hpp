#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "engine/scene.hpp"

namespace zuba {

// The menu choice that a key text picks, if any: texts are equal only with
// the same length and characters, so an extended key never picks one.
std::optional<SceneId> chosenTarget(std::span<const Choice> choices, const KeyText& key);

// Shows scenes through the console and follows their waits. Its state is the
// scene on screen and the last key, answer and number; only the scene on
// screen decides anything.
class SceneRunner {
public:
    // `scenes` holds every scene of the game at the index of its id, as
    // makeSceneTable puts them; a run starts with `first`.
    SceneRunner(Console& console, std::span<const Scene> scenes, SceneId first);

    // Shows the first scene and follows the waits until a scene ends the run.
    [[noreturn]] void run();
    // Carries out one scene; gives where its wait leads, or none for the end of the run.
    std::optional<SceneId> showScene(SceneId id);
    SceneId waitMenu(std::span<const Choice> choices);
    void waitAnyKey();
    void typedAnswer(std::string_view prompt);

    const KeyText& lastKey() const { return lastKey_; }
    const std::string& lastAnswer() const { return lastAnswer_; }
    std::int16_t lastNumber() const { return lastNumber_; }
    SceneId shownScene() const { return shown_; }

private:
    void carryOut(const SceneStep& step);

    Console& console_;
    std::span<const Scene> scenes_;
    SceneId first_;
    SceneId shown_;
    KeyText lastKey_;              // the latest poll of any wait, empty after a poll that found nothing
    std::string lastAnswer_;       // the latest typed answer; nothing reads it
    std::int16_t lastNumber_ = 0;  // the latest typed number; nothing reads it
};

}  // namespace zuba
