#include "console/renderer.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "vt_replay.hpp"

namespace zuba {
namespace {

using testing::VtReplay;

std::string visible(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        if (c == '\x1b')
            out += "\\e";
        else if (static_cast<unsigned char>(c) < 0x20)
            out += "\\x" + std::to_string(static_cast<int>(c));
        else
            out += c;
    }
    return out;
}

// What the terminal shows must be the model: every character where the
// model has one, in its colour, and empty cells where the model is blank.
void expectShows(const VtReplay& vt, const Screen& screen, const std::string& bytes) {
    ASSERT_EQ(vt.unknown, "") << visible(bytes);
    for (int r = 1; r <= screenRows; ++r) {
        for (int c = 1; c <= screenColumns; ++c) {
            const Cell cell = screen.at(r, c);
            const VtReplay::Shown shown = vt.at(r, c);
            ASSERT_EQ(shown.character, cell.character == 0 ? ' ' : cell.character)
                << "row " << r << " column " << c << "\n" << visible(bytes);
            if (cell.character != ' ' && cell.character != 0) {
                ASSERT_EQ(shown.colour, cell.colour) << "row " << r << " column " << c << "\n" << visible(bytes);
            }
        }
    }
}

struct Rendering {
    Renderer renderer;
    VtReplay vt;
    std::string all;

    std::string frame(const Screen& screen, CursorLook cursor = {}) {
        std::string out;
        if (all.empty()) renderer.begin(out);
        renderer.render(screen, cursor, out);
        vt.feed(out);
        all += out;
        return out;
    }
};

TEST(Renderer, FirstFrameHidesTheCursorAndPaintsTheDisplayBlack) {
    Rendering r;
    Screen screen;
    screen.setColour(1);
    screen.clear();
    screen.printLine("    This is ZUBA VERSION 1.0");
    r.frame(screen);
    expectShows(r.vt, screen, r.all);
    EXPECT_FALSE(r.vt.cursorVisible);
    EXPECT_FALSE(r.vt.autowrap);
    EXPECT_TRUE(r.vt.blackBackground);
}

TEST(Renderer, AnUnchangedScreenCostsNothing) {
    Rendering r;
    Screen screen;
    screen.printLine("hello");
    r.frame(screen);
    EXPECT_EQ(r.frame(screen), "");
}

TEST(Renderer, OneChangedCharacterIsAMoveAndTheCharacter) {
    Rendering r;
    Screen screen;
    screen.printLine("hello");
    r.frame(screen);
    screen.moveCursor(1, 5);
    screen.writeCharacter('O');
    EXPECT_EQ(visible(r.frame(screen)), "\\e[1;5HO");
}

TEST(Renderer, ColoursAsSgrWithBrownAsThirtyThreeAndBlink) {
    Rendering r;
    Screen screen;
    for (int colour : {6, 9, 20}) {
        screen.setColour(static_cast<std::uint8_t>(colour));
        screen.printLine("x");
    }
    const std::string bytes = r.frame(screen);
    EXPECT_NE(bytes.find("\x1b[33mx"), std::string::npos) << visible(bytes);
    EXPECT_NE(bytes.find("\x1b[94mx"), std::string::npos) << visible(bytes);
    EXPECT_NE(bytes.find("\x1b[5;31mx"), std::string::npos) << visible(bytes);
    expectShows(r.vt, screen, bytes);
}

TEST(Renderer, EveryCodePage437CharacterShowsAsItsGlyph) {
    Rendering r;
    Screen screen;
    for (int code = 0; code < 256; ++code) {
        screen.moveCursor(code / 80 + 1, code % 80 + 1);
        screen.writeCharacter(static_cast<std::uint8_t>(code));
    }
    expectShows(r.vt, screen, r.frame(screen));
}

TEST(Renderer, CursorShowsOnlyWhileALineIsReadWithTwoLooks) {
    Rendering r;
    Screen screen;
    r.frame(screen, {CursorLook::Shape::Underline, 3, 81});
    EXPECT_TRUE(r.vt.cursorVisible);
    EXPECT_EQ(r.vt.cursorShape, 4);
    EXPECT_EQ(r.vt.row, 3);
    EXPECT_EQ(r.vt.column, 80);
    r.frame(screen, {CursorLook::Shape::Block, 3, 5});
    EXPECT_EQ(r.vt.cursorShape, 2);
    r.frame(screen, {});
    EXPECT_FALSE(r.vt.cursorVisible);
}

TEST(Renderer, TheEndGivesTheCursorAndAutowrapBack) {
    Rendering r;
    Screen screen;
    r.frame(screen, {CursorLook::Shape::Block, 1, 1});
    std::string out;
    r.renderer.end({CursorLook::Shape::Hidden, 7, 1}, out);
    r.vt.feed(out);
    EXPECT_TRUE(r.vt.cursorVisible);
    EXPECT_TRUE(r.vt.autowrap);
    EXPECT_EQ(r.vt.cursorShape, 0);
    EXPECT_EQ(r.vt.row, 7);
    EXPECT_EQ(r.vt.column, 1);
}

// Replaying every frame rebuilds the model, whatever was drawn before it.
TEST(Renderer, ReplayGivesTheModelOverManyRandomChanges) {
    std::mt19937 random(1234);
    Rendering r;
    Screen screen;
    for (int round = 0; round < 400; ++round) {
        const int changes = static_cast<int>(random() % 6);
        for (int k = 0; k < changes; ++k) {
            switch (random() % 6) {
                case 0: screen.clear(); break;
                case 1: screen.setColour(static_cast<std::uint8_t>(random() % 32)); break;
                case 2: screen.moveCursor(static_cast<int>(random() % 25) + 1, static_cast<int>(random() % 80) + 1); break;
                default: {
                    std::string text(random() % 90, ' ');
                    for (char& c : text)
                        if (random() % 3 != 0) c = static_cast<char>(random() % 256);
                    screen.printLine(text);
                }
            }
        }
        const std::string bytes = r.frame(screen);
        expectShows(r.vt, screen, bytes);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace zuba
