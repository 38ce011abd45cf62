#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "console/cp437.hpp"

namespace zuba {

// The identifier of a scene. The story gives its values, one for each of its
// scenes; the engine only carries them from a wait to the table.
enum class SceneId : std::uint8_t;

constexpr std::size_t indexOf(SceneId id) { return static_cast<std::size_t>(id); }

// One item of a scene, carried out in order after the scene's colour.
struct SceneStep {
    enum class Kind : std::uint8_t {
        BlankLine,        // an empty line: the row stays as it was
        TextLine,         // `text`, written as it stands, blanks at either end included
        CursorPlacement,  // to `row` and `column`
        ColourChange,     // to `colour`
        TypedAnswer,      // a typed text after the prompt `text`
        TypedNumber,      // a typed whole number after the prompt `text`
        Pause,            // `count` counting steps
    };

    Kind kind = Kind::BlankLine;
    std::string_view text{};  // a text line or a prompt, in code page 437
    std::int32_t row = 0;     // where a cursor placement goes, counted from 1
    std::int32_t column = 0;
    std::int32_t colour = 0;  // a colour change's colour number, 0 to 31
    std::int32_t count = 0;   // a pause's count of steps
};

inline constexpr SceneStep blank{.kind = SceneStep::Kind::BlankLine};

constexpr SceneStep textLine(std::string_view cp437Text) {
    return {.kind = SceneStep::Kind::TextLine, .text = cp437Text};
}
constexpr SceneStep cursorTo(int row, int column) {
    return {.kind = SceneStep::Kind::CursorPlacement, .row = row, .column = column};
}
constexpr SceneStep colourChange(int colour) { return {.kind = SceneStep::Kind::ColourChange, .colour = colour}; }
constexpr SceneStep pauseSteps(int count) { return {.kind = SceneStep::Kind::Pause, .count = count}; }

// The game's texts are written in the source as UTF-8 and held in code page
// 437: "     You are at home."_line.
template <cp437::Utf8Literal S>
consteval SceneStep operator""_line() {
    return textLine(cp437::convert<S>());
}
template <cp437::Utf8Literal S>
consteval SceneStep operator""_ask() {
    return {.kind = SceneStep::Kind::TypedAnswer, .text = cp437::convert<S>()};
}
template <cp437::Utf8Literal S>
consteval SceneStep operator""_askNumber() {
    return {.kind = SceneStep::Kind::TypedNumber, .text = cp437::convert<S>()};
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

// One screen of the game as constant data.
struct Scene {
    SceneId id;
    std::optional<std::uint8_t> colour;  // set right after the screen is cleared; none keeps the colour in force
    std::span<const SceneStep> steps;
    SceneWait wait;
};

}  // namespace zuba
