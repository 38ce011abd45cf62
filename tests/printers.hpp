#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string_view>

#include "app/scene_table.hpp"
#include "console/cp437.hpp"
#include "console/key.hpp"

namespace zuba {

// A failed comparison shows a scene by its number and its first line of
// text, as the player would know it, instead of a raw byte.
inline void PrintTo(SceneId id, std::ostream* out) {
    *out << "scene " << indexOf(id);
    if (indexOf(id) >= sceneCount) return;
    for (const SceneStep& step : gameScenes[indexOf(id)].steps) {
        if (step.kind != SceneStep::Kind::TextLine) continue;
        std::string_view text = step.text;
        text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
        *out << " \"";
        for (char c : text) *out << cp437::glyph(static_cast<std::uint8_t>(c));
        *out << '"';
        return;
    }
}

// A key text with its control characters and code 0 spelled out.
inline void PrintTo(const KeyText& key, std::ostream* out) {
    *out << '"';
    for (char c : key.view()) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x20 || code >= 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", code);
            *out << escaped;
        } else {
            *out << c;
        }
    }
    *out << '"';
}

}  // namespace zuba
