#pragma once

#include <cstdint>

namespace zuba {

// What a VT terminal can show and how it takes its cursor, as its
// environment or its system tells: what the renderer draws with.
struct TerminalFeatures {
    enum class Colours : std::uint8_t {
        Basic,       // SGR 30-37 and 90-97: the terminal's own palette
        Palette256,  // the nearest entries of the 256-colour palette
        TrueColour,  // the PC's exact colours
    };
    enum class Cursor : std::uint8_t {
        Decscusr,  // CSI n SP q, and DECRQSS to ask for the shape in use where the terminal parses it
        // CSI n SP q while the game runs, and none at the end, where 0 means
        // another shape than the terminal's own: its host restores its cursor
        // (a Windows console, by the cursor's size)
        DecscusrUnrestored,
        LinuxConsole,  // CSI ? n c, the console's own
        InCell,        // the terminal's own hidden, the game draws it in its cell by SGR 4 and SGR 7
    };
    enum class Blink : std::uint8_t {
        Sgr5,      // the terminal blinks what SGR 5 marks
        Emulated,  // it draws SGR 5 steadily or not at all: the game blinks those cells itself
    };
    enum class Background : std::uint8_t {
        AsColours,   // the black background in the same form as the colours: 40, 48;5;16 or 48;2;0;0;0
        Palette256,  // 48;5;16 even with direct colours, where the terminal erases in its own colour after 48;2
    };
    enum class CursorColour : std::uint8_t {
        Own,        // the terminal's own: no OSC 12 is sent at all
        Reset,      // OSC 12 colours it, OSC 112 restores the terminal's own
        AskedBack,  // OSC 12 colours it; the colour the terminal reports at the start (OSC 12 ; ?)
                    // is set again at the end, or OSC 112 sent where no report came
    };
    Colours colours = Colours::Basic;
    Cursor cursor = Cursor::Decscusr;
    Blink blink = Blink::Sgr5;
    Background background = Background::AsColours;
    enum class Window : std::uint8_t {
        Resizable,  // CSI 8 ; rows ; columns t asks it to grow to the game's size, if it is smaller
        LeftAlone,  // its size is no business of the game's
    };
    enum class Buffer : std::uint8_t {
        Main,  // the game draws on the terminal's own screen, which keeps its last picture
        // on its alternate screen (CSI ? 1049 h), which it leaves at the end
        // for the terminal's own screen, and prints its last picture there
        Alternate,
    };
    // Whether the terminal is known to parse DCS and OSC strings: one that
    // does not shows their bodies as text, as Terminal.app does.
    enum class ControlStrings : std::uint8_t {
        Unknown,  // asked by DCS only once its DA1 reply tells a VT220 or later (level 62 on)
        Parsed,   // its family parses them: the query of the cursor's shape goes with the first frame
    };
    // What the keys of a word move are where Ctrl with the arrows is taken:
    // on a Mac, Ctrl+Left and Ctrl+Right switch Mission Control's spaces.
    enum class WordMoves : std::uint8_t {
        CtrlArrows,  // Ctrl+Left and Ctrl+Right alone; Alt with a letter is the PC's Alt chord
        // Option+Left and Option+Right too, as the terminal sends them: ESC b
        // and ESC f, or Alt with the arrows
        OptionArrows,
    };
    CursorColour cursorColour = CursorColour::Own;
    ControlStrings controlStrings = ControlStrings::Unknown;
    WordMoves wordMoves = WordMoves::CtrlArrows;
    bool cursorTakesItsCellsColour = false;  // the terminal's cursor shows in the colour of the text in its cell
    Window window = Window::Resizable;
    Buffer buffer = Buffer::Main;
    friend constexpr bool operator==(const TerminalFeatures&, const TerminalFeatures&) = default;
};

}  // namespace zuba
