/*
 * Turns a key press into the Key the PC would give for it. A named key goes through pcKey, which
 * takes its row from the table in codesOf and picks one entry by the modifiers held. A character
 * goes through altKey, ctrlKey, typedCharacter or keypadCharacter, as the caller chooses, and is
 * worked out from its code. An empty result means that the press gives no key, which differs from
 * Key::foreign(), a key in its own right. The functions share no changing state here, so they can
 * be called in any order.
 */
#include "console/pc_keys.hpp"

#include "console/cp437.hpp"

namespace zuba {

namespace {

// ASCII letters only. The bit tricks in altKey and ctrlKey rely on this: an accented letter let
// through would index outside the alphabet.
bool isLetter(std::uint32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// What a named key gives alone and with each modifier; none where the PC
// gives no key text, as for every key with a modifier it has no code for.
struct PcCodes {
    // The rows of codesOf fill these fields by position, so their order must stay that of the
    // table's columns.
    std::optional<Key> plain;
    std::optional<Key> shift;
    std::optional<Key> ctrl;
    std::optional<Key> alt;
};

constexpr std::optional<Key> ch(std::uint8_t code) { return Key::character(code); }
constexpr std::optional<Key> ext(std::uint8_t scanCode) { return Key::extended(scanCode); }
constexpr std::optional<Key> none = std::nullopt;
constexpr std::optional<Key> ctrlBreak = Key::ctrlBreak();

// The PC keyboard's table of the keys without a character of their own.
// Shift changes no cursor key; Ctrl+Enter is the line feed, as Ctrl+J.
// A new named key is a new row here, which every front end then uses.
// clang-format off
PcCodes codesOf(NamedKey key) {
    switch (key) {
        //                                  plain              Shift              Ctrl                    Alt
        case NamedKey::Enter:       return {ch(13),            ch(13),            ch(10),                 none};
        case NamedKey::Esc:         return {ch(27),            ch(27),            ch(27),                 none};
        // Shift+Tab is an extended key, not character 9, so it can be told from Tab.
        case NamedKey::Tab:         return {ch(9),             ext(scan::shiftTab), none,                 none};
        case NamedKey::Backspace:   return {ch(8),             ch(8),             ch(8),                  none};
        case NamedKey::Up:          return {ext(scan::up),     ext(scan::up),     none,                   none};
        case NamedKey::Down:        return {ext(scan::down),   ext(scan::down),   none,                   none};
        case NamedKey::Left:        return {ext(scan::left),   ext(scan::left),   ext(scan::ctrlLeft),    none};
        case NamedKey::Right:       return {ext(scan::right),  ext(scan::right),  ext(scan::ctrlRight),   none};
        case NamedKey::Home:        return {ext(scan::home),   ext(scan::home),   ext(scan::ctrlHome),    none};
        case NamedKey::End:         return {ext(scan::end),    ext(scan::end),    ext(scan::ctrlEnd),     none};
        case NamedKey::PageUp:      return {ext(scan::pageUp), ext(scan::pageUp), ext(scan::ctrlPageUp),  none};
        case NamedKey::PageDown:    return {ext(scan::pageDown), ext(scan::pageDown), ext(scan::ctrlPageDown), none};
        case NamedKey::Insert:      return {ext(scan::insert), ext(scan::insert), none,                   none};
        case NamedKey::Delete:      return {ext(scan::del),    ext(scan::del),    none,                   none};
        // F1 to F10 run without a gap in each column: 59 to 68, 84 to 93, 94 to 103 and 104 to
        // 113.
        case NamedKey::F1:          return {ext(59),           ext(84),           ext(94),                ext(104)};
        case NamedKey::F2:          return {ext(60),           ext(85),           ext(95),                ext(105)};
        case NamedKey::F3:          return {ext(61),           ext(86),           ext(96),                ext(106)};
        case NamedKey::F4:          return {ext(62),           ext(87),           ext(97),                ext(107)};
        case NamedKey::F5:          return {ext(63),           ext(88),           ext(98),                ext(108)};
        case NamedKey::F6:          return {ext(64),           ext(89),           ext(99),                ext(109)};
        case NamedKey::F7:          return {ext(65),           ext(90),           ext(100),               ext(110)};
        case NamedKey::F8:          return {ext(66),           ext(91),           ext(101),               ext(111)};
        case NamedKey::F9:          return {ext(67),           ext(92),           ext(102),               ext(112)};
        case NamedKey::F10:         return {ext(68),           ext(93),           ext(103),               ext(113)};
        // F11 and F12 do not continue those runs; their codes go in pairs, two further on for each
        // modifier.
        case NamedKey::F11:         return {ext(133),          ext(135),          ext(137),               ext(139)};
        case NamedKey::F12:         return {ext(134),          ext(136),          ext(138),               ext(140)};
        case NamedKey::Pause:       return {none,              none,              ctrlBreak,              none};
        case NamedKey::PrintScreen: return {none,              none,              ext(scan::ctrlPrintScreen), none};
        case NamedKey::KeypadFive:  return {none,              none,              none,                   none};
    }
    // Reached only by a value with no row above; all four entries are then empty, so the key gives
    // nothing.
    return {};
}
// clang-format on

}  // namespace

std::optional<Key> pcKey(NamedKey key, Mods mods) {
    const PcCodes codes = codesOf(key);
    // With several modifiers held, one column wins: Alt before Ctrl before Shift. Ctrl+Shift+Left
    // gives the Ctrl+Left code, and Alt+Ctrl+Enter gives nothing.
    if (mods & modifier::alt) return codes.alt;
    if (mods & modifier::ctrl) return codes.ctrl;
    if (mods & modifier::shift) return codes.shift;
    return codes.plain;
}

std::optional<Key> altKey(std::uint32_t c) {
    // Setting bit 0x20 folds capitals to small letters, so 'A' (65) becomes 97 and both cases take
    // entry 0.
    if (isLetter(c)) return Key::extended(scan::letters[(c | 0x20) - 'a']);
    if (c >= '1' && c <= '9') return Key::extended(static_cast<std::uint8_t>(scan::alt1 + (c - '1')));
    // Zero follows nine, as on the keyboard's number row, so '1' to '9' add 0 to 8 and '0' adds 9.
    if (c == '0') return Key::extended(scan::alt1 + 9);
    if (c == '-') return Key::extended(scan::alt1 + 10);
    if (c == '=') return Key::extended(scan::alt1 + 11);
    return std::nullopt;
}

std::optional<Key> ctrlKey(std::uint32_t c) {
    // The low five bits are the control code: 'c' (0x63) and 'C' (0x43) both give 3, and '[' gives
    // 27, the same as Esc.
    if (isLetter(c) || c == '[' || c == '\\' || c == ']') return Key::character(static_cast<std::uint8_t>(c & 0x1f));
    return std::nullopt;
}

// A character outside code page 437 still yields a key, the foreign one, so the press is not lost.
Key typedCharacter(char32_t c) {
    const std::optional<std::uint8_t> code = cp437::fromUnicode(c);
    return code ? Key::character(*code) : Key::foreign();
}

// Only Alt matters here; Shift and Ctrl leave the character as it is.
std::optional<Key> keypadCharacter(char32_t c, Mods mods) {
    if (mods & modifier::alt) return std::nullopt;
    return typedCharacter(c);
}

}  // namespace zuba
