#include "web/browser_key.hpp"

#include <array>
#include <cstdint>

#include "console/cp437.hpp"
#include "console/pc_keys.hpp"

namespace zuba {

namespace {

using modifier::alt;
using modifier::ctrl;
using modifier::shift;

// The modifiers held; none with AltGr, the layout's third level, whose
// character is typed whatever Ctrl and Alt say.
Mods held(const BrowserKeyEvent& event) {
    if (event.altGraph) return 0;
    return static_cast<Mods>((event.shift ? shift : 0) | (event.alt ? alt : 0) | (event.ctrl ? ctrl : 0));
}

// The one character of a key that types one, decoded from UTF-8; none for a
// key's name ("Enter", "Dead", "Unidentified").
std::optional<char32_t> singleCharacter(std::string_view key) {
    if (key.empty()) return std::nullopt;
    const std::optional<cp437::DecodedUtf8> decoded = cp437::decodeUtf8(key.data(), key.size());
    if (!decoded || decoded->length != key.size()) return std::nullopt;
    return decoded->character;
}

// The letter of a "KeyA" to "KeyZ" code, upper case; 0 for any other key.
char letterOfCode(std::string_view code) {
    if (code.size() != 4 || !code.starts_with("Key") || code[3] < 'A' || code[3] > 'Z') return 0;
    return code[3];
}

// Alt gives a PC key only with a letter, a digit, minus or equals, each by
// the place of its key whatever the layout prints on it.
std::optional<Key> altChord(std::string_view code) {
    if (const char letter = letterOfCode(code)) return altKey(static_cast<std::uint32_t>(letter));
    if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9')
        return altKey(static_cast<std::uint32_t>(code[5]));
    if (code == "Minus") return altKey('-');
    if (code == "Equal") return altKey('=');
    return std::nullopt;
}

// Ctrl with a letter, '[', '\' or ']' gives its control code. A letter is
// taken as the layout types it; on a layout without Latin letters, by the
// place of its key.
std::optional<Key> ctrlChord(char32_t c, std::string_view code) {
    if (const std::optional<Key> key = ctrlKey(c)) return key;
    if (const char letter = letterOfCode(code)) return ctrlKey(static_cast<std::uint32_t>(letter));
    if (code == "BracketLeft") return ctrlKey('[');
    if (code == "Backslash") return ctrlKey('\\');
    if (code == "BracketRight") return ctrlKey(']');
    return std::nullopt;
}

// A character the layout types: its code page 437 code, or a key that a
// typed line refuses with a beep where the code page lacks it. A keypad key
// with Num Lock types its character as the layout has it (a comma for the
// decimal point on some).
std::optional<Key> characterKey(char32_t c, std::string_view code, Mods mods) {
    if (code.starts_with("Numpad")) return keypadCharacter(c, mods);
    if (mods & alt) return altChord(code);
    if (mods & ctrl) return ctrlChord(c, code);
    if (cp437::isControlCharacter(c)) return std::nullopt;
    return typedCharacter(c);
}

// "F1" to "F12"; 0 for any other name.
int functionNumber(std::string_view name) {
    if (name.size() < 2 || name.size() > 3 || name[0] != 'F') return 0;
    int number = 0;
    for (const char c : name.substr(1)) {
        if (c < '0' || c > '9') return 0;
        number = number * 10 + (c - '0');
    }
    return number >= 1 && number <= 12 && name[1] != '0' ? number : 0;
}

struct KeyName {
    std::string_view name;  // KeyboardEvent.key
    NamedKey key;
    Mods implied;  // modifiers that the name itself stands for
};

// The browser's names of the keys that type no character. The keypad's keys
// without Num Lock are named as the cursor keys they stand for; browsers
// name Pause "Cancel" while Ctrl is held.
constexpr auto keyNames = std::to_array<KeyName>({
    {"Enter", NamedKey::Enter, 0},
    {"Escape", NamedKey::Esc, 0},
    {"Tab", NamedKey::Tab, 0},
    {"Backspace", NamedKey::Backspace, 0},
    {"ArrowUp", NamedKey::Up, 0},
    {"ArrowDown", NamedKey::Down, 0},
    {"ArrowLeft", NamedKey::Left, 0},
    {"ArrowRight", NamedKey::Right, 0},
    {"Home", NamedKey::Home, 0},
    {"End", NamedKey::End, 0},
    {"PageUp", NamedKey::PageUp, 0},
    {"PageDown", NamedKey::PageDown, 0},
    {"Insert", NamedKey::Insert, 0},
    {"Delete", NamedKey::Delete, 0},
    {"Pause", NamedKey::Pause, 0},
    {"Cancel", NamedKey::Pause, ctrl},
    {"PrintScreen", NamedKey::PrintScreen, 0},
    {"Clear", NamedKey::KeypadFive, 0},
});

std::optional<Key> namedKey(std::string_view name, Mods mods) {
    if (const int number = functionNumber(name)) return pcKey(functionKey(number), mods);
    for (const KeyName& key : keyNames)
        if (key.name == name) return pcKey(key.key, mods | key.implied);
    return std::nullopt;
}

}  // namespace

Key typedTextKey(std::string_view character) {
    const std::optional<char32_t> c = singleCharacter(character);
    if (!c || cp437::isControlCharacter(*c)) return Key::foreign();
    return typedCharacter(*c);
}

std::optional<Key> pcKeyOf(const BrowserKeyEvent& event) {
    if (event.meta) return std::nullopt;
    const Mods mods = held(event);
    if (const std::optional<char32_t> c = singleCharacter(event.key)) return characterKey(*c, event.code, mods);
    return namedKey(event.key, mods);
}

}  // namespace zuba
