#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/cursor_look.hpp"
#include "console/screen.hpp"
#include "console/wait.hpp"
#include "frontend/painter.hpp"
#include "vt/renderer.hpp"
#include "vt/terminal_features.hpp"

namespace zuba {

// What a screen that is drawn by VT sequences is sent, wherever it is: a
// frame of the game, or the notice of a screen too small for it in its
// place; the beeps of the keys refused since the last frame; and at the end
// what restores the screen. The terminal and a Windows console that
// interprets VT both draw through it, each writing the bytes its own way.
class VtScreen {
public:
    // `screenName` is what the notice calls the screen: "terminal", "console".
    VtScreen(const TerminalFeatures& features, Renderer::Queries queries, std::string_view screenName);

    // Appends what makes a screen of `size` show `screen` and `cursor` at
    // `now`, or the notice where it is too small; the last frame also restores
    // the screen as it was, the notice kept where it shows.
    void draw(const Screen& screen, CursorLook cursor, TerminalSize size, Micros now, Painter::Frame frame,
              std::string& out);
    // Appends what restores the screen while the run stops for a while;
    // the next frame takes it again, drawn afresh.
    void appendSuspendRestore(CursorLook place, std::string& out);
    // A key was refused: the next frame of the game beeps.
    void beep() { ++beepsPending_; }
    // The screen's picture may be lost: the next frame draws everything.
    void invalidate() { renderer_.invalidate(); }
    // Whether the last frame shows a cell that the game blinks itself.
    bool blinksCells() const { return blinksCells_; }

    // Appends what undoes the modes in force, should the program die with
    // no time to exit normally, where that has changed since it was last
    // asked; false where it has not.
    bool appendEmergencyRestore(std::string& out);

    Renderer& renderer() { return renderer_; }

private:
    void printLast(const Screen& screen, CursorLook cursor, TerminalSize size, std::string& out);

    Renderer renderer_;
    std::string_view screenName_;
    std::string notice_;  // the notice in place of the game, reused
    std::size_t beepsPending_ = 0;
    bool blinksCells_ = false;
    std::uint32_t modesVersion_ = 0;  // the renderer's modes that the emergency restore knows
};

}  // namespace zuba
