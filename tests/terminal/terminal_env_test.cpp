#include "terminal/terminal_env.hpp"

#include <gtest/gtest.h>

#include <ostream>

namespace zuba {

// How a failed check shows the features.
std::ostream& operator<<(std::ostream& out, const TerminalFeatures& features) {
    constexpr const char* colours[] = {"basic", "256", "direct"};
    constexpr const char* cursors[] = {"DECSCUSR", "DECSCUSR, restored by its host", "Linux", "in its cell"};
    constexpr const char* cursorColours[] = {"its own", "by OSC 12, OSC 112 at the end",
                                             "by OSC 12, asked for and set back at the end"};
    return out << "{colours " << colours[static_cast<int>(features.colours)] << ", cursor "
               << cursors[static_cast<int>(features.cursor)] << ", blink "
               << (features.blink == TerminalFeatures::Blink::Emulated ? "emulated" : "SGR 5") << ", background "
               << (features.background == TerminalFeatures::Background::Palette256 ? "48;5;16" : "as the colours")
               << ", cursor colour " << cursorColours[static_cast<int>(features.cursorColour)] << ", DCS "
               << (features.controlStrings == TerminalFeatures::ControlStrings::Parsed ? "parsed" : "once DA1 tells")
               << ", word moves "
               << (features.wordMoves == TerminalFeatures::WordMoves::OptionArrows ? "Option+arrows too"
                                                                                   : "Ctrl+arrows")
               << ", cursor in its cell's colour " << (features.cursorTakesItsCellsColour ? "yes" : "no") << "}";
}

namespace {

using Colours = TerminalFeatures::Colours;
using Blink = TerminalFeatures::Blink;
using Background = TerminalFeatures::Background;
using Cursor = TerminalFeatures::Cursor;
using CursorColour = TerminalFeatures::CursorColour;
using ControlStrings = TerminalFeatures::ControlStrings;
using WordMoves = TerminalFeatures::WordMoves;

constexpr std::string_view insideTmux = "/tmp/tmux-1000/default,2718,0";

struct Seen {
    const char* where;  // the terminal whose environment this is, and where the values come from
    TerminalEnvironment environment;
    TerminalFeatures features;
};

// What the terminals set in their programs' environments, by default, as
// their own sources, binaries and manuals on Debian 12 show (xterm 379:
// XTERM_VERSION as `xterm -version` prints it; urxvt 9.30, st 0.9, zutty
// 0.14, mlterm 3.9.0, alacritty 0.11.0: the strings their binaries set, and
// mlterm's TERM and zutty's ZUTTY_VERSION as they were seen set; kitty
// 0.26.5: child.py), and as
// konsole 22.12.3, gnome-terminal 3.46.8 and tmux 3.3a were seen to set them.
const Seen seen[] = {
    {"xterm 379",
     {.term = "xterm", .xtermVersion = "XTerm(379)"},
     {.colours = Colours::TrueColour,
      .cursorColour = CursorColour::AskedBack,
      .controlStrings = ControlStrings::Parsed}},
    {"xterm before patch 331, which has no direct colour",
     {.term = "xterm", .xtermVersion = "XTerm(330)"},
     {.colours = Colours::Basic, .cursorColour = CursorColour::AskedBack, .controlStrings = ControlStrings::Parsed}},
    {"xterm of another build, its X libraries named before the patch",
     {.term = "xterm-256color", .xtermVersion = "X.Org 7.7.0(379)"},
     {.colours = Colours::TrueColour,
      .cursorColour = CursorColour::AskedBack,
      .controlStrings = ControlStrings::Parsed}},
    {"rxvt-unicode 9.30",
     {.term = "rxvt-unicode-256color", .colorterm = "rxvt-xpm"},
     {.colours = Colours::Palette256, .cursor = Cursor::InCell, .blink = Blink::Emulated}},
    {"kitty 0.26.5",
     {.term = "xterm-kitty", .colorterm = "truecolor", .kittyWindowId = "1"},
     {.colours = Colours::TrueColour,
      .blink = Blink::Emulated,
      .cursorColour = CursorColour::Reset,
      .controlStrings = ControlStrings::Parsed}},
    {"st 0.9",
     {.term = "st-256color"},
     {.colours = Colours::Palette256,
      .cursorColour = CursorColour::AskedBack,
      .controlStrings = ControlStrings::Parsed}},
    {"mlterm 3.9.0, TERM from Debian's settings for it",
     {.term = "mlterm", .mlterm = "3.9.0"},
     {.colours = Colours::TrueColour, .cursor = Cursor::InCell, .background = Background::Palette256}},
    {"mlterm 3.9.0 with its built-in TERM",
     {.term = "xterm", .mlterm = "3.9.0"},
     {.colours = Colours::TrueColour, .cursor = Cursor::InCell, .background = Background::Palette256}},
    {"zutty 0.14",
     {.term = "xterm-256color", .zuttyVersion = "0.14"},
     {.colours = Colours::Palette256, .cursor = Cursor::InCell}},
    {"a login over ssh from a terminal that calls itself xterm-256color: TERM alone",
     {.term = "xterm-256color"},
     {.colours = Colours::Palette256}},
    {"alacritty 0.11.0",
     {.term = "alacritty", .colorterm = "truecolor", .alacrittyWindowId = "94717535583232"},
     {.colours = Colours::TrueColour,
      .blink = Blink::Emulated,
      .cursorColour = CursorColour::Reset,
      .controlStrings = ControlStrings::Parsed}},
    {"alacritty 0.11.0 where its terminfo is missing",
     {.term = "xterm-256color", .colorterm = "truecolor", .alacrittyWindowId = "94717535583232"},
     {.colours = Colours::TrueColour,
      .blink = Blink::Emulated,
      .cursorColour = CursorColour::Reset,
      .controlStrings = ControlStrings::Parsed}},
    {"konsole 22.12.3",
     {.term = "xterm-256color", .konsoleVersion = "221203"},
     {.colours = Colours::TrueColour, .controlStrings = ControlStrings::Parsed, .cursorTakesItsCellsColour = true}},
    {"gnome-terminal 3.46.8 on VTE 0.70.6",
     {.term = "xterm-256color", .colorterm = "truecolor", .vteVersion = "7006"},
     {.colours = Colours::TrueColour, .cursorColour = CursorColour::Reset, .controlStrings = ControlStrings::Parsed}},
    {"a VTE terminal before 0.36, which has no direct colour",
     {.term = "xterm-256color", .vteVersion = "3405"},
     {.colours = Colours::Palette256, .cursorColour = CursorColour::Reset, .controlStrings = ControlStrings::Parsed}},
    // Terminal.app and iTerm2 as their documentation and the reports on
    // them tell (doc/terminals.md names each source): Terminal.app sets TERM
    // xterm-256color by default, and its build in TERM_PROGRAM_VERSION.
    {"Terminal.app 2.14 of macOS 15 (Sequoia), build 455",
     {.term = "xterm-256color", .termProgram = "Apple_Terminal", .termProgramVersion = "455"},
     {.colours = Colours::Palette256, .wordMoves = WordMoves::OptionArrows}},
    {"Terminal.app of macOS 26 (Tahoe), a build after Sequoia's",
     {.term = "xterm-256color", .termProgram = "Apple_Terminal", .termProgramVersion = "465"},
     {.colours = Colours::TrueColour, .wordMoves = WordMoves::OptionArrows}},
    {"Terminal.app of macOS 26 with TERM set to xterm in its profile",
     {.term = "xterm", .termProgram = "Apple_Terminal", .termProgramVersion = "465"},
     {.colours = Colours::TrueColour, .wordMoves = WordMoves::OptionArrows}},
    {"iTerm2 3.5",
     {.term = "xterm-256color", .colorterm = "truecolor", .termProgram = "iTerm.app", .termProgramVersion = "3.5.0"},
     {.colours = Colours::TrueColour,
      .blink = Blink::Emulated,
      .controlStrings = ControlStrings::Parsed,
      .wordMoves = WordMoves::OptionArrows}},
    {"iTerm2 3.5 reached over ssh, where COLORTERM is not passed on",
     {.term = "xterm-256color", .termProgram = "iTerm.app", .termProgramVersion = "3.5.0"},
     {.colours = Colours::TrueColour,
      .blink = Blink::Emulated,
      .controlStrings = ControlStrings::Parsed,
      .wordMoves = WordMoves::OptionArrows}},
    {"xterm started from Terminal.app, whose variable it keeps",
     {.term = "xterm", .xtermVersion = "XTerm(379)", .termProgram = "Apple_Terminal", .termProgramVersion = "455"},
     {.colours = Colours::TrueColour,
      .cursorColour = CursorColour::AskedBack,
      .controlStrings = ControlStrings::Parsed}},
    {"tmux 3.3a with its default TERM",
     {.term = "screen", .tmux = insideTmux},
     {.colours = Colours::Basic, .cursorColour = CursorColour::Reset, .controlStrings = ControlStrings::Parsed}},
    {"tmux 3.3a with a 256-colour TERM",
     {.term = "tmux-256color", .tmux = insideTmux},
     {.colours = Colours::Palette256, .cursorColour = CursorColour::Reset, .controlStrings = ControlStrings::Parsed}},
    {"tmux 3.3a started in xterm, whose variable it keeps",
     {.term = "screen-256color", .xtermVersion = "XTerm(379)", .tmux = insideTmux},
     {.colours = Colours::Palette256, .cursorColour = CursorColour::Reset, .controlStrings = ControlStrings::Parsed}},
    {"tmux 3.3a started in kitty, whose variables it keeps",
     {.term = "tmux-256color", .kittyWindowId = "1", .tmux = insideTmux},
     {.colours = Colours::Palette256, .cursorColour = CursorColour::Reset, .controlStrings = ControlStrings::Parsed}},
    {"a program run in tmux with TERM set to xterm",
     {.term = "xterm", .vteVersion = "7006", .tmux = insideTmux},
     {.colours = Colours::Basic, .cursorColour = CursorColour::Reset, .controlStrings = ControlStrings::Parsed}},
    {"a login over ssh from tmux, TERM its only sign",
     {.term = "tmux-256color"},
     {.colours = Colours::Palette256, .cursorColour = CursorColour::Reset, .controlStrings = ControlStrings::Parsed}},
    {"the Linux console",
     {.term = "linux"},
     {.colours = Colours::Basic, .cursor = Cursor::LinuxConsole, .blink = Blink::Emulated}},
    {"the Linux console with a 16-colour entry",
     {.term = "linux-16color"},
     {.colours = Colours::Basic, .cursor = Cursor::LinuxConsole, .blink = Blink::Emulated}},
    {"TERM=dumb, set by default where no terminal is", {.term = "dumb", .colorterm = "truecolor"}, {}},
    {"no TERM at all", {}, {}},
    {"a terminal of direct colour named by its terminfo", {.term = "xterm-direct"}, {.colours = Colours::TrueColour}},
    {"COLORTERM=24bit", {.term = "xterm-256color", .colorterm = "24bit"}, {.colours = Colours::TrueColour}},
    {"a login over ssh from xterm: TERM alone", {.term = "xterm"}, {}},
    {"GNU screen started in xterm",
     {.term = "screen-256color", .xtermVersion = "XTerm(379)"},
     {.colours = Colours::Palette256}},
    {"xterm started in kitty, whose variables it keeps",
     {.term = "xterm", .colorterm = "truecolor", .xtermVersion = "XTerm(379)", .kittyWindowId = "1"},
     {.colours = Colours::TrueColour,
      .blink = Blink::Emulated,
      .cursorColour = CursorColour::Reset,
      .controlStrings = ControlStrings::Parsed}},
};

TEST(TerminalEnvironment, TellsWhatEachTerminalCanShow) {
    for (const Seen& s : seen) EXPECT_EQ(terminalFeatures(s.environment), s.features) << s.where;
}

// An OSC reaches the Linux console's screen as text, and TERM=dumb means no
// terminal that takes control sequences at all, whatever else is set.
TEST(TerminalEnvironment, NoOscWhereItWouldShowAsText) {
    for (const std::string_view term : {"linux", "linux-16color", "dumb", ""}) {
        const TerminalFeatures features = terminalFeatures({.term = term,
                                                            .colorterm = "truecolor",
                                                            .xtermVersion = "XTerm(379)",
                                                            .vteVersion = "7006",
                                                            .konsoleVersion = "221203",
                                                            .kittyWindowId = "1",
                                                            .alacrittyWindowId = "1",
                                                            .mlterm = "3.9.0",
                                                            .tmux = insideTmux});
        EXPECT_EQ(features.cursorColour, CursorColour::Own) << "TERM=" << term;
    }
}

}  // namespace

}  // namespace zuba
