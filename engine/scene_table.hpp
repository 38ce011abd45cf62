#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>

#include "console/cp437.hpp"
#include "console/screen.hpp"
#include "engine/scene.hpp"

namespace zuba {

// Puts the scenes of every branch at the index of their ids, in a table of
// `Count` scenes. Called in a constant expression, so a scene given twice,
// left out or past the count stops the build.
template <std::size_t Count>
consteval std::array<Scene, Count> makeSceneTable(std::initializer_list<std::span<const Scene>> branches) {
    std::array<Scene, Count> table{};
    std::array<bool, Count> given{};
    for (std::span<const Scene> branch : branches) {
        for (const Scene& scene : branch) {
            if (indexOf(scene.id) >= Count) throw "a scene's id is past the count of scenes";
            if (given[indexOf(scene.id)]) throw "a scene is given twice";
            given[indexOf(scene.id)] = true;
            table[indexOf(scene.id)] = scene;
        }
    }
    for (bool g : given)
        if (!g) throw "a scene is missing";
    return table;
}

// A menu offers this many choices at the fewest and at the most.
inline constexpr std::size_t fewestChoices = 2;
inline constexpr std::size_t mostChoices = 5;

// A text line fits on its row and holds no control characters, so no scene
// can wrap, scroll or send a control code by accident.
constexpr bool textIsPrintable(std::string_view text) {
    if (text.size() > screenColumns) return false;
    for (char c : text)
        if (cp437::isControlCharacter(static_cast<unsigned char>(c))) return false;
    return true;
}

constexpr bool menuIsSound(std::span<const Choice> choices) {
    if (choices.size() < fewestChoices || choices.size() > mostChoices) return false;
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
        // A scene writes in the text window alone, never on row 25.
        case SceneStep::Kind::CursorPlacement:
            return step.row >= 1 && step.row <= windowLastRow && step.column >= 1 && step.column <= screenColumns;
        case SceneStep::Kind::ColourChange: return Screen::validColour(step.colour);
        case SceneStep::Kind::Pause: return step.count >= 0;
        case SceneStep::Kind::BlankLine: return true;
    }
    return false;
}

// Every scene that a wait leads to stands in the table.
constexpr bool targetsAreKnown(const SceneWait& wait, std::size_t sceneCount) {
    switch (wait.kind) {
        case SceneWait::Kind::Menu:
            for (const Choice& choice : wait.choices)
                if (indexOf(choice.target) >= sceneCount) return false;
            return true;
        case SceneWait::Kind::AnyKey:
        case SceneWait::Kind::StraightOn: return indexOf(wait.target) < sceneCount;
        case SceneWait::Kind::EndOfRun: return true;
    }
    return false;
}

// What a game's table must hold before it runs: every scene at its own
// index, valid colours and places, printable texts, sound menus, and no wait
// that leads out of the table.
constexpr bool sceneTableIsSound(std::span<const Scene> table) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Scene& scene = table[i];
        if (indexOf(scene.id) != i) return false;
        if (scene.colour && !Screen::validColour(*scene.colour)) return false;
        for (const SceneStep& step : scene.steps)
            if (!stepIsSound(step)) return false;
        if (scene.wait.kind == SceneWait::Kind::Menu && !menuIsSound(scene.wait.choices)) return false;
        if (!targetsAreKnown(scene.wait, table.size())) return false;
    }
    return true;
}

// The length of the longest text of the table's lines and prompts.
constexpr std::size_t longestText(std::span<const Scene> table) {
    std::size_t longest = 0;
    for (const Scene& scene : table)
        for (const SceneStep& step : scene.steps)
            if (step.text.size() > longest) longest = step.text.size();
    return longest;
}

}  // namespace zuba
