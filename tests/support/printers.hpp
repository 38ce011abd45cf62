#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

#include "console/cp437.hpp"
#include "console/key.hpp"
#include "story/game.hpp"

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

inline void PrintTo(SceneWait::Kind kind, std::ostream* out) {
    switch (kind) {
        case SceneWait::Kind::Menu: *out << "menu"; return;
        case SceneWait::Kind::AnyKey: *out << "any key"; return;
        case SceneWait::Kind::StraightOn: *out << "straight on"; return;
        case SceneWait::Kind::EndOfRun: *out << "end of run"; return;
    }
    *out << "wait " << static_cast<int>(kind);
}

namespace testing {

// Bytes in double quotes with every control character, code 0 and every
// byte past ASCII spelled out in hexadecimal, on one line.
inline std::string visibleBytes(std::string_view bytes) {
    std::string shown = "\"";
    for (char c : bytes) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x20 || code >= 0x7f || c == '"' || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", code);
            shown += escaped;
        } else {
            shown += c;
        }
    }
    return shown + '"';
}

}  // namespace testing

inline void PrintTo(const KeyText& key, std::ostream* out) { *out << testing::visibleBytes(key.view()); }

// Lets a failed comparison name the key instead of showing raw bytes.
inline void PrintTo(const Key& key, std::ostream* out) {
    switch (key.kind) {
        case Key::Kind::Character: *out << "char " << static_cast<int>(key.code); return;
        case Key::Kind::Extended: *out << "ext " << static_cast<int>(key.code); return;
        case Key::Kind::Break: *out << "Ctrl-Break"; return;
        case Key::Kind::Foreign: *out << "a character code page 437 lacks"; return;
    }
}

}  // namespace zuba
