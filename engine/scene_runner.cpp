#include "engine/scene_runner.hpp"

namespace zuba {

std::optional<SceneId> chosenTarget(std::span<const Choice> choices, const KeyText& key) {
    for (const Choice& choice : choices)
        if (key == std::string_view(&choice.key, 1)) return choice.target;
    return std::nullopt;
}

SceneRunner::SceneRunner(Console& console, std::span<const Scene> scenes, SceneId first)
    : console_(console), scenes_(scenes), first_(first), shown_(first) {}

void SceneRunner::run() {
    SceneId id = first_;
    for (;;) {
        const std::optional<SceneId> next = showScene(id);
        if (!next) console_.endProgram();
        id = *next;
    }
}

std::optional<SceneId> SceneRunner::showScene(SceneId id) {
    shown_ = id;
    const Scene& scene = scenes_[indexOf(id)];
    console_.clearScreen();
    if (scene.colour) console_.setColor(*scene.colour);
    for (const SceneStep& step : scene.steps) carryOut(step);
    switch (scene.wait.kind) {
        case SceneWait::Kind::Menu: return waitMenu(scene.wait.choices);
        case SceneWait::Kind::AnyKey: waitAnyKey(); return scene.wait.target;
        case SceneWait::Kind::StraightOn: return scene.wait.target;
        case SceneWait::Kind::EndOfRun: break;
    }
    return std::nullopt;
}

// A key that is no choice is dropped without a sound: the menu just goes on.
SceneId SceneRunner::waitMenu(std::span<const Choice> choices) {
    for (;;) {
        lastKey_ = console_.pollKey();
        if (lastKey_.empty()) continue;
        if (const auto target = chosenTarget(choices, lastKey_)) return *target;
    }
}

void SceneRunner::waitAnyKey() {
    do {
        lastKey_ = console_.pollKey();
    } while (lastKey_.empty());
}

void SceneRunner::typedAnswer(std::string_view prompt) { lastAnswer_ = console_.inputLine(prompt); }

void SceneRunner::carryOut(const SceneStep& step) {
    switch (step.kind) {
        case SceneStep::Kind::BlankLine: console_.printLine({}); break;
        case SceneStep::Kind::TextLine: console_.printLine(step.text); break;
        case SceneStep::Kind::CursorPlacement: console_.locate(step.row, step.column); break;
        case SceneStep::Kind::ColourChange: console_.setColor(step.colour); break;
        case SceneStep::Kind::TypedAnswer: typedAnswer(step.text); break;
        case SceneStep::Kind::TypedNumber: lastNumber_ = console_.inputNumber(step.text); break;
        case SceneStep::Kind::Pause: console_.pause(step.count); break;
    }
}

}  // namespace zuba
