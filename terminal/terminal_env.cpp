#include "terminal/terminal_env.hpp"

#include <cstdint>

namespace zuba {

namespace {

// The terminals whose ways the game knows.
enum class Family : std::uint8_t {
    Unknown,  // what an xterm-like terminal of no known name takes
    Dumb,
    LinuxConsole,
    Xterm,
    Rxvt,
    Kitty,
    St,
    Mlterm,
    Zutty,
    Alacritty,
    Konsole,
    Vte,
    Tmux,
    AppleTerminal,  // macOS's Terminal.app
    ITerm2,
};

// The number at the start of `text`; -1 where it starts with no digit.
int leadingNumber(std::string_view text) {
    int value = -1;
    for (const char c : text) {
        if (c < '0' || c > '9' || value > 100'000'000) break;
        value = (value < 0 ? 0 : value * 10) + (c - '0');
    }
    return value;
}

// xterm gives the name of its X libraries and its patch number in
// parentheses: "XTerm(379)".
int xtermPatch(std::string_view version) {
    const std::size_t open = version.rfind('(');
    return open == std::string_view::npos ? -1 : leadingNumber(version.substr(open + 1));
}

// Most terminals name themselves in TERM. Those that call themselves xterm
// set a variable of their own; where a terminal was started from another,
// it inherits that one's variable too, so the terminals that cannot blink
// are looked for first: a blink the game draws itself shows everywhere.
// Inside tmux, the other terminals' variables are those of the terminal the
// server was started in, not necessarily the one that shows the game: only
// TERM and COLORTERM count there.
Family familyOf(const TerminalEnvironment& environment) {
    const std::string_view term = environment.term;
    if (cannotPlaceTheCursor(term)) return Family::Dumb;
    if (term == "linux" || term.starts_with("linux-")) return Family::LinuxConsole;
    if (!environment.tmux.empty() || term.starts_with("tmux")) return Family::Tmux;
    if (term.starts_with("xterm-kitty") || term.starts_with("kitty")) return Family::Kitty;
    if (term.starts_with("alacritty")) return Family::Alacritty;
    if (term.starts_with("rxvt")) return Family::Rxvt;
    if (term == "st" || term.starts_with("st-")) return Family::St;
    if (term.starts_with("mlterm")) return Family::Mlterm;
    if (term.starts_with("konsole")) return Family::Konsole;
    if (term.starts_with("vte") || term.starts_with("gnome")) return Family::Vte;
    if (!term.starts_with("xterm")) return Family::Unknown;
    if (!environment.kittyWindowId.empty()) return Family::Kitty;
    if (!environment.alacrittyWindowId.empty()) return Family::Alacritty;
    if (!environment.mlterm.empty()) return Family::Mlterm;
    if (!environment.zuttyVersion.empty()) return Family::Zutty;
    if (!environment.konsoleVersion.empty()) return Family::Konsole;
    if (!environment.vteVersion.empty()) return Family::Vte;
    if (!environment.xtermVersion.empty()) return Family::Xterm;
    // Terminal.app answers no query that names it (its Primary DA is a
    // plain VT100's, and it has no XTVERSION): its variable is all there is.
    if (environment.termProgram == "Apple_Terminal") return Family::AppleTerminal;
    if (environment.termProgram == "iTerm.app") return Family::ITerm2;
    return Family::Unknown;
}

// Terminal.app has 24-bit colour from macOS 26 (Tahoe), the first with a
// build after Sequoia's 455; before, the 256 colours of its TERM. iTerm2
// has it in its versions 3 and later, and sets COLORTERM too.
constexpr int lastAppleTerminalWithoutDirectColour = 455;

// xterm has direct colour from patch 331, VTE from 0.36; konsole and mlterm
// have it in every version that sets their variable. None of them says so
// in COLORTERM.
bool hasDirectColour(const TerminalEnvironment& environment, Family family) {
    if (environment.colorterm == "truecolor" || environment.colorterm == "24bit") return true;
    if (environment.term.ends_with("-direct")) return true;
    switch (family) {
        case Family::Xterm: return xtermPatch(environment.xtermVersion) >= 331;
        case Family::Vte: return leadingNumber(environment.vteVersion) >= 3600;
        case Family::Konsole:
        case Family::Mlterm: return true;
        case Family::AppleTerminal:
            return leadingNumber(environment.termProgramVersion) > lastAppleTerminalWithoutDirectColour;
        case Family::ITerm2: return leadingNumber(environment.termProgramVersion) >= 3;
        default: return false;
    }
}

TerminalFeatures::Colours coloursOf(const TerminalEnvironment& environment, Family family) {
    if (family == Family::Dumb || family == Family::LinuxConsole) return TerminalFeatures::Colours::Basic;
    if (hasDirectColour(environment, family)) return TerminalFeatures::Colours::TrueColour;
    if (environment.term.find("256color") != std::string_view::npos) return TerminalFeatures::Colours::Palette256;
    return TerminalFeatures::Colours::Basic;
}

// urxvt 9.30, kitty 0.26 and alacritty 0.11 draw SGR 5 as steady text; the
// Linux console's frame buffer shows it as a light background instead.
// iTerm2 blinks it only where its profile allows blinking text, a setting of
// the player's. Terminal.app blinks it.
bool drawsBlink(Family family) {
    return family != Family::Rxvt && family != Family::Kitty && family != Family::Alacritty &&
           family != Family::LinuxConsole && family != Family::ITerm2;
}

// An OSC that a terminal does not know may show as text (the Linux console
// prints it), so only the terminals known to take OSC 12 get it; tmux takes
// it and passes the colour on to its own terminal. urxvt 9.30 takes OSC 12
// but neither OSC 112 nor, in its default settings, the query of the
// colour: a colour it was given stays after the game, so it gets none.
// konsole, mlterm and zutty ignore OSC 12, and mlterm's OSC 112 hides the
// cursor. xterm and st answer the query (OSC 12 ; ?), and the colour they
// had is set back: st 0.9 ignores OSC 112, and xterm's OSC 112 would give
// it the colour of its settings instead, not one that was set before the game.
TerminalFeatures::CursorColour cursorColourOf(Family family) {
    switch (family) {
        case Family::Xterm:
        case Family::St: return TerminalFeatures::CursorColour::AskedBack;
        case Family::Kitty:
        case Family::Alacritty:
        case Family::Vte:
        case Family::Tmux: return TerminalFeatures::CursorColour::Reset;
        default: return TerminalFeatures::CursorColour::Own;
    }
}

// mlterm 3.9 ignores OSC 12 in every form (#RRGGBB, rgb:RR/GG/BB, a
// colour's name), draws its underline in its theme's text colour, black,
// unseen on the game's black, and after OSC 112 shows no cursor at all, not
// even at the shell's prompt. zutty 0.14 takes neither OSC 12 nor DECSCUSR:
// its cursor is always a white block. urxvt 9.30, left its own colour,
// draws its cursor in its text colour, in its default colours black on the
// game's black. There the game draws the PC's cursor in its cell, in SGR
// that every terminal takes. A terminal of no known name
// keeps its own cursor, shaped by DECSCUSR: every xterm-like terminal seen
// takes that, and a cursor drawn in the cell would cost every typed key two
// cells more and stand still where the terminal's own blinks.
bool needsTheCursorDrawn(Family family) {
    return family == Family::Mlterm || family == Family::Zutty || family == Family::Rxvt;
}

// konsole 22.12 ignores OSC 12 in every form too, but shapes its cursor and
// draws it in the colour of the text in its cell, as the PC does.
bool cursorTakesItsCellsColour(Family family) { return family == Family::Konsole; }

}  // namespace

TerminalFeatures terminalFeatures(const TerminalEnvironment& environment) {
    const Family family = familyOf(environment);
    TerminalFeatures features;
    features.colours = coloursOf(environment, family);
    if (family == Family::LinuxConsole)
        features.cursor = TerminalFeatures::Cursor::LinuxConsole;
    else if (needsTheCursorDrawn(family))
        features.cursor = TerminalFeatures::Cursor::InCell;
    if (!drawsBlink(family)) features.blink = TerminalFeatures::Blink::Emulated;
    // mlterm 3.9 erases in its own background colour after a direct-colour
    // black background, though it shows the cells written in it black.
    if (family == Family::Mlterm && features.colours == TerminalFeatures::Colours::TrueColour)
        features.background = TerminalFeatures::Background::Palette256;
    features.cursorColour = cursorColourOf(family);
    features.cursorTakesItsCellsColour = cursorTakesItsCellsColour(family);
    return features;
}

}  // namespace zuba
