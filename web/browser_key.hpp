#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "console/key.hpp"

namespace zuba {

// A key press as a web browser reports it: which key it was, what it types,
// and the modifiers held.
struct BrowserKeyEvent {
    std::string_view code;  // KeyboardEvent.code, the physical key: "KeyA", "F1", "Numpad1"; empty for typed text
    std::string_view key;   // KeyboardEvent.key: the character typed ("ä") or the key's name ("ArrowLeft")
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool meta = false;      // the system's own modifier, whose chords belong to the browser
    bool altGraph = false;  // AltGr: the character typed counts, whatever Ctrl and Alt say
};

// The PC key that the browser's key press stands for, as the PC keyboard
// reports it; none for a key that gives the PC no key at all (a modifier
// alone, a chord without a PC code), which the page leaves to the browser.
std::optional<Key> pcKeyOf(const BrowserKeyEvent& event);

// A character typed as text (by a phone's keyboard, a paste or dictation),
// not by a key: its code page 437 code, or the key that a typed line refuses
// with a beep for anything else, a control character such as a tab included.
Key typedTextKey(std::string_view character);

// A PC key as the page keeps it, from its key event to the game's wait for
// it: one whole number, the key's kind times 256 plus its code; -1 for none.
constexpr int pageKeyOf(std::optional<Key> key) { return key ? static_cast<int>(key->kind) << 8 | key->code : -1; }
constexpr Key keyOfPageKey(int pageKey) {
    return {static_cast<Key::Kind>(pageKey >> 8), static_cast<std::uint8_t>(pageKey & 0xff)};
}

}  // namespace zuba
