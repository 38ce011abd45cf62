#include "web/browser_key.hpp"

#include <array>
#include <cstdint>

#include "console/cp437.hpp"
#include "console/pc_keys.hpp"

namespace zuba {

namespace {

// The modifiers in force, Alt winning over Ctrl and Ctrl over Shift as the PC
// reports them.
enum class Held : std::uint8_t { None, Shift, Ctrl, Alt };

Held held(const BrowserKeyEvent& event) {
    if (event.altGraph) return Held::None;  // the layout's third level: its character is typed
    if (event.alt) return Held::Alt;
    if (event.ctrl) return Held::Ctrl;
    if (event.shift) return Held::Shift;
    return Held::None;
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
// typed line refuses with a beep where the code page lacks it.
std::optional<Key> characterKey(char32_t c, std::string_view code, Held mods) {
    switch (mods) {
        case Held::Alt: return altChord(code);
        case Held::Ctrl: return ctrlChord(c, code);
        case Held::None:
        case Held::Shift: break;
    }
    if (c < 0x20 || c == 0x7F) return std::nullopt;
    return typedCharacter(c);
}

// A cursor or editing key: Shift changes nothing, Ctrl gives the PC's code
// where it has one, Alt none.
struct CursorKey {
    std::string_view name;
    std::uint8_t scan;
    std::uint8_t ctrlScan;  // 0 where the PC has no code for it with Ctrl
};

constexpr std::array<CursorKey, 10> cursorKeys = {{
    {"ArrowUp", scan::up, 0},
    {"ArrowDown", scan::down, 0},
    {"ArrowLeft", scan::left, scan::ctrlLeft},
    {"ArrowRight", scan::right, scan::ctrlRight},
    {"Home", scan::home, scan::ctrlHome},
    {"End", scan::end, scan::ctrlEnd},
    {"PageUp", scan::pageUp, scan::ctrlPageUp},
    {"PageDown", scan::pageDown, scan::ctrlPageDown},
    {"Insert", scan::insert, 0},
    {"Delete", scan::del, 0},
}};

std::optional<Key> cursorKey(const CursorKey& key, Held mods) {
    if (mods == Held::Alt) return std::nullopt;
    if (mods == Held::Ctrl) return key.ctrlScan ? std::optional(Key::extended(key.ctrlScan)) : std::nullopt;
    return Key::extended(key.scan);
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

Key functionKey(int number, Held mods) {
    const Mods bits = mods == Held::Alt     ? modifier::alt
                      : mods == Held::Ctrl  ? modifier::ctrl
                      : mods == Held::Shift ? modifier::shift
                                            : Mods{0};
    return functionKeyWith(static_cast<std::uint8_t>(number), bits);
}

// A key that types no character, by its name: so the keypad's keys without
// Num Lock are the cursor keys they stand for.
std::optional<Key> namedKey(std::string_view name, Held mods) {
    for (const CursorKey& key : cursorKeys)
        if (key.name == name) return cursorKey(key, mods);
    if (const int number = functionNumber(name)) return functionKey(number, mods);
    if (name == "Enter") {
        if (mods == Held::Alt) return std::nullopt;
        return Key::character(mods == Held::Ctrl ? 10 : 13);  // Ctrl+Enter is the PC's line feed
    }
    if (name == "Tab") {
        if (mods == Held::None) return Key::character(9);
        return mods == Held::Shift ? std::optional(Key::extended(scan::shiftTab)) : std::nullopt;
    }
    if (name == "Escape")
        return mods == Held::None || mods == Held::Shift ? std::optional(Key::character(27)) : std::nullopt;
    if (name == "Backspace") return mods == Held::Alt ? std::nullopt : std::optional(Key::character(8));
    // Ctrl+Pause is the break; browsers name it "Cancel" while Ctrl is held.
    if (name == "Cancel" || (name == "Pause" && mods == Held::Ctrl)) return Key::ctrlBreak();
    if (name == "PrintScreen" && mods == Held::Ctrl) return Key::extended(scan::ctrlPrintScreen);
    return std::nullopt;
}

}  // namespace

std::optional<Key> pcKeyOf(const BrowserKeyEvent& event) {
    if (event.meta) return std::nullopt;
    const Held mods = held(event);
    if (const std::optional<char32_t> c = singleCharacter(event.key)) return characterKey(*c, event.code, mods);
    return namedKey(event.key, mods);
}

}  // namespace zuba
