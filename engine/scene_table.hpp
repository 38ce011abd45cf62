#pragma once

#include <initializer_list>
#include <span>

#include "engine/scene.hpp"
#include "engine/scene_runner.hpp"

namespace zuba {

// Puts the scenes of every branch at the index of their ids. Called in a
// constant expression, so a scene given twice or left out stops the build.
consteval SceneTable makeSceneTable(std::initializer_list<std::span<const Scene>> branches) {
    SceneTable table{};
    std::array<bool, sceneCount> given{};
    for (std::span<const Scene> branch : branches) {
        for (const Scene& scene : branch) {
            if (given[indexOf(scene.id)]) throw "a scene is given twice";
            given[indexOf(scene.id)] = true;
            table[indexOf(scene.id)] = scene;
        }
    }
    for (bool g : given)
        if (!g) throw "a scene is missing";
    return table;
}

// A text line fits on its row and holds no control characters, so no scene
// can wrap, scroll or send a control code by accident.
constexpr bool textIsPrintable(std::string_view text) {
    if (text.size() > 80) return false;
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

constexpr bool menuIsSound(std::span<const Choice> choices) {
    if (choices.size() < 2 || choices.size() > 5) return false;
    for (std::size_t i = 0; i < choices.size(); ++i)
        for (std::size_t j = i + 1; j < choices.size(); ++j)
            if (choices[i].key == choices[j].key) return false;
    return true;
}

constexpr bool stepIsSound(const SceneStep& step) {
    switch (step.kind) {
        case SceneStep::Kind::TextLine:
        case SceneStep::Kind::TypedAnswer:
        case SceneStep::Kind::TypedNumber: return textIsPrintable(step.text);
        case SceneStep::Kind::CursorPlacement:
            return step.first >= 1 && step.first <= 24 && step.second >= 1 && step.second <= 80;
        case SceneStep::Kind::ColourChange: return step.first >= 0 && step.first <= 31;
        case SceneStep::Kind::Pause: return step.first >= 0;
        case SceneStep::Kind::BlankLine: return true;
    }
    return false;
}

// What the game's table must hold before it runs: every scene at its own
// index, valid colours and places, printable texts, sound menus.
constexpr bool sceneTableIsSound(const SceneTable& table) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Scene& scene = table[i];
        if (indexOf(scene.id) != i) return false;
        if (scene.colour && *scene.colour > 31) return false;
        for (const SceneStep& step : scene.steps)
            if (!stepIsSound(step)) return false;
        if (scene.wait.kind == SceneWait::Kind::Menu && !menuIsSound(scene.wait.choices)) return false;
    }
    return true;
}

}  // namespace zuba
