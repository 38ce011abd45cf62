#include "terminal/terminal_env.hpp"

#include <array>
#include <cstdint>

namespace zuba {

namespace {

using Environment = TerminalEnvironment;
using Colours = TerminalFeatures::Colours;
using Cursor = TerminalFeatures::Cursor;
using Blink = TerminalFeatures::Blink;
using Background = TerminalFeatures::Background;
using CursorColour = TerminalFeatures::CursorColour;
using Window = TerminalFeatures::Window;
using ControlStrings = TerminalFeatures::ControlStrings;
using WordMoves = TerminalFeatures::WordMoves;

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

// The TERMs that name a family: a name itself, or, ending in '*', every TERM
// that begins with what stands before it.
using TermNames = std::array<std::string_view, 2>;

constexpr bool termMatches(std::string_view name, std::string_view term) {
    if (name.empty()) return false;
    if (name.ends_with('*')) return term.starts_with(name.substr(0, name.size() - 1));
    return term == name;
}

// A variable that a family sets in its programs' environment, and the value
// it holds there (any value where none is given). A terminal started from
// another inherits that one's variable too, so the variable names the family
// only where TERM says xterm, unless it outranks TERM.
struct OwnVariable {
    std::string_view Environment::*name = nullptr;
    std::string_view value{};
    bool outranksTerm = false;  // it names the family whatever TERM says, after the TERMs of the rows above
};

constexpr bool isSet(const OwnVariable& variable, const Environment& environment) {
    if (variable.name == nullptr) return false;
    const std::string_view set = environment.*variable.name;
    return variable.value.empty() ? !set.empty() : set == variable.value;
}

// Whether a family draws the PC's exact colours where neither COLORTERM nor
// TERM says so: never, always, or from a version on.
struct DirectColour {
    enum class Kind : std::uint8_t { Never, Always, FromVersion };
    Kind kind = Kind::Never;
    std::string_view Environment::*version = nullptr;  // the variable that tells the version
    int (*numberOf)(std::string_view) = nullptr;       // the version's number in it
    int first = 0;                                     // the first version with direct colour
};

constexpr DirectColour alwaysDirect{DirectColour::Kind::Always};

constexpr DirectColour directFrom(std::string_view Environment::*version, int (*numberOf)(std::string_view),
                                  int first) {
    return {DirectColour::Kind::FromVersion, version, numberOf, first};
}

bool hasDirectColour(const DirectColour& rule, const Environment& environment) {
    switch (rule.kind) {
        case DirectColour::Kind::Never: return false;
        case DirectColour::Kind::Always: return true;
        case DirectColour::Kind::FromVersion: return rule.numberOf(environment.*rule.version) >= rule.first;
    }
    return false;
}

// A terminal family: how the environment names it, and what it can show.
// The defaults are what an xterm-like terminal of no known name takes. It
// keeps its own cursor, shaped by DECSCUSR: every xterm-like terminal seen
// takes that, and a cursor drawn in the cell would cost every typed key two
// cells more and stand still where the terminal's own blinks. It is asked
// nothing by DCS until its DA1 tells it parses one: Terminal.app, which
// shows a DCS's body as text, goes by TERM xterm-256color too, and over
// ssh nothing else tells it.
struct TerminalFamily {
    TermNames terms{};
    OwnVariable variable{};
    DirectColour directColour{};
    bool basicColoursOnly = false;  // the sixteen colours, whatever COLORTERM and TERM say
    Cursor cursor = Cursor::Decscusr;
    Blink blink = Blink::Sgr5;
    Background backgroundWithDirectColour = Background::AsColours;
    CursorColour cursorColour = CursorColour::Own;
    ControlStrings controlStrings = ControlStrings::Unknown;
    bool cursorTakesItsCellsColour = false;
    Window window = Window::Resizable;
    WordMoves wordMoves = WordMoves::CtrlArrows;
};

// Terminal.app has 24-bit colour from macOS 26 (Tahoe), the first with a
// build after Sequoia's 455; before, the 256 colours of its TERM.
constexpr int lastAppleTerminalWithoutDirectColour = 455;

// The terminals whose ways the game knows, a row a family. TERM names a
// family first, in the rows' order; where TERM says xterm and names none,
// the first row whose variable is set does, so the terminals that cannot
// blink come first: a blink the game draws itself shows everywhere. An OSC
// that a terminal does not know may show as text, so only the terminals
// known to take OSC 12 get it (CursorColour Reset or AskedBack). Where a
// terminal's own cursor cannot take the PC's colour and shape, or keeps a
// colour it was given after the game, the game draws the PC's cursor in its
// cell (Cursor InCell), in SGR that every terminal takes. The families
// that take DECSCUSR and were seen clean in the terminal matrix, with the
// query of the shape by DCS at the start, parse DCS (ControlStrings Parsed).
constexpr std::array terminalFamilies = {
    // The Linux console prints an OSC it does not know; its frame buffer shows
    // SGR 5 as a light background.
    TerminalFamily{.terms = {"linux", "linux-*"},
                   .basicColoursOnly = true,
                   .cursor = Cursor::LinuxConsole,
                   .blink = Blink::Emulated},
    // tmux 3.3a takes OSC 12 and passes the colour on to its own terminal.
    // Inside it, the other terminals' variables are those of the terminal the
    // server was started in, not necessarily the one that shows the game:
    // only TERM and COLORTERM count there.
    TerminalFamily{.terms = {"tmux*"},
                   .variable = {.name = &Environment::tmux, .outranksTerm = true},
                   .cursorColour = CursorColour::Reset,
                   .controlStrings = ControlStrings::Parsed},
    // kitty 0.26 draws SGR 5 as steady text.
    TerminalFamily{.terms = {"xterm-kitty*", "kitty*"},
                   .variable = {.name = &Environment::kittyWindowId},
                   .blink = Blink::Emulated,
                   .cursorColour = CursorColour::Reset,
                   .controlStrings = ControlStrings::Parsed},
    // alacritty 0.11 draws SGR 5 as steady text.
    TerminalFamily{.terms = {"alacritty*"},
                   .variable = {.name = &Environment::alacrittyWindowId},
                   .blink = Blink::Emulated,
                   .cursorColour = CursorColour::Reset,
                   .controlStrings = ControlStrings::Parsed},
    // urxvt 9.30 draws SGR 5 as steady text. It takes OSC 12 but neither
    // OSC 112 nor, in its default settings, the query of the colour: a colour
    // it was given stays after the game, so it gets none. Left its own
    // colour, it draws its cursor in its text colour, in its default colours
    // black on the game's black.
    TerminalFamily{.terms = {"rxvt*"}, .cursor = Cursor::InCell, .blink = Blink::Emulated},
    // st 0.9 answers the query of the cursor's colour (OSC 12 ; ?) and
    // ignores OSC 112: the colour it had is set back.
    TerminalFamily{
        .terms = {"st", "st-*"}, .cursorColour = CursorColour::AskedBack, .controlStrings = ControlStrings::Parsed},
    // mlterm 3.9 has direct colour in every version that sets its variable.
    // It ignores OSC 12 in every form (#RRGGBB, rgb:RR/GG/BB, a colour's
    // name), draws its underline in its theme's text colour, black, unseen on
    // the game's black, and after OSC 112 shows no cursor at all, not even at
    // the shell's prompt. It erases in its own background colour after a
    // direct-colour black background, though it shows the cells written in
    // it black.
    TerminalFamily{.terms = {"mlterm*"},
                   .variable = {.name = &Environment::mlterm},
                   .directColour = alwaysDirect,
                   .cursor = Cursor::InCell,
                   .backgroundWithDirectColour = Background::Palette256},
    // zutty 0.14 takes neither OSC 12 nor DECSCUSR: its cursor is always a
    // white block.
    TerminalFamily{.variable = {.name = &Environment::zuttyVersion}, .cursor = Cursor::InCell},
    // konsole 22.12 has direct colour in every version that sets its
    // variable, without saying so in COLORTERM. It ignores OSC 12 in every
    // form, but shapes its cursor and draws it in the colour of the text in
    // its cell, as the PC does.
    TerminalFamily{.terms = {"konsole*"},
                   .variable = {.name = &Environment::konsoleVersion},
                   .directColour = alwaysDirect,
                   .controlStrings = ControlStrings::Parsed,
                   .cursorTakesItsCellsColour = true},
    // VTE has direct colour from 0.36, without saying so in COLORTERM.
    TerminalFamily{.terms = {"vte*", "gnome*"},
                   .variable = {.name = &Environment::vteVersion},
                   .directColour = directFrom(&Environment::vteVersion, leadingNumber, 3600),
                   .cursorColour = CursorColour::Reset,
                   .controlStrings = ControlStrings::Parsed},
    // xterm has direct colour from patch 331, without saying so in COLORTERM.
    // It answers the query of the cursor's colour, and the colour it had is
    // set back: its OSC 112 would give it the colour of its settings instead,
    // not one that was set before the game.
    TerminalFamily{.variable = {.name = &Environment::xtermVersion},
                   .directColour = directFrom(&Environment::xtermVersion, xtermPatch, 331),
                   .cursorColour = CursorColour::AskedBack,
                   .controlStrings = ControlStrings::Parsed},
    // Terminal.app answers no query that names it (its Primary DA is a plain
    // VT100's, and it has no XTVERSION): its variable is all there is. It
    // blinks SGR 5. It parses no DCS and shows the body of one as text, so
    // its shape is never asked for. Its Option+Left and Option+Right send
    // ESC b and ESC f, and macOS keeps Ctrl with the arrows.
    TerminalFamily{.variable = {.name = &Environment::termProgram, .value = "Apple_Terminal"},
                   .directColour = directFrom(&Environment::termProgramVersion, leadingNumber,
                                              lastAppleTerminalWithoutDirectColour + 1),
                   .wordMoves = WordMoves::OptionArrows},
    // iTerm2 has direct colour in its versions 3 and later, and sets COLORTERM
    // too. It blinks SGR 5 only where its profile allows blinking text, a
    // setting of the player's. It answers XTVERSION by a DCS, so it parses
    // them. Its Option+Left and Option+Right send ESC ESC [ D and
    // ESC ESC [ C by default and ESC b and ESC f in its "Natural Text
    // Editing" keys; macOS keeps Ctrl with the arrows.
    TerminalFamily{.variable = {.name = &Environment::termProgram, .value = "iTerm.app"},
                   .directColour = directFrom(&Environment::termProgramVersion, leadingNumber, 3),
                   .blink = Blink::Emulated,
                   .controlStrings = ControlStrings::Parsed,
                   .wordMoves = WordMoves::OptionArrows},
};

// TERM unset or "dumb": the screens go as plain text, in no colour.
constexpr TerminalFamily withoutCursorPlacement{.basicColoursOnly = true};
// A terminal that no row names.
constexpr TerminalFamily unnamedTerminal{};

bool namedByTerm(const TerminalFamily& family, const Environment& environment) {
    for (const std::string_view name : family.terms)
        if (termMatches(name, environment.term)) return true;
    return family.variable.outranksTerm && isSet(family.variable, environment);
}

const TerminalFamily& familyOf(const Environment& environment) {
    if (cannotPlaceTheCursor(environment.term)) return withoutCursorPlacement;
    for (const TerminalFamily& family : terminalFamilies)
        if (namedByTerm(family, environment)) return family;
    if (!environment.term.starts_with("xterm")) return unnamedTerminal;
    for (const TerminalFamily& family : terminalFamilies)
        if (isSet(family.variable, environment)) return family;
    return unnamedTerminal;
}

Colours coloursOf(const TerminalFamily& family, const Environment& environment) {
    if (family.basicColoursOnly) return Colours::Basic;
    if (environment.colorterm == "truecolor" || environment.colorterm == "24bit") return Colours::TrueColour;
    if (environment.term.ends_with("-direct")) return Colours::TrueColour;
    if (hasDirectColour(family.directColour, environment)) return Colours::TrueColour;
    if (environment.term.find("256color") != std::string_view::npos) return Colours::Palette256;
    return Colours::Basic;
}

}  // namespace

TerminalFeatures terminalFeatures(const TerminalEnvironment& environment) {
    const TerminalFamily& family = familyOf(environment);
    const Colours colours = coloursOf(family, environment);
    return {
        .colours = colours,
        .cursor = family.cursor,
        .blink = family.blink,
        .background = colours == Colours::TrueColour ? family.backgroundWithDirectColour : Background::AsColours,
        .cursorColour = family.cursorColour,
        .controlStrings = family.controlStrings,
        .wordMoves = family.wordMoves,
        .cursorTakesItsCellsColour = family.cursorTakesItsCellsColour,
        .window = family.window,
    };
}

}  // namespace zuba
