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
// A frame this short is a few cells of one row, which the terminal takes in
// one read and cannot show half drawn; its bracket would cost more than it.
constexpr std::size_t shortestSynchronizedFrame = 24;
// A diff this short cannot lose to erasing the display and drawing afresh.
constexpr std::size_t shortestDiffWorthRedrawing = 256;

}  // namespace

// A frame that changes nothing sends nothing, not even the bracket.
template <typename Draw>
void Renderer::synchronized(std::string& out, Draw draw) {
    const std::size_t mark = out.size();
    out += syncBegin;
    const std::size_t body = out.size();
    draw();
    const std::size_t length = out.size() - body;
    if (length >= shortestSynchronizedFrame) {
        out += syncEnd;
    } else {
        out.erase(mark, syncBegin.size());
    }
}

void Renderer::frame(const Screen& screen, CursorLook cursor, std::string& out) {
    synchronized(out, [&] {
        enterModes(out);
        if (!pictureKnown_) clearPicture(out);
        noticeShown_ = false;
        drawCheapest(screen, out);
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
            moveTo(shown_, row++, 1, out);
            out += text.substr(0, cut);
            shown_.column = 0;  // the notice is no game text: where it left the cursor is not kept
            text.remove_prefix(cut);
            while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
        }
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
    shown_ = Shown{};
    for (Screen::Row& r : shown_.cells) r.fill(Cell{' ', 7});
    pictureKnown_ = true;
    shape_ = CursorLook::Shape::Hidden;
}

// The diff against what the terminal shows, or the display erased and drawn
// afresh, whichever is shorter: after a new scene the second often wins.
void Renderer::drawCheapest(const Screen& screen, std::string& out) {
    const std::size_t mark = out.size();
    Shown diffed = shown_;
    drawDiff(diffed, screen, out);
    if (out.size() - mark < shortestDiffWorthRedrawing) {
        shown_ = diffed;
        return;
    }

    Shown cleared = shown_;
    for (Screen::Row& r : cleared.cells) r.fill(Cell{' ', 7});
    fresh_.assign("\x1b[2J");
    drawDiff(cleared, screen, fresh_);

    if (fresh_.size() < out.size() - mark) {
        out.resize(mark);
        out += fresh_;
        shown_ = cleared;
    } else {
        shown_ = diffed;
    }
}

// Rows below the last one with text are erased at once, with ED.
void Renderer::drawDiff(Shown& shown, const Screen& screen, std::string& out) const {
    int lastTextRow = 0;
    for (int r = screenRows; r >= 1 && lastTextRow == 0; --r)
        for (const Cell& cell : screen.row(r))
            if (!looksBlank(cell)) {
                lastTextRow = r;
                break;
            }
    for (int r = 1; r <= lastTextRow; ++r) drawRow(shown, screen.row(r), r, out);
    for (int r = lastTextRow + 1; r <= screenRows; ++r) {
        const Screen::Row& row = shown.cells[r - 1];
        int firstShown = 0;
        for (int c = 1; c <= screenColumns && firstShown == 0; ++c)
            if (!looksBlank(row[c - 1])) firstShown = c;
        if (firstShown == 0) continue;
        moveTo(shown, r, firstShown, out);
        out += "\x1b[J";
        for (int below = r; below <= screenRows; ++below) shown.cells[below - 1] = screen.row(below);
        break;
    }
}

void Renderer::drawRow(Shown& shown, const Screen::Row& row, int rowNumber, std::string& out) const {
    Screen::Row& cells = shown.cells[rowNumber - 1];
    int lastText = 0;  // last column that must show a character
    for (int c = screenColumns; c >= 1 && lastText == 0; --c)
        if (!looksBlank(row[c - 1])) lastText = c;
    for (int c = 1; c <= lastText; ++c) {
        if (looksTheSame(row[c - 1], cells[c - 1])) continue;
        moveTo(shown, rowNumber, c, out);
        putCell(shown, row[c - 1], out);
        cells[c - 1] = row[c - 1];
    }
    int firstLeft = 0;  // what must go after the text: blanks for two cells at most, else EL
    int lastLeft = 0;
    for (int c = lastText + 1; c <= screenColumns; ++c) {
        if (looksBlank(cells[c - 1])) continue;
        if (firstLeft == 0) firstLeft = c;
        lastLeft = c;
    }
    if (firstLeft == 0) return;
    moveTo(shown, rowNumber, firstLeft, out);
    if (lastLeft - firstLeft < 2) {
        for (int c = firstLeft; c <= lastLeft; ++c) putCell(shown, Cell{' ', shown.colour}, out);
    } else {
        out += "\x1b[K";
    }
    for (int c = firstLeft; c <= screenColumns; ++c) cells[c - 1] = row[c - 1];
}

namespace {

constexpr int digitsOf(int n) { return n < 10 ? 1 : n < 100 ? 2 : 3; }

// CSI n and a final byte, with n left out where it is 1.
constexpr int relativeMoveLength(int n) { return 3 + (n > 1 ? digitsOf(n) : 0); }

void appendRelativeMove(int n, char final, std::string& out) {
    out += "\x1b[";
    if (n > 1) appendNumber(n, out);
    out += final;
}

}  // namespace

// Of the ways to get there, the one with the fewest bytes: CUP, a move
// along the row or down the column, a carriage return, or writing again the
// cells in between where they show in the colour in force.
void Renderer::moveTo(Shown& shown, int row, int column, std::string& out) const {
    if (shown.row == row && shown.column == column) return;
    enum class Way { Cup, Forward, Rewrite, Back, Return, Down, ReturnDown, NewLines };
    Way best = Way::Cup;
    int cost = 3 + digitsOf(row) + (column > 1 ? 1 + digitsOf(column) : 0);
    const auto consider = [&](Way way, int length) {
        if (length < cost) {
            best = way;
            cost = length;
        }
    };
    // Writing the cells from `from` up to the column again, where they show
    // in the colour in force; too dear where one does not.
    const auto rewriteLength = [&](int from) {
        int length = 0;
        for (int c = from; c < column && length < cost; ++c) {
            const Cell cell = shown.cells[row - 1][c - 1];
            if (looksBlank(cell))
                length += 1;
            else if (cell.colour == shown.colour)
                length += static_cast<int>(cp437::glyph(cell.character).size());
            else
                length = cost;
        }
        return length;
    };
    const bool known = shown.row > 0 && shown.column > 0;
    if (known && shown.row == row && column > shown.column) {
        consider(Way::Forward, relativeMoveLength(column - shown.column));
        consider(Way::Rewrite, rewriteLength(shown.column));
    }
    if (known && shown.row == row && column < shown.column) {
        consider(Way::Back, relativeMoveLength(shown.column - column));
        consider(Way::Return, 1 + (column > 1 ? relativeMoveLength(column - 1) : 0));
    }
    if (known && row > shown.row) {
        if (column == shown.column) consider(Way::Down, relativeMoveLength(row - shown.row));
        if (column == 1) consider(Way::ReturnDown, 1 + relativeMoveLength(row - shown.row));
        const int across = column == 1 ? 0 : std::min(relativeMoveLength(column - 1), rewriteLength(1));
        consider(Way::NewLines, 2 * (row - shown.row) + across);
    }
    switch (best) {
        case Way::Cup:
            out += "\x1b[";
            appendNumber(row, out);
            if (column > 1) {
                out += ';';
                appendNumber(column, out);
            }
            out += 'H';
            break;
        case Way::Forward: appendRelativeMove(column - shown.column, 'C', out); break;
        case Way::Rewrite:
            for (int c = shown.column; c < column; ++c) {
                const Cell cell = shown.cells[row - 1][c - 1];
                out += looksBlank(cell) ? std::string_view(" ") : cp437::glyph(cell.character);
            }
            break;
        case Way::Back: appendRelativeMove(shown.column - column, 'D', out); break;
        case Way::Return:
            out += '\r';
            if (column > 1) appendRelativeMove(column - 1, 'C', out);
            break;
        case Way::Down: appendRelativeMove(row - shown.row, 'B', out); break;
        case Way::ReturnDown:
            out += '\r';
            appendRelativeMove(row - shown.row, 'B', out);
            break;
        case Way::NewLines:
            // CR LF reaches column 1 of the next row whether or not the
            // terminal turns LF into CR LF itself; it never scrolls, as the
            // cursor never goes below row 25 and the terminal has as many.
            for (int r = shown.row; r < row; ++r) out += "\r\n";
            shown.row = row;
            shown.column = 1;
            moveTo(shown, row, column, out);
            return;
    }
    shown.row = row;
    shown.column = column;
}

void Renderer::setColour(Shown& shown, std::uint8_t colour, std::string& out) const {
    if (colour == shown.colour) return;
    out += "\x1b[";
    const bool foregroundChanges = (colour & 15) != (shown.colour & 15);
    if (blinks(colour) != blinks(shown.colour)) {
        out += blinks(colour) ? "5" : "25";
        if (foregroundChanges) out += ';';
    }
    if (foregroundChanges) appendForeground(colour, out);
    out += 'm';
    shown.colour = colour;
}

void Renderer::appendForeground(std::uint8_t colour, std::string& out) const {
    const std::uint8_t pc = colour & 15;
    switch (features_.colours) {
        case TerminalFeatures::Colours::Basic: appendNumber(sgrForeground(pc), out); return;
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

void Renderer::putCell(Shown& shown, Cell cell, std::string& out) const {
    if (looksBlank(cell)) {
        out += ' ';
    } else {
        setColour(shown, cell.colour, out);
        out += cp437::glyph(cell.character);
    }
    // With autowrap off the terminal's cursor stays on column 80.
    shown.column = std::min(shown.column + 1, screenColumns);
}

void Renderer::placeCursor(CursorLook cursor, std::string& out) {
    if (cursor.shape == CursorLook::Shape::Hidden) {
        if (shape_ != CursorLook::Shape::Hidden) out += "\x1b[?25l";
        shape_ = cursor.shape;
        return;
    }
    moveTo(shown_, cursor.row, std::min(cursor.column, screenColumns), out);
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
    moveTo(shown_, place.row, std::min(place.column, screenColumns), out);
    appendModesUndone(out);
    ++modesVersion_;
    flagsPushed_ = false;
    modesEntered_ = false;
    shapeChanged_ = false;
    visibleShape_ = CursorLook::Shape::Hidden;
    invalidate();
}

}  // namespace zuba
