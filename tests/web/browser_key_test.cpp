#include "web/browser_key.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/keys.hpp"
#include "tests/support/printers.hpp"

namespace zuba {
namespace {

using testing::ch;
using testing::ext;
using testing::none;

// The modifiers of a row, written as the browser's names for them.
enum Mods : unsigned { plain = 0, shift = 1, ctrl = 2, alt = 4, meta = 8, altGraph = 16 };

struct Case {
    std::string code;
    std::string key;
    unsigned mods;
    std::optional<Key> expected;
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
    out << c.code << " '" << c.key << "'";
    if (c.mods & shift) out << " +Shift";
    if (c.mods & ctrl) out << " +Ctrl";
    if (c.mods & alt) out << " +Alt";
    if (c.mods & meta) out << " +Meta";
    if (c.mods & altGraph) out << " +AltGraph";
    return out;
}

// What browsers report for real key presses (KeyboardEvent.code, .key and the
// modifiers), grouped by kind of key, with the PC key each one must give.
const std::vector<Case>& cases() {
    static const std::vector<Case> rows = {
        // Characters as the layout types them, in code page 437: the Finnish
        // letters on a Finnish layout, and typed on a phone without a code.
        {"KeyK", "k", plain, ch('k')},
        {"KeyK", "K", shift, ch('K')},
        {"KeyE", "e", plain, ch('e')},
        {"Digit1", "1", plain, ch('1')},
        {"Digit1", "!", shift, ch('!')},
        {"Space", " ", plain, ch(' ')},
        {"Semicolon", "ö", plain, ch(148)},
        {"Quote", "ä", plain, ch(132)},
        {"Semicolon", "Ö", shift, ch(153)},
        {"Quote", "Ä", shift, ch(142)},
        {"", "ä", plain, ch(132)},
        {"", "a", plain, ch('a')},
        {"KeyE", "é", plain, ch(130)},
        {"KeyE", "€", plain, Key::foreign()},
        {"", "\xf0\x9f\x98\x80", plain, Key::foreign()},  // an emoji from a phone's keyboard
        {"KeyQ", "a", plain, ch('a')},                    // a French layout's A, where the US one has Q
        {"Digit2", "@", altGraph | ctrl | alt, ch('@')},
        {"Digit2", "@", altGraph, ch('@')},

        // The keypad: digits with Num Lock, the cursor keys they stand for without.
        {"Numpad1", "1", plain, ch('1')},
        {"Numpad9", "9", plain, ch('9')},
        {"Numpad0", "0", plain, ch('0')},
        {"NumpadAdd", "+", plain, ch('+')},
        {"NumpadDecimal", ",", plain, ch(',')},
        {"NumpadEnter", "Enter", plain, ch(13)},
        {"NumpadEnter", "Enter", ctrl, ch(10)},
        {"Numpad4", "ArrowLeft", plain, ext(75)},
        {"Numpad7", "Home", plain, ext(71)},
        {"Numpad7", "Home", ctrl, ext(119)},
        {"Numpad0", "Insert", plain, ext(82)},
        {"NumpadDecimal", "Delete", plain, ext(83)},
        {"Numpad5", "Clear", plain, none},
        {"Numpad1", "1", alt, none},
        {"Numpad1", "1", ctrl, ch('1')},
        {"NumpadAdd", "+", ctrl | shift, ch('+')},

        // Control keys, as the PC gives them.
        {"Enter", "Enter", plain, ch(13)},
        {"Enter", "Enter", shift, ch(13)},
        {"Enter", "Enter", ctrl, ch(10)},
        {"Enter", "Enter", alt, none},
        {"Escape", "Escape", plain, ch(27)},
        {"Escape", "Escape", ctrl, ch(27)},  // the PC's Esc whatever Ctrl says
        {"Backspace", "Backspace", plain, ch(8)},
        {"Backspace", "Backspace", ctrl, ch(8)},
        {"Backspace", "Backspace", alt, none},
        {"Tab", "Tab", plain, ch(9)},
        {"Tab", "Tab", shift, ext(15)},
        {"Tab", "Tab", ctrl, none},
        {"Tab", "Tab", alt, none},

        // Ctrl with a letter: its control code, Shift or not, on any layout.
        {"KeyC", "c", ctrl, ch(3)},
        {"KeyK", "k", ctrl, ch(11)},
        {"KeyA", "A", ctrl | shift, ch(1)},
        {"KeyZ", "z", ctrl, ch(26)},
        {"KeyT", "t", ctrl, ch(20)},
        {"KeyF", "а", ctrl, ch(6)},  // a Russian layout's Cyrillic a on the F key
        {"BracketRight", "]", ctrl, ch(29)},
        {"Backslash", "\\", ctrl, ch(28)},
        {"BracketLeft", "[", ctrl, ch(27)},
        {"BracketRight", "¨", ctrl, ch(29)},  // the Finnish layout's key there
        {"Semicolon", "ö", ctrl, none},
        {"Digit1", "1", ctrl, none},
        {"Space", " ", ctrl, none},

        // Alt with a letter or a digit: the scan code of the key's place.
        {"KeyA", "a", alt, ext(30)},
        {"KeyA", "A", alt | shift, ext(30)},
        {"KeyQ", "q", alt, ext(16)},
        {"KeyM", "m", alt, ext(50)},
        {"KeyZ", "z", alt, ext(44)},
        {"KeyX", "x", alt | ctrl, ext(45)},
        {"Digit1", "1", alt, ext(120)},
        {"Digit9", "9", alt, ext(128)},
        {"Digit0", "0", alt, ext(129)},
        {"Minus", "-", alt, ext(130)},
        {"Equal", "=", alt, ext(131)},
        {"Semicolon", "ö", alt, none},
        {"Space", " ", alt, none},

        // Function keys: plain, then Shift, Ctrl and Alt, Alt winning over Ctrl and Ctrl over Shift.
        {"F1", "F1", plain, ext(59)},
        {"F5", "F5", plain, ext(63)},
        {"F10", "F10", plain, ext(68)},
        {"F11", "F11", plain, ext(133)},
        {"F12", "F12", plain, ext(134)},
        {"F1", "F1", shift, ext(84)},
        {"F10", "F10", shift, ext(93)},
        {"F1", "F1", ctrl, ext(94)},
        {"F10", "F10", ctrl, ext(103)},
        {"F1", "F1", alt, ext(104)},
        {"F4", "F4", alt, ext(107)},
        {"F10", "F10", alt, ext(113)},
        {"F11", "F11", shift, ext(135)},
        {"F12", "F12", shift, ext(136)},
        {"F11", "F11", ctrl, ext(137)},
        {"F12", "F12", ctrl, ext(138)},
        {"F11", "F11", alt, ext(139)},
        {"F12", "F12", alt, ext(140)},
        {"F3", "F3", ctrl | shift, ext(96)},
        {"F1", "F1", ctrl | alt, ext(104)},
        {"F13", "F13", plain, none},
        {"F0", "F0", plain, none},

        // Cursor and editing keys: Shift changes nothing, Ctrl gives its own codes where the PC has them.
        {"ArrowUp", "ArrowUp", plain, ext(72)},
        {"ArrowDown", "ArrowDown", plain, ext(80)},
        {"ArrowLeft", "ArrowLeft", plain, ext(75)},
        {"ArrowRight", "ArrowRight", plain, ext(77)},
        {"Home", "Home", plain, ext(71)},
        {"End", "End", plain, ext(79)},
        {"PageUp", "PageUp", plain, ext(73)},
        {"PageDown", "PageDown", plain, ext(81)},
        {"Insert", "Insert", plain, ext(82)},
        {"Delete", "Delete", plain, ext(83)},
        {"ArrowLeft", "ArrowLeft", shift, ext(75)},
        {"ArrowLeft", "ArrowLeft", ctrl, ext(115)},
        {"ArrowRight", "ArrowRight", ctrl, ext(116)},
        {"End", "End", ctrl, ext(117)},
        {"PageDown", "PageDown", ctrl, ext(118)},
        {"Home", "Home", ctrl, ext(119)},
        {"PageUp", "PageUp", ctrl, ext(132)},
        {"ArrowLeft", "ArrowLeft", ctrl | shift, ext(115)},
        {"ArrowUp", "ArrowUp", ctrl, none},
        {"Insert", "Insert", ctrl, none},
        {"Delete", "Delete", ctrl, none},
        {"ArrowLeft", "ArrowLeft", alt, none},
        {"Home", "Home", alt, none},

        // The break, Print Screen and keys with no PC key.
        {"Pause", "Pause", ctrl, Key::ctrlBreak()},
        {"Pause", "Cancel", ctrl, Key::ctrlBreak()},
        {"Pause", "Cancel", ctrl | alt, none},
        {"Pause", "Pause", plain, none},
        {"PrintScreen", "PrintScreen", ctrl, ext(114)},
        {"PrintScreen", "PrintScreen", plain, none},
        {"ShiftLeft", "Shift", shift, none},
        {"ControlLeft", "Control", ctrl, none},
        {"AltLeft", "Alt", alt, none},
        {"CapsLock", "CapsLock", plain, none},
        {"Quote", "Dead", plain, none},
        {"", "Unidentified", plain, none},
        {"KeyA", "Process", plain, none},
        {"ContextMenu", "ContextMenu", plain, none},

        // The system's own modifier: the chord is the browser's.
        {"KeyC", "c", meta, none},
        {"ArrowLeft", "ArrowLeft", meta, none},
    };
    return rows;
}

TEST(BrowserKey, GivesThePcKeyOfEveryKeyPress) {
    for (const Case& c : cases()) {
        const BrowserKeyEvent event{c.code,
                                    c.key,
                                    (c.mods & shift) != 0,
                                    (c.mods & ctrl) != 0,
                                    (c.mods & alt) != 0,
                                    (c.mods & meta) != 0,
                                    (c.mods & altGraph) != 0};
        EXPECT_EQ(pcKeyOf(event), c.expected) << c;
    }
}

// A key value that is no single well-formed character, nor a name, is no key.
TEST(BrowserKey, TakesNoBrokenUtf8OrTextOfSeveralCharacters) {
    for (const std::string key : {"", "ab", "\xc3", "\xc3\xa4x", "\x80", "\xe2\x82", "\xf0\x9f\x98"})
        EXPECT_EQ(pcKeyOf({"", key}), std::nullopt) << "key '" << key << "'";
}

// Text typed by a phone's keyboard or pasted: each character is typed as the
// PC would have it, and anything the typed line cannot take is the key it
// refuses with a beep, a tab or a newline of a paste among them.
TEST(BrowserKey, TextTypedWithoutAKeyIsItsCharacterOrRefused) {
    const std::vector<std::pair<std::string, Key>> typed = {
        {"a", ch('a')},
        {"\xc3\xa4", ch(132)},
        {" ", ch(' ')},
        {"\xc2\xa0", ch(255)},
        {"\xe2\x82\xac", Key::foreign()},
        {"\t", Key::foreign()},
        {"\n", Key::foreign()},
        {"\x7f", Key::foreign()},
        {"", Key::foreign()},
        {"ab", Key::foreign()},
    };
    for (const auto& [text, key] : typed) EXPECT_EQ(typedTextKey(text), key) << "text '" << text << "'";
}

// The page keeps each key as one number until the game takes it: every PC
// key comes back as it went, and none is a number that means no key.
TEST(BrowserKey, APageKeyIsThePcKeyItStandsFor) {
    EXPECT_EQ(pageKeyOf(std::nullopt), -1);
    for (const Key key : {Key::character(0), Key::character(255), Key::extended(scan::f1), Key::extended(255),
                          Key::ctrlBreak(), Key::foreign()}) {
        EXPECT_GE(pageKeyOf(key), 0);
        EXPECT_EQ(keyOfPageKey(pageKeyOf(key)), key);
    }
}

}  // namespace
}  // namespace zuba
