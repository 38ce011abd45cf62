#include "console/pc_keys.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

#include "tests/support/keys.hpp"
#include "tests/support/printers.hpp"

namespace zuba {
namespace {

using modifier::alt;
using modifier::ctrl;
using modifier::shift;

using testing::ch;
using testing::ext;
using testing::none;

struct Case {
    NamedKey key;
    Mods mods;
    std::optional<Key> expected;
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
    out << "named key " << static_cast<int>(c.key);
    if (c.mods & shift) out << " +Shift";
    if (c.mods & ctrl) out << " +Ctrl";
    if (c.mods & alt) out << " +Alt";
    return out;
}

// The PC's codes as its keyboard reports them, key by key; every
// combination that the PC lists no code for gives no key.
const std::vector<Case>& namedKeyCases() {
    static const std::vector<Case> cases = {
        // The control keys: Ctrl+Enter is Ctrl+J's line feed, Ctrl+Esc still
        // Esc; Tab with Shift is the back tab, with Ctrl nothing.
        {NamedKey::Enter, 0, ch(13)},
        {NamedKey::Enter, shift, ch(13)},
        {NamedKey::Enter, ctrl, ch(10)},
        {NamedKey::Enter, ctrl | shift, ch(10)},
        {NamedKey::Enter, alt, none},
        {NamedKey::Esc, 0, ch(27)},
        {NamedKey::Esc, shift, ch(27)},
        {NamedKey::Esc, ctrl, ch(27)},
        {NamedKey::Esc, alt, none},
        {NamedKey::Tab, 0, ch(9)},
        {NamedKey::Tab, shift, ext(15)},
        {NamedKey::Tab, ctrl, none},
        {NamedKey::Tab, ctrl | shift, none},
        {NamedKey::Tab, alt, none},
        {NamedKey::Backspace, 0, ch(8)},
        {NamedKey::Backspace, shift, ch(8)},
        {NamedKey::Backspace, ctrl, ch(8)},
        {NamedKey::Backspace, alt, none},

        // Cursor and editing keys: Shift changes nothing, Ctrl gives the
        // codes the PC has, Alt none.
        {NamedKey::Home, 0, ext(71)},
        {NamedKey::Up, 0, ext(72)},
        {NamedKey::PageUp, 0, ext(73)},
        {NamedKey::Left, 0, ext(75)},
        {NamedKey::Right, 0, ext(77)},
        {NamedKey::End, 0, ext(79)},
        {NamedKey::Down, 0, ext(80)},
        {NamedKey::PageDown, 0, ext(81)},
        {NamedKey::Insert, 0, ext(82)},
        {NamedKey::Delete, 0, ext(83)},
        {NamedKey::Left, shift, ext(75)},
        {NamedKey::Delete, shift, ext(83)},
        {NamedKey::Left, ctrl, ext(115)},
        {NamedKey::Right, ctrl, ext(116)},
        {NamedKey::End, ctrl, ext(117)},
        {NamedKey::PageDown, ctrl, ext(118)},
        {NamedKey::Home, ctrl, ext(119)},
        {NamedKey::PageUp, ctrl, ext(132)},
        {NamedKey::Left, ctrl | shift, ext(115)},
        {NamedKey::Up, ctrl, none},
        {NamedKey::Down, ctrl, none},
        {NamedKey::Insert, ctrl, none},
        {NamedKey::Delete, ctrl, none},
        {NamedKey::Left, alt, none},
        {NamedKey::Home, ctrl | alt, none},

        // Pause is the break with Ctrl; Print Screen gives a key only with Ctrl.
        {NamedKey::Pause, 0, none},
        {NamedKey::Pause, shift, none},
        {NamedKey::Pause, ctrl, Key::ctrlBreak()},
        {NamedKey::Pause, ctrl | alt, none},
        {NamedKey::PrintScreen, 0, none},
        {NamedKey::PrintScreen, ctrl, ext(114)},
        {NamedKey::PrintScreen, alt, none},

        // The keypad's 5 without Num Lock has no code at all.
        {NamedKey::KeypadFive, 0, none},
        {NamedKey::KeypadFive, shift, none},
        {NamedKey::KeypadFive, ctrl, none},
        {NamedKey::KeypadFive, alt, none},
    };
    return cases;
}

TEST(PcKey, GivesThePcCodeOfEveryNamedKeyWithItsModifiers) {
    for (const Case& c : namedKeyCases()) EXPECT_EQ(pcKey(c.key, c.mods), c.expected) << c;
}

// F1 to F10 are 59 to 68, with Shift 84 to 93, Ctrl 94 to 103, Alt 104 to
// 113; F11 and F12 are 133 and 134, with Shift 135 and 136, Ctrl 137 and 138,
// Alt 139 and 140. Alt wins over Ctrl and Ctrl over Shift.
TEST(PcKey, NumbersTheFunctionKeysAsThePcDoes) {
    for (int n = 1; n <= 10; ++n) {
        const NamedKey key = functionKey(n);
        const auto code = [n](int first) { return ext(static_cast<std::uint8_t>(first + n - 1)); };
        EXPECT_EQ(pcKey(key, 0), code(59)) << "F" << n;
        EXPECT_EQ(pcKey(key, shift), code(84)) << "Shift-F" << n;
        EXPECT_EQ(pcKey(key, ctrl), code(94)) << "Ctrl-F" << n;
        EXPECT_EQ(pcKey(key, alt), code(104)) << "Alt-F" << n;
        EXPECT_EQ(pcKey(key, ctrl | shift), code(94)) << "Ctrl-Shift-F" << n;
        EXPECT_EQ(pcKey(key, alt | ctrl | shift), code(104)) << "Alt-Ctrl-Shift-F" << n;
    }
    for (int n = 11; n <= 12; ++n) {
        const NamedKey key = functionKey(n);
        const auto code = [n](int first) { return ext(static_cast<std::uint8_t>(first + n - 11)); };
        EXPECT_EQ(pcKey(key, 0), code(133)) << "F" << n;
        EXPECT_EQ(pcKey(key, shift), code(135)) << "Shift-F" << n;
        EXPECT_EQ(pcKey(key, ctrl), code(137)) << "Ctrl-F" << n;
        EXPECT_EQ(pcKey(key, alt), code(139)) << "Alt-F" << n;
        EXPECT_EQ(pcKey(key, alt | shift), code(139)) << "Alt-Shift-F" << n;
    }
}

// A keypad key with Num Lock types its character, with Shift or Ctrl as
// without; with Alt it gives nothing.
TEST(PcKey, TypesTheKeypadsCharactersButNotWithAlt) {
    EXPECT_EQ(keypadCharacter('1', 0), ch('1'));
    EXPECT_EQ(keypadCharacter('9', shift), ch('9'));
    EXPECT_EQ(keypadCharacter('+', ctrl), ch('+'));
    EXPECT_EQ(keypadCharacter(',', 0), ch(','));
    EXPECT_EQ(keypadCharacter('1', alt), none);
    EXPECT_EQ(keypadCharacter('1', alt | ctrl), none);
}

}  // namespace
}  // namespace zuba
