#include "console/renderer.hpp"

#include <charconv>

#include "console/cp437.hpp"
#include "console/palette.hpp"

namespace zuba {

namespace {

// Code 0 and the blank show as an empty cell; on the black background the
// colour of an empty cell cannot be seen.
constexpr bool looksBlank(Cell cell) { return cell.character == ' ' || cell.character == 0; }

constexpr bool looksTheSame(Cell a, Cell b) {
    if (looksBlank(a) && looksBlank(b)) return true;
    return a == b;
}

void appendNumber(int value, std::string& out) {
    char digits[12];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

constexpr int sgrForeground(std::uint8_t colour) {
    const int pc = colour & 15;
    // The PC numbers its colours blue first; SGR numbers them red first.
    constexpr int toAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return (pc < 8 ? 30 : 90) + toAnsi[pc & 7];
}

constexpr bool blinks(std::uint8_t colour) { return colour >= 16; }

constexpr std::string_view syncBegin = "\x1b[?2026h";
constexpr std::string_view syncEnd = "\x1b[?2026l";

}  // namespace

// A frame that changes nothing sends nothing, not even the bracket.
template <typename Draw>
void Renderer::synchronized(std::string& out, Draw draw) {
    const std::size_t mark = out.size();
    out += syncBegin;
    const std::size_t body = out.size();
    draw();
    if (out.size() == body)
        out.resize(mark);
    else
        out += syncEnd;
}

void Renderer::frame(const Screen& screen, CursorLook cursor, std::string& out) {
    synchronized(out, [&] {
        enterModes(out);
        if (!pictureKnown_) clearPicture(out);
        noticeShown_ = false;
        for (int r = 1; r <= screenRows; ++r) drawRow(screen.row(r), r, out);
        placeCursor(cursor, out);
    });
}

void Renderer::notice(std::string_view text, int columns, std::string& out) {
    if (noticeShown_) return;
    synchronized(out, [&] {
        enterModes(out);
        clearPicture(out);
        pictureKnown_ = false;
        noticeShown_ = true;
        int row = 1;
        while (!text.empty()) {
            std::size_t cut = text.size();
            if (static_cast<int>(cut) > columns) {
                cut = text.rfind(' ', static_cast<std::size_t>(columns));
                if (cut == std::string_view::npos || cut == 0) cut = static_cast<std::size_t>(columns);
            }
            moveTo(row++, 1, out);
            out += text.substr(0, cut);
            text.remove_prefix(cut);
            while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
        }
        row_ = 0;
        column_ = 0;
    });
}

// The queries go out once, with the first frame, and are answered while the
// game goes on: nothing waits for the replies.
void Renderer::enterModes(std::string& out) {
    if (!modesEntered_) {
        out += "\x1b[?1036s\x1b[?1036h";
        ++modesVersion_;
        if (!queriesSent_) {
            if (features_.cursor == TerminalFeatures::Cursor::Decscusr) out += "\x1bP$q q\x1b\\";
            out += "\x1b[?u\x1b[c";
            queriesSent_ = true;
        }
        modesEntered_ = true;
    }
    if (keyboardProtocol_ && !flagsPushed_) {
        out += "\x1b[>1u";
        flagsPushed_ = true;
        ++modesVersion_;
    }
}

void Renderer::clearPicture(std::string& out) {
    out += "\x1b[?7l\x1b[?25l\x1b[0;";
    appendForeground(7, out);
    out += ';';
    appendBackground(out);
    out += "m\x1b[2J";
    for (Screen::Row& r : shown_) r.fill(Cell{' ', 7});
    pictureKnown_ = true;
    row_ = 0;
    column_ = 0;
    colour_ = 7;
    shape_ = CursorLook::Shape::Hidden;
}

void Renderer::drawRow(const Screen::Row& row, int rowNumber, std::string& out) {
    Screen::Row& shown = shown_[rowNumber - 1];
    int lastText = 0;  // last column that must show a character
    for (int c = screenColumns; c >= 1; --c) {
        if (!looksBlank(row[c - 1])) {
            lastText = c;
            break;
        }
    }
    for (int c = 1; c <= lastText; ++c) {
        if (looksTheSame(row[c - 1], shown[c - 1])) continue;
        moveTo(rowNumber, c, out);
        putCell(row[c - 1], out);
        shown[c - 1] = row[c - 1];
    }
    for (int c = lastText + 1; c <= screenColumns; ++c) {
        if (looksBlank(shown[c - 1])) continue;
        moveTo(rowNumber, c, out);
        out += "\x1b[K";
        for (int e = c; e <= screenColumns; ++e) shown[e - 1] = row[e - 1];
        break;
    }
}

// A short run of unchanged cells in the current colour is cheaper to write
// again than to jump over.
void Renderer::moveTo(int row, int column, std::string& out) {
    if (row == row_ && column == column_) return;
    if (row == row_ && column > column_ && column_ > 0 && column - column_ <= 3) {
        const Screen::Row& shown = shown_[row - 1];
        bool cheap = true;
        for (int c = column_; c < column && cheap; ++c)
            cheap = shown[c - 1].colour == colour_ || looksBlank(shown[c - 1]);
        if (cheap) {
            for (int c = column_; c < column; ++c) {
                const Cell cell = shown[c - 1];
                out += looksBlank(cell) ? std::string_view(" ") : cp437::glyph(cell.character);
            }
            column_ = column;
            return;
        }
    }
    out += "\x1b[";
    appendNumber(row, out);
    if (column > 1) {
        out += ';';
        appendNumber(column, out);
    }
    out += 'H';
    row_ = row;
    column_ = column;
}

void Renderer::setColour(std::uint8_t colour, std::string& out) {
    if (colour == colour_) return;
    out += "\x1b[";
    const bool foregroundChanges = (colour & 15) != (colour_ & 15);
    if (blinks(colour) != blinks(colour_)) {
        out += blinks(colour) ? "5" : "25";
        if (foregroundChanges) out += ';';
    }
    if (foregroundChanges) appendForeground(colour, out);
    out += 'm';
    colour_ = colour;
}

void Renderer::appendForeground(std::uint8_t colour, std::string& out) const {
    const std::uint8_t pc = colour & 15;
    switch (features_.colours) {
        case TerminalFeatures::Colours::Basic:
            appendNumber(sgrForeground(pc), out);
            return;
        case TerminalFeatures::Colours::Palette256:
            out += "38;5;";
            appendNumber(palette::nearest256[pc], out);
            return;
        case TerminalFeatures::Colours::TrueColour: {
            const palette::Rgb rgb = palette::vga[pc];
            out += "38;2;";
            appendNumber(rgb.r, out);
            out += ';';
            appendNumber(rgb.g, out);
            out += ';';
            appendNumber(rgb.b, out);
            return;
        }
    }
}

// The background is black whatever the terminal's own colours are.
void Renderer::appendBackground(std::string& out) const {
    switch (features_.colours) {
        case TerminalFeatures::Colours::Basic: out += "40"; return;
        case TerminalFeatures::Colours::Palette256: out += "48;5;16"; return;
        case TerminalFeatures::Colours::TrueColour: out += "48;2;0;0;0"; return;
    }
}

void Renderer::putCell(Cell cell, std::string& out) {
    if (looksBlank(cell)) {
        out += ' ';
    } else {
        setColour(cell.colour, out);
        out += cp437::glyph(cell.character);
    }
    // With autowrap off the terminal's cursor stays on column 80.
    column_ = column_ < screenColumns ? column_ + 1 : 0;
}

void Renderer::placeCursor(CursorLook cursor, std::string& out) {
    if (cursor.shape == CursorLook::Shape::Hidden) {
        if (shape_ != CursorLook::Shape::Hidden) out += "\x1b[?25l";
        shape_ = cursor.shape;
        return;
    }
    moveTo(cursor.row, std::min(cursor.column, screenColumns), out);
    if (cursor.shape != visibleShape_) {
        setShape(cursor.shape, out);
        visibleShape_ = cursor.shape;
        if (!shapeChanged_) ++modesVersion_;
        shapeChanged_ = true;
    }
    if (shape_ == CursorLook::Shape::Hidden) out += "\x1b[?25h";
    shape_ = cursor.shape;
}

// Overwrite mode shows a thin underline and insert mode a block; the Linux
// console's block is the PC's own half-height one.
void Renderer::setShape(CursorLook::Shape shape, std::string& out) {
    const bool underline = shape == CursorLook::Shape::Underline;
    if (features_.cursor == TerminalFeatures::Cursor::LinuxConsole)
        out += underline ? "\x1b[?2c" : "\x1b[?4c";
    else
        out += underline ? "\x1b[4 q" : "\x1b[2 q";
}

void Renderer::restoreShape(std::string& out) const {
    if (features_.cursor == TerminalFeatures::Cursor::LinuxConsole) {
        out += "\x1b[?0c";
        return;
    }
    out += "\x1b[";
    appendNumber(originalShape_.value_or(0), out);
    out += " q";
}

void Renderer::appendModesUndone(std::string& out) const {
    out += "\x1b[0m\x1b[?7h";
    if (shapeChanged_) restoreShape(out);
    out += "\x1b[?25h";
    if (flagsPushed_) out += "\x1b[<u";
    if (modesEntered_) out += "\x1b[?1036r";
}

void Renderer::leave(CursorLook place, std::string& out) {
    moveTo(place.row, std::min(place.column, screenColumns), out);
    appendModesUndone(out);
    ++modesVersion_;
    flagsPushed_ = false;
    modesEntered_ = false;
    shapeChanged_ = false;
    visibleShape_ = CursorLook::Shape::Hidden;
    invalidate();
}

}  // namespace zuba
