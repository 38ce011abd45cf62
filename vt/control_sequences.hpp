#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "console/palette.hpp"

// Every control string the renderer sends to a terminal, each from one emitter
// named after its mnemonic, appended to a buffer. ESC is 0x1b, CSI is ESC [,
// OSC is ESC ], DCS is ESC P and ST is ESC \.
//
//   CR, CR LF               column 1 of this row, of the next one (never from row 25: nothing scrolls)
//   CSI r ; c H             CUP, the cursor to row r, column c, the column left out where it is 1
//   CSI n C / D / B / A     CUF, CUB, CUD, CUU: n columns right, left, n rows down, up, n left out where
//                           it is 1
//   CSI n G                 CHA, the cursor to column n of its row: in the last picture printed below
//                           the shell's text
//   CSI K                   EL, erase to the end of the row, in the background in force
//   CSI J                   ED 0, erase from the cursor to the end of the display, likewise, and
//                           from the top left the whole display after the first picture
//   CSI 2 J                 ED 2, erase the whole display, likewise, at the first picture alone: many
//                           terminals keep what it erases in their scrollback
//   CSI ... m               SGR: 0 the terminal's own colours; 5 and 25 blink on and off; 4 and 24,
//                           7 and 27 underline and reverse video on and off, for a cursor drawn in
//                           its cell where the terminal cannot shape or colour its own; the text's
//                           colour 30-37 and 90-97, 38;5;n or 38;2;r;g;b; the black background 40,
//                           48;5;16 or 48;2;0;0;0
//   CSI ? 25 l / h          DECTCEM, hide and show the cursor
//   CSI ? 7 l / h           DECAWM, autowrap off for the run, so that column 80 of row 25 never
//                           scrolls the terminal, and on again at the end
//   CSI ? 2026 h / l        begin and end a synchronized frame, which the terminal shows whole
//   CSI ? 1049 h / l        the alternate screen, where a Windows console draws the game: entered with
//                           the first frame and left at the end, the last picture then printed below
//                           the shell's text
//   CSI n SP q              DECSCUSR, the cursor's shape: 4 steady underline, 2 steady block, and
//                           the shape from before the run at the end, except where the terminal's
//                           host restores its cursor
//   CSI ? n c               the Linux console's cursor: 2 underline, 4 lower half, 0 its own
//   OSC 12 ; #RRGGBB BEL    the cursor's colour
//   OSC 12 ; ? BEL          asks for the cursor's colour, to set it again at the end
//   OSC 12 ; rgb:... BEL    the cursor's colour as the terminal reported it
//   OSC 112 BEL             the cursor's colour back to the terminal's own
//   CSI ? 1036 s / h / r    save, set and restore meta-sends-escape, so that Alt keys arrive as ESC
//                           and the key
//   CSI 8 ; r ; c t         asks the terminal's window to take r rows and c columns: to grow to the
//                           game's size, and back to the size it had at the end
//   CSI > 1 u / CSI < u     push and pop the kitty keyboard protocol's flag 1
//   CSI ? u                 asks for the kitty keyboard protocol's flags: only a terminal that has
//                           it answers
//   CSI c                   DA1, which every terminal answers: the queries' replies end with it
//   DCS $ q SP q ST         DECRQSS, asks for the cursor's shape in use, to restore it at the end
namespace zuba::control {

// A parameter: never negative.
inline void number(int value, std::string& out) {
    char digits[10];
    int count = 0;
    auto rest = static_cast<unsigned>(value);
    do {
        digits[count++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    while (count > 0) out += digits[--count];
}

inline void cr(std::string& out) { out += '\r'; }
inline void crlf(std::string& out) { out += "\r\n"; }

inline void cup(int row, int column, std::string& out) {
    out += "\x1b[";
    number(row, out);
    if (column > 1) {
        out += ';';
        number(column, out);
    }
    out += 'H';
}

namespace detail {
inline void relativeMove(int n, char final, std::string& out) {
    out += "\x1b[";
    if (n > 1) number(n, out);
    out += final;
}
}  // namespace detail

inline void cuf(int n, std::string& out) { detail::relativeMove(n, 'C', out); }
inline void cub(int n, std::string& out) { detail::relativeMove(n, 'D', out); }
inline void cud(int n, std::string& out) { detail::relativeMove(n, 'B', out); }
inline void cuu(int n, std::string& out) { detail::relativeMove(n, 'A', out); }
// CHA: to column n of the cursor's row.
inline void cha(int column, std::string& out) {
    out += "\x1b[";
    number(column, out);
    out += 'G';
}

inline void el(std::string& out) { out += "\x1b[K"; }
inline void edBelow(std::string& out) { out += "\x1b[J"; }
inline void edDisplay(std::string& out) { out += "\x1b[2J"; }

// One SGR, its parameters joined by ';' in the order they are added.
class Sgr {
public:
    explicit Sgr(std::string& out) : out_(out) { out_ += "\x1b["; }
    Sgr& reset() { return code(0); }
    Sgr& blink() { return code(5); }
    Sgr& steady() { return code(25); }
    Sgr& underline() { return code(4); }
    Sgr& noUnderline() { return code(24); }
    Sgr& reverse() { return code(7); }
    Sgr& noReverse() { return code(27); }
    Sgr& foreground(int sgrCode) { return code(sgrCode); }  // 30-37, 90-97
    Sgr& foreground256(int index) { return indexed(38, index); }
    Sgr& foregroundRgb(palette::Rgb rgb) { return direct(38, rgb); }
    Sgr& background(int sgrCode) { return code(sgrCode); }  // 40-47
    Sgr& background256(int index) { return indexed(48, index); }
    Sgr& backgroundRgb(palette::Rgb rgb) { return direct(48, rgb); }
    void end() { out_ += 'm'; }

private:
    Sgr& code(int n) {
        if (!first_) out_ += ';';
        first_ = false;
        number(n, out_);
        return *this;
    }
    Sgr& indexed(int which, int index) { return code(which).code(5).code(index); }
    Sgr& direct(int which, palette::Rgb rgb) { return code(which).code(2).code(rgb.r).code(rgb.g).code(rgb.b); }

    std::string& out_;
    bool first_ = true;
};

inline void sgrReset(std::string& out) { Sgr(out).reset().end(); }

inline void hideCursor(std::string& out) { out += "\x1b[?25l"; }
inline void showCursor(std::string& out) { out += "\x1b[?25h"; }
inline void autowrapOff(std::string& out) { out += "\x1b[?7l"; }
inline void autowrapOn(std::string& out) { out += "\x1b[?7h"; }
inline void alternateScreenOn(std::string& out) { out += "\x1b[?1049h"; }
inline void alternateScreenOff(std::string& out) { out += "\x1b[?1049l"; }

inline constexpr std::string_view synchronizedBegin = "\x1b[?2026h";
inline constexpr std::string_view synchronizedEnd = "\x1b[?2026l";

inline void decscusr(int shape, std::string& out) {
    out += "\x1b[";
    number(shape, out);
    out += " q";
}
inline void linuxCursor(int shape, std::string& out) {
    out += "\x1b[?";
    number(shape, out);
    out += 'c';
}

inline void osc12(palette::Rgb rgb, std::string& out) {
    constexpr char hex[] = "0123456789ABCDEF";
    out += "\x1b]12;#";
    for (const std::uint8_t channel : {rgb.r, rgb.g, rgb.b}) {
        out += hex[channel >> 4];
        out += hex[channel & 15];
    }
    out += '\a';
}
inline void osc12(std::string_view reported, std::string& out) {
    out += "\x1b]12;";
    out += reported;
    out += '\a';
}
inline void askCursorColour(std::string& out) { out += "\x1b]12;?\a"; }
inline void osc112(std::string& out) { out += "\x1b]112\a"; }

inline void saveMetaSendsEscape(std::string& out) { out += "\x1b[?1036s"; }
inline void setMetaSendsEscape(std::string& out) { out += "\x1b[?1036h"; }
inline void restoreMetaSendsEscape(std::string& out) { out += "\x1b[?1036r"; }

inline void resizeWindow(int rows, int columns, std::string& out) {
    out += "\x1b[8;";
    number(rows, out);
    out += ';';
    number(columns, out);
    out += 't';
}

inline void pushKittyFlags(std::string& out) { out += "\x1b[>1u"; }
inline void popKittyFlags(std::string& out) { out += "\x1b[<u"; }

inline void askKittyFlags(std::string& out) { out += "\x1b[?u"; }
inline void da1(std::string& out) { out += "\x1b[c"; }
inline void decrqssCursorShape(std::string& out) { out += "\x1bP$q q\x1b\\"; }

}  // namespace zuba::control
