#include "windows/key_record.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <ostream>
#include <vector>

#include "tests/support/keys.hpp"
#include "tests/support/printers.hpp"

namespace zuba {
namespace {

using testing::ch;
using testing::ext;
using testing::none;

// The control-key states of the rows, as the console reports them.
constexpr std::uint32_t plain = 0;
constexpr std::uint32_t shift = controlKey::shift;
constexpr std::uint32_t ctrl = controlKey::leftCtrl;
constexpr std::uint32_t rightCtrl = controlKey::rightCtrl;
constexpr std::uint32_t alt = controlKey::leftAlt;
constexpr std::uint32_t altGr = controlKey::rightAlt | controlKey::leftCtrl;
constexpr std::uint32_t enhanced = controlKey::enhanced;
constexpr std::uint32_t numLock = controlKey::numLock;

struct Case {
    const char* press;  // what was pressed, on which layout
    KeyRecord record;
    std::optional<Key> expected;
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
    char text[96];
    std::snprintf(text, sizeof text, "%s: %s vk %02x scan %02x char %04x state %03x", c.press,
                  c.record.keyDown ? "down" : "up", c.record.virtualKey, c.record.scanCode,
                  static_cast<unsigned>(c.record.character), c.record.controlKeys);
    return out << text;
}

KeyRecord down(std::uint16_t vk, std::uint16_t scanCode, char16_t c, std::uint32_t state) {
    return KeyRecord{true, 1, vk, scanCode, c, state};
}
KeyRecord up(std::uint16_t vk, std::uint16_t scanCode, char16_t c, std::uint32_t state) {
    return KeyRecord{false, 1, vk, scanCode, c, state};
}

// Key records as consoles report real key presses (virtual key, scan code,
// UTF-16 character, control-key state), grouped by where they were seen,
// with the PC key each must give.
const std::vector<Case>& cases() {
    static const std::vector<Case> rows = {
        // wine 8's wineconsole under X with a US keymap, keys pressed by xdotool.
        {"a", down(0x41, 0x1e, u'a', plain), ch('a')},
        {"Shift+K", down(0x4b, 0x25, u'K', shift), ch('K')},
        {"1", down(0x31, 0x02, u'1', plain), ch('1')},
        {"space", down(0x20, 0x39, u' ', plain), ch(' ')},
        {"ä from the keysym", down(0xdf, 0x60, u'\u00e4', plain), ch(132)},
        {"ö from the keysym", down(0xdf, 0x60, u'\u00f6', plain), ch(148)},
        {"Home", down(0x24, 0x47, 0, enhanced), ext(71)},
        {"Shift+Tab", down(0x09, 0x0f, u'\t', shift), ext(15)},
        {"Tab", down(0x09, 0x0f, u'\t', plain), ch(9)},
        {"Ctrl+C", down(0x43, 0x2e, 0x03, ctrl), ch(3)},
        {"Ctrl+Pause", down(0x03, 0x45, 0, ctrl), Key::ctrlBreak()},
        {"Pause", down(0x13, 0x45, 0, plain), none},
        {"Ctrl+Left", down(0x25, 0x4b, 0, ctrl | enhanced), ext(115)},
        {"keypad Home, Num Lock off", down(0x24, 0x47, 0, plain), ext(71)},
        {"keypad 5, Num Lock on", down(0x65, 0x4c, u'5', numLock), ch('5')},
        {"keypad 1, Num Lock on", down(0x61, 0x4f, u'1', numLock), ch('1')},
        {"Alt+X", down(0x58, 0x2d, u'x', alt), ext(45)},
        {"Alt+1", down(0x31, 0x02, u'1', alt), ext(120)},
        {"Shift+F7", down(0x76, 0x41, 0, shift), ext(90)},
        {"Ctrl+F12", down(0x7b, 0x58, 0, ctrl), ext(138)},
        {"Alt+F6", down(0x75, 0x40, 0, alt), ext(109)},
        {"Esc", down(0x1b, 0x01, 0x1b, plain), ch(27)},
        {"Insert", down(0x2d, 0x52, 0, enhanced), ext(82)},
        {"Delete", down(0x2e, 0x53, 0, enhanced), ext(83)},
        {"Backspace", down(0x08, 0x0e, 0x08, plain), ch(8)},
        {"Enter", down(0x0d, 0x1c, u'\r', plain), ch(13)},
        {"keypad Enter", down(0x0d, 0x1c, u'\r', enhanced), ch(13)},
        {"Ctrl+Enter", down(0x0d, 0x1c, u'\n', ctrl), ch(10)},
        // wine reports a released key with the character of the key before it.
        {"Ctrl released after Ctrl+C", up(0x11, 0x1d, 0x03, plain), none},
        {"Alt released after Alt+X", up(0x12, 0x38, u'x', plain), none},
        {"Num Lock released after keypad 5", up(0x90, 0x45, u'5', numLock), none},
        {"Ctrl alone", down(0x11, 0x1d, 0, ctrl), none},
        {"Shift alone", down(0x10, 0x2a, 0, shift), none},
        {"Alt alone", down(0x12, 0x38, 0, alt), none},
        {"Num Lock", down(0x90, 0x45, 0, numLock | enhanced), none},

        // Windows' console with the Finnish layout: its letters, AltGr and the dead keys.
        {"ä", down(0xde, 0x28, u'\u00e4', plain), ch(132)},
        {"Shift+Ä", down(0xde, 0x28, u'\u00c4', shift), ch(142)},
        {"ö", down(0xc0, 0x27, u'\u00f6', plain), ch(148)},
        {"Shift+Ö", down(0xc0, 0x27, u'\u00d6', shift), ch(153)},
        {"å", down(0xdd, 0x1a, u'\u00e5', plain), ch(134)},
        {"Shift+Å", down(0xdd, 0x1a, u'\u00c5', shift), ch(143)},
        {"AltGr+2: @", down(0x32, 0x03, u'@', altGr), ch('@')},
        {"AltGr+7: {", down(0x37, 0x08, u'{', altGr), ch('{')},
        {"AltGr++: backslash", down(0xbb, 0x0c, u'\\', altGr), ch('\\')},
        {"AltGr+<: |", down(0xe2, 0x56, u'|', altGr), ch('|')},
        {"AltGr+E: the euro, which code page 437 lacks", down(0x45, 0x12, u'\u20ac', altGr), Key::foreign()},
        {"AltGr+4: $", down(0x34, 0x05, u'$', altGr), ch('$')},
        {"AltGr with a key that types nothing", down(0x51, 0x10, 0, altGr), ext(16)},
        {"the dead key ¨, waiting for its letter", down(0xba, 0x1b, 0, plain), none},
        {"¨ then a: ä", down(0x41, 0x1e, u'\u00e4', plain), ch(132)},
        {"§", down(0xdc, 0x29, u'\u00a7', plain), ch(21)},
        {"Ctrl+¨: the key of ']' on the US layout", down(0xdd, 0x1b, 0x1d, ctrl), ch(29)},
        {"Ctrl+ö", down(0xc0, 0x27, 0, ctrl), none},
        {"keypad comma, Num Lock on", down(0x6e, 0x53, u',', numLock), ch(',')},

        // Windows' console with the US layout: Ctrl and Alt with letters, digits and punctuation.
        {"Ctrl+K", down(0x4b, 0x25, 0x0b, ctrl), ch(11)},
        {"Ctrl+Shift+A", down(0x41, 0x1e, 0x01, ctrl | shift), ch(1)},
        {"right Ctrl+Z", down(0x5a, 0x2c, 0x1a, rightCtrl), ch(26)},
        {"Ctrl+[", down(0xdb, 0x1a, 0x1b, ctrl), ch(27)},
        {"Ctrl+backslash", down(0xdc, 0x2b, 0x1c, ctrl), ch(28)},
        {"Ctrl+1", down(0x31, 0x02, 0, ctrl), none},
        {"Ctrl+space", down(0x20, 0x39, u' ', ctrl), none},
        {"Alt+A", down(0x41, 0x1e, u'a', alt), ext(30)},
        {"Alt+Shift+A", down(0x41, 0x1e, u'A', alt | shift), ext(30)},
        {"Alt+M", down(0x4d, 0x32, u'm', alt), ext(50)},
        {"Alt+9", down(0x39, 0x0a, u'9', alt), ext(128)},
        {"Alt+0", down(0x30, 0x0b, u'0', alt), ext(129)},
        {"Alt+minus", down(0xbd, 0x0c, u'-', alt), ext(130)},
        {"Alt+equals", down(0xbb, 0x0d, u'=', alt), ext(131)},
        {"Alt+A with no character in the record", down(0x41, 0x1e, 0, alt), ext(30)},
        {"Ctrl+Alt+X, no AltGr character", down(0x58, 0x2d, 0, ctrl | alt), ext(45)},
        {"Alt+space", down(0x20, 0x39, u' ', alt), none},
        {"Alt+;", down(0xba, 0x27, u';', alt), none},

        // The function keys with Shift, Ctrl and Alt; Alt wins over Ctrl, Ctrl over Shift.
        {"F1", down(0x70, 0x3b, 0, plain), ext(59)},
        {"F10", down(0x79, 0x44, 0, plain), ext(68)},
        {"F11", down(0x7a, 0x57, 0, plain), ext(133)},
        {"F12", down(0x7b, 0x58, 0, plain), ext(134)},
        {"Shift+F1", down(0x70, 0x3b, 0, shift), ext(84)},
        {"Ctrl+F1", down(0x70, 0x3b, 0, ctrl), ext(94)},
        {"Alt+F1", down(0x70, 0x3b, 0, alt), ext(104)},
        {"Alt+F10", down(0x79, 0x44, 0, alt), ext(113)},
        {"Shift+F11", down(0x7a, 0x57, 0, shift), ext(135)},
        {"Alt+F12", down(0x7b, 0x58, 0, alt), ext(140)},
        {"Ctrl+Shift+F3", down(0x72, 0x3d, 0, ctrl | shift), ext(96)},
        {"Ctrl+Alt+F1", down(0x70, 0x3b, 0, ctrl | alt), ext(104)},
        {"F13", down(0x7c, 0x64, 0, plain), none},

        // The cursor and editing keys of the grey block and of the keypad without Num Lock.
        {"Up", down(0x26, 0x48, 0, enhanced), ext(72)},
        {"Down", down(0x28, 0x50, 0, enhanced), ext(80)},
        {"Left", down(0x25, 0x4b, 0, enhanced), ext(75)},
        {"Right", down(0x27, 0x4d, 0, enhanced), ext(77)},
        {"End", down(0x23, 0x4f, 0, enhanced), ext(79)},
        {"Page Up", down(0x21, 0x49, 0, enhanced), ext(73)},
        {"Page Down", down(0x22, 0x51, 0, enhanced), ext(81)},
        {"Shift+Left", down(0x25, 0x4b, 0, shift | enhanced), ext(75)},
        {"Ctrl+Right", down(0x27, 0x4d, 0, ctrl | enhanced), ext(116)},
        {"Ctrl+End", down(0x23, 0x4f, 0, ctrl | enhanced), ext(117)},
        {"Ctrl+Home", down(0x24, 0x47, 0, ctrl | enhanced), ext(119)},
        {"Ctrl+Page Up", down(0x21, 0x49, 0, ctrl | enhanced), ext(132)},
        {"Ctrl+Page Down", down(0x22, 0x51, 0, ctrl | enhanced), ext(118)},
        {"Ctrl+Up", down(0x26, 0x48, 0, ctrl | enhanced), none},
        {"Alt+Left", down(0x25, 0x4b, 0, alt | enhanced), none},
        {"keypad 4, Num Lock off", down(0x25, 0x4b, 0, plain), ext(75)},
        {"keypad 0, Num Lock off", down(0x2d, 0x52, 0, plain), ext(82)},
        {"keypad comma, Num Lock off", down(0x2e, 0x53, 0, plain), ext(83)},
        {"keypad 5, Num Lock off", down(0x0c, 0x4c, 0, plain), none},
        {"Ctrl+keypad 7, Num Lock off", down(0x24, 0x47, 0, ctrl), ext(119)},

        // The keypad with Num Lock: its digits and operators, with and without modifiers.
        {"keypad 0", down(0x60, 0x52, u'0', numLock), ch('0')},
        {"keypad 9", down(0x69, 0x49, u'9', numLock), ch('9')},
        {"keypad *", down(0x6a, 0x37, u'*', numLock), ch('*')},
        {"keypad +", down(0x6b, 0x4e, u'+', numLock), ch('+')},
        {"keypad -", down(0x6d, 0x4a, u'-', numLock), ch('-')},
        {"keypad /", down(0x6f, 0x35, u'/', numLock | enhanced), ch('/')},
        {"Ctrl+keypad 1, no character in the record", down(0x61, 0x4f, 0, numLock | ctrl), ch('1')},
        {"Ctrl+Shift+keypad +", down(0x6b, 0x4e, 0, numLock | ctrl | shift), ch('+')},
        {"Alt+keypad 1: the console's own way to type by code", down(0x61, 0x4f, 0, numLock | alt), none},

        // Windows' console: the break, Print Screen, repeats and what types nothing.
        {"Ctrl+Break, left Ctrl", down(0x03, 0x46, 0, ctrl | enhanced), Key::ctrlBreak()},
        {"Ctrl+Break, right Ctrl", down(0x03, 0x46, 0, rightCtrl | enhanced), Key::ctrlBreak()},
        {"Ctrl+Alt+Break", down(0x03, 0x46, 0, ctrl | alt | enhanced), none},
        {"Ctrl+Print Screen", down(0x2c, 0x37, 0, ctrl | enhanced), ext(114)},
        {"Print Screen", down(0x2c, 0x37, 0, enhanced), none},
        {"Caps Lock", down(0x14, 0x3a, 0, plain), none},
        {"the Windows key", down(0x5b, 0x5b, 0, enhanced), none},
        {"the menu key", down(0x5d, 0x5d, 0, enhanced), none},
        {"a released", up(0x41, 0x1e, u'a', plain), none},
        {"a pasted tab, with no key", down(0, 0, u'\t', plain), ch(9)},
        {"a pasted é", down(0, 0, u'\u00e9', plain), ch(130)},
        {"a pasted control character", down(0, 0, 0x07, plain), ch(7)},
        {"an emoji's first half", down(0, 0, 0xd83d, plain), Key::foreign()},
        {"an emoji's second half", down(0, 0, 0xde00, plain), none},
    };
    return rows;
}

TEST(KeyRecord, GivesThePcKeyOfEveryKeyPress) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(::testing::Message() << c);
        EXPECT_EQ(pcKeyOf(c.record), c.expected);
    }
}

}  // namespace
}  // namespace zuba
