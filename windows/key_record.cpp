#include "windows/key_record.hpp"

#include "console/pc_keys.hpp"

namespace zuba {

namespace {

Mods modsOf(std::uint32_t state) {
    Mods mods = 0;
    if (state & controlKey::shift) mods |= modifier::shift;
    if (state & (controlKey::leftCtrl | controlKey::rightCtrl)) mods |= modifier::ctrl;
    if (state & (controlKey::leftAlt | controlKey::rightAlt)) mods |= modifier::alt;
    return mods;
}

// The keys that the PC names, by their virtual keys; the keypad's cursor keys
// without Num Lock have the same virtual keys as the grey ones, and the PC
// gives them the same codes.
std::optional<NamedKey> namedKeyOf(std::uint16_t vk) {
    namespace vks = virtualKey;
    switch (vk) {
        case vks::enter: return NamedKey::Enter;
        case vks::escape: return NamedKey::Esc;
        case vks::tab: return NamedKey::Tab;
        case vks::back: return NamedKey::Backspace;
        case vks::up: return NamedKey::Up;
        case vks::down: return NamedKey::Down;
        case vks::left: return NamedKey::Left;
        case vks::right: return NamedKey::Right;
        case vks::home: return NamedKey::Home;
        case vks::end: return NamedKey::End;
        case vks::pageUp: return NamedKey::PageUp;
        case vks::pageDown: return NamedKey::PageDown;
        case vks::insert: return NamedKey::Insert;
        case vks::del: return NamedKey::Delete;
        case vks::pause: return NamedKey::Pause;
        case vks::printScreen: return NamedKey::PrintScreen;
        case vks::clear: return NamedKey::KeypadFive;
        default: break;
    }
    if (vk >= vks::f1 && vk <= vks::f12) return functionKey(vk - vks::f1 + 1);
    return std::nullopt;
}

// The keypad's digits (with Num Lock) and operators, with the character each
// types where the record leaves it out, as it may with a modifier held.
std::optional<char32_t> keypadCharacterOf(std::uint16_t vk, char16_t typed) {
    namespace vks = virtualKey;
    char32_t plain = 0;
    if (vk >= vks::numpad0 && vk <= vks::numpad0 + 9) {
        plain = U'0' + (vk - vks::numpad0);
    } else {
        switch (vk) {
            case vks::multiply: plain = U'*'; break;
            case vks::add: plain = U'+'; break;
            case vks::subtract: plain = U'-'; break;
            case vks::decimal: plain = U'.'; break;
            case vks::divide: plain = U'/'; break;
            default: return std::nullopt;
        }
    }
    return typed >= 0x20 ? typed : plain;
}

// The character that a key stands for under Ctrl or Alt, which the record's
// own character no longer shows (Ctrl+C types 3): the letter or digit of its
// virtual key, minus and equals by the US layout's keys, or what was typed.
std::optional<char32_t> baseCharacterOf(const KeyRecord& record) {
    const std::uint16_t vk = record.virtualKey;
    if (vk >= virtualKey::letterA && vk <= virtualKey::letterA + 25) return U'a' + (vk - virtualKey::letterA);
    if (vk >= virtualKey::digit0 && vk <= virtualKey::digit0 + 9) return U'0' + (vk - virtualKey::digit0);
    if (vk == virtualKey::oemMinus) return U'-';
    if (vk == virtualKey::oemPlus) return U'=';
    // Ctrl with '[', '\' or ']' types 27, 28 or 29 wherever those keys sit.
    if (record.character >= 0x1b && record.character <= 0x1d) return record.character + 0x40;
    if (record.character >= 0x20) return record.character;
    return std::nullopt;
}

bool isSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }
bool isLeadingSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

std::optional<Key> pcKeyOf(const KeyRecord& record) {
    if (!record.keyDown) return std::nullopt;
    Mods mods = modsOf(record.controlKeys);
    // Ctrl+Pause comes as a key of its own: Break, which is Pause with Ctrl.
    if (record.virtualKey == virtualKey::cancel) return pcKey(NamedKey::Pause, mods | modifier::ctrl);
    if (const auto named = namedKeyOf(record.virtualKey)) return pcKey(*named, mods);
    if (const auto keypad = keypadCharacterOf(record.virtualKey, record.character))
        return keypadCharacter(*keypad, mods);
    const char16_t typed = record.character;
    // A character beyond the basic plane comes as two halves: the first is
    // the key, foreign to code page 437 as every such character is.
    if (isSurrogate(typed)) return isLeadingSurrogate(typed) ? std::optional<Key>(Key::foreign()) : std::nullopt;
    const bool ctrl = (mods & modifier::ctrl) != 0;
    const bool alt = (mods & modifier::alt) != 0;
    // AltGr types a character of the layout: it counts as typed, not as a chord.
    if (ctrl && alt && typed >= 0x20) return typedCharacter(typed);
    if (alt || ctrl) {
        const auto base = baseCharacterOf(record);
        if (!base) return std::nullopt;
        return alt ? altKey(*base) : ctrlKey(*base);
    }
    if (typed == 0) return std::nullopt;
    // A control character typed as it stands (pasted, or sent by a program) is that key.
    if (typed < 0x20) return Key::character(static_cast<std::uint8_t>(typed));
    return typedCharacter(typed);
}

}  // namespace zuba
