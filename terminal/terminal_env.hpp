#pragma once

#include <string_view>

#include "vt/terminal_features.hpp"

namespace zuba {

// The variables of the environment that tell which terminal the game runs
// in; each is empty where it is not set.
struct TerminalEnvironment {
    std::string_view term{};                // TERM: the terminal's terminfo name, such as "xterm-256color"
    std::string_view colorterm{};           // COLORTERM: "truecolor" or "24bit" where direct colour is there
    std::string_view xtermVersion{};        // XTERM_VERSION: xterm's patch, such as "XTerm(379)"
    std::string_view vteVersion{};          // VTE_VERSION: 7006 for VTE 0.70.6
    std::string_view konsoleVersion{};      // KONSOLE_VERSION: 221203 for konsole 22.12.3
    std::string_view kittyWindowId{};       // KITTY_WINDOW_ID: set by kitty
    std::string_view alacrittyWindowId{};   // ALACRITTY_WINDOW_ID: set by alacritty
    std::string_view mlterm{};              // MLTERM: mlterm's version, such as "3.9.0"
    std::string_view zuttyVersion{};        // ZUTTY_VERSION: zutty's version, such as "0.14"
    std::string_view tmux{};                // TMUX: set inside tmux
    std::string_view termProgram{};         // TERM_PROGRAM: "Apple_Terminal" (Terminal.app), "iTerm.app"
    std::string_view termProgramVersion{};  // TERM_PROGRAM_VERSION: Terminal.app's build ("455"), iTerm2's ("3.5.0")
};

// Whether a terminal of this TERM cannot place the cursor: TERM unset or
// "dumb", as in an editor's shell buffer. It gets the screens as plain text.
constexpr bool cannotPlaceTheCursor(std::string_view term) { return term.empty() || term == "dumb"; }

// What the terminal can show, as far as its environment tells. A terminal
// that the environment does not name gets what xterm-like terminals take:
// the colours its TERM promises, SGR 5 for blinking, the cursor's shape by
// DECSCUSR in the terminal's own cursor colour, no OSC at all, and no DCS
// until its DA1 tells it parses one.
TerminalFeatures terminalFeatures(const TerminalEnvironment& environment);

}  // namespace zuba
