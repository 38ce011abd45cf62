#include "console/pc_keys.hpp"

#include "console/cp437.hpp"

namespace zuba {

namespace {

bool isLetter(std::uint32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::optional<Key> altKey(std::uint32_t c) {
    if (isLetter(c)) return Key::extended(scan::letters[(c | 0x20) - 'a']);
    if (c >= '1' && c <= '9') return Key::extended(static_cast<std::uint8_t>(scan::alt1 + (c - '1')));
    if (c == '0') return Key::extended(scan::alt1 + 9);
    if (c == '-') return Key::extended(scan::alt1 + 10);
    if (c == '=') return Key::extended(scan::alt1 + 11);
    return std::nullopt;
}

std::optional<Key> ctrlKey(std::uint32_t c) {
    if (isLetter(c) || c == '[' || c == '\\' || c == ']') return Key::character(static_cast<std::uint8_t>(c & 0x1f));
    return std::nullopt;
}

Key typedCharacter(char32_t c) {
    const std::optional<std::uint8_t> code = cp437::fromUnicode(c);
    return code ? Key::character(*code) : Key::foreign();
}

Key functionKeyWith(std::uint8_t number, Mods mods) {
    using modifier::alt;
    using modifier::ctrl;
    using modifier::shift;
    if (number <= 10) {
        const std::uint8_t first = (mods & alt)     ? scan::altF1
                                   : (mods & ctrl)  ? scan::ctrlF1
                                   : (mods & shift) ? scan::shiftF1
                                                    : scan::f1;
        return Key::extended(static_cast<std::uint8_t>(first + number - 1));
    }
    const std::uint8_t first = (mods & alt)     ? scan::altF11
                               : (mods & ctrl)  ? scan::ctrlF11
                               : (mods & shift) ? scan::shiftF11
                                                : scan::f11;
    return Key::extended(static_cast<std::uint8_t>(first + number - 11));
}

}  // namespace zuba
