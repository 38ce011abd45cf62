#include "vt/renderer.hpp"

#include <algorithm>

#include "console/cp437.hpp"
#include "console/palette.hpp"
#include "frontend/small_screen_notice.hpp"

namespace zuba {

namespace {

// Where the game draws the cursor itself, its cell's colour carries the
// cursor's look above the PC's colour and blink bits, so that it is diffed
// and drawn as any other cell: SGR 4 for the underline of overwrite mode,
// SGR 7 for the block of insert mode.
constexpr std::uint8_t underlineMark = 32;
constexpr std::uint8_t reverseMark = 64;
constexpr std::uint8_t cursorMarks = underlineMark | reverseMark;
// Where the terminal's cursor takes the colour of the text in its cell, the
// blank that it stands in is written in the typed text's colour, though no
// SGR shows that colour in the blank itself.
constexpr std::uint8_t paintMark = 128;

constexpr bool marked(std::uint8_t colour) { return (colour & cursorMarks) != 0; }

// A cell whose character shows blank is sent as an empty cell; on the black
// background the colour of an empty cell cannot be seen, but the cursor in it can.
constexpr bool looksBlank(Cell cell) {
    return showsBlank(cell.character) && (cell.colour & (cursorMarks | paintMark)) == 0;
}

constexpr bool looksTheSame(Cell a, Cell b) {
    if (looksBlank(a) && looksBlank(b)) return true;
    return a == b;
}

constexpr int sgrForeground(std::uint8_t colour) {
    const int pc = textColourOf(colour);
    // The PC numbers its colours blue first; SGR numbers them red first.
    constexpr int toAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return (pc < 8 ? 30 : 90) + toAnsi[pc & 7];
}

// What the terminal writes in after SGR 0: its own colours, which no cell of
// the game has.
constexpr std::uint8_t terminalsOwnColours = 0xFF;

// A frame this short is a few cells of one row, which the terminal takes in
// one read and cannot show half drawn; its bracket would cost more than it.
constexpr std::size_t shortestSynchronizedFrame = 24;
// A diff this short cannot lose to erasing the display and drawing afresh.
constexpr std::size_t shortestDiffWorthRedrawing = 256;

int lastRowWithText(const std::array<Screen::Row, screenRows>& cells) {
    for (int r = screenRows; r >= 1; --r)
        for (const Cell& cell : cells[r - 1])
            if (!looksBlank(cell)) return r;
    return 0;
}

}  // namespace

// A frame that changes nothing sends nothing, not even the bracket.
template <typename Draw>
void Renderer::synchronized(std::string& out, Draw draw) {
    const std::size_t mark = out.size();
    out += control::synchronizedBegin;
    const std::size_t body = out.size();
    draw();
    const std::size_t length = out.size() - body;
    if (length >= shortestSynchronizedFrame) {
        out += control::synchronizedEnd;
    } else {
        out.erase(mark, control::synchronizedBegin.size());
    }
}

void Renderer::frame(const Screen& screen, CursorLook cursor, std::string& out) {
    takeModel(screen);
    composeWanted(cursor);
    synchronized(out, [&] {
        modes_.enter(out);
        if (!pictureKnown_) clearPicture(out);
        noticeShown_ = false;
        drawCheapest(out);
        placeCursor(cursor, out);
    });
}

void Renderer::takeModel(const Screen& screen) {
    for (int r = 1; r <= screenRows; ++r) model_[r - 1] = screen.row(r);
}

// Where the game blinks, a blinking cell is its text in the steady colour,
// or a blank, by the phase; SGR 5 is never sent there. The cursor is drawn
// as the PC draws it, in the colour of the text in its cell, or of the
// typed text in a blank.
void Renderer::composeWanted(CursorLook cursor) {
    wanted_ = model_;
    if (emulatesBlink())
        for (Screen::Row& row : wanted_)
            for (Cell& cell : row)
                if (blinks(cell.colour))
                    cell = Cell{blinkPhase_ == BlinkPhase::Shown ? cell.character : std::uint8_t{' '},
                                textColourOf(cell.colour)};
    const bool drawn = features_.cursor == TerminalFeatures::Cursor::InCell;
    if (cursor.shape == CursorLook::Shape::Hidden || (!drawn && !features_.cursorTakesItsCellsColour)) return;
    Cell& cell = wanted_[cursor.row - 1][std::min(cursor.column, screenColumns) - 1];
    if (looksBlank(cell)) cell = Cell{' ', textColourOf(cursor.colour)};
    const std::uint8_t look = cursor.shape == CursorLook::Shape::Underline ? underlineMark : reverseMark;
    cell.colour |= drawn ? look : paintMark;
}

void Renderer::notice(std::string_view text, TerminalSize size, std::string& out) {
    if (noticeShown_) return;
    synchronized(out, [&] {
        modes_.enter(out);
        clearPicture(out);
        pictureKnown_ = false;
        noticeShown_ = true;
        noticeRows_ = 0;
        forEachNoticeRow(text, size, [&](int row, std::string_view line) {
            // The notice is no game text: where it leaves the cursor is not kept.
            control::cup(row, 1, out);
            out += line;
            noticeRows_ = row;
        });
    });
}

void Renderer::clearPicture(std::string& out) {
    control::autowrapOff(out);
    control::hideCursor(out);
    control::Sgr sgr(out);
    sgr.reset();
    addForeground(sgr, startColour);
    addBackground(sgr);
    sgr.end();
    shown_ = Shown{};
    eraseDisplay(shown_, out);
    for (Screen::Row& r : shown_.cells) r.fill(Cell{' ', startColour});
    pictureKnown_ = true;
    shape_ = CursorLook::Shape::Hidden;
}

// The whole display erased in the background in force: by ED 2 at the run's
// first picture alone, which in the terminals that keep the erased in their
// scrollback (VTE's, the consoles of Windows) keeps there what was on the
// screen before the game, once; after it from the top left by ED 0, which
// keeps nothing, so that a picture erased again and again never fills the
// scrollback with copies of itself.
void Renderer::eraseDisplay(Shown& shown, std::string& out) {
    if (!erasedOnce_ && !drawsOnAlternateScreen()) {
        control::edDisplay(out);
        erasedOnce_ = true;
        return;
    }
    moveTo(shown, 1, 1, out);
    control::edBelow(out);
}

// The diff against what the terminal shows, or the display erased and drawn
// afresh, whichever is shorter: after a new scene the second often wins.
void Renderer::drawCheapest(std::string& out) {
    const std::size_t mark = out.size();
    Shown diffed = shown_;
    drawDiff(diffed, wanted_, out);
    if (out.size() - mark < shortestDiffWorthRedrawing) {
        shown_ = diffed;
        return;
    }

    Shown cleared = shown_;
    for (Screen::Row& r : cleared.cells) r.fill(Cell{' ', startColour});
    fresh_.clear();
    dropCursorMarks(cleared, fresh_);
    eraseDisplay(cleared, fresh_);
    drawDiff(cleared, wanted_, fresh_);

    if (fresh_.size() < out.size() - mark) {
        out.resize(mark);
        out += fresh_;
        shown_ = cleared;
    } else {
        shown_ = diffed;
    }
}

// Rows below the last one with text are erased at once, with ED.
void Renderer::drawDiff(Shown& shown, const Picture& wanted, std::string& out) const {
    const int lastTextRow = lastRowWithText(wanted);
    for (int r = 1; r <= lastTextRow; ++r) drawRow(shown, wanted[r - 1], r, out);
    for (int r = lastTextRow + 1; r <= screenRows; ++r) {
        const Screen::Row& row = shown.cells[r - 1];
        int firstShown = 0;
        for (int c = 1; c <= screenColumns && firstShown == 0; ++c)
            if (!looksBlank(row[c - 1])) firstShown = c;
        if (firstShown == 0) continue;
        moveTo(shown, r, firstShown, out);
        dropCursorMarks(shown, out);
        control::edBelow(out);
        for (int below = r; below <= screenRows; ++below) shown.cells[below - 1] = wanted[below - 1];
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
    dropCursorMarks(shown, out);
    if (lastLeft - firstLeft < 2) {
        for (int c = firstLeft; c <= lastLeft; ++c) putCell(shown, Cell{' ', shown.colour}, out);
    } else {
        control::el(out);
    }
    for (int c = firstLeft; c <= screenColumns; ++c) cells[c - 1] = row[c - 1];
}

namespace {

constexpr int digitsOf(int n) { return n < 10 ? 1 : n < 100 ? 2 : 3; }

// CSI n and a final byte, with n left out where it is 1.
constexpr int relativeMoveLength(int n) { return 3 + (n > 1 ? digitsOf(n) : 0); }

constexpr int cupLength(int row, int column) { return 3 + digitsOf(row) + (column > 1 ? 1 + digitsOf(column) : 0); }

// The bytes it takes to write again the cells of `cells` from `from` up to
// `column`, where they show in the colour in force; `cap` where that is too
// dear or one of them does not, and always in the terminal's own colours,
// whose background differs from the picture's, or with the drawn cursor's
// underline or reverse video in force.
int rewriteLength(const Screen::Row& cells, std::uint8_t colourInForce, int from, int column, int cap) {
    if (colourInForce == terminalsOwnColours || marked(colourInForce)) return cap;
    int length = 0;
    for (int c = from; c < column && length < cap; ++c) {
        const Cell cell = cells[c - 1];
        if (looksBlank(cell))
            length += 1;
        else if (cell.colour == colourInForce)
            length += static_cast<int>(cp437::glyph(cell.character).size());
        else
            return cap;
    }
    return std::min(length, cap);
}

}  // namespace

void Renderer::moveTo(Shown& shown, int row, int column, std::string& out) const {
    if (shown.row == row && shown.column == column) return;
    writeMove(cheapestMove(shown, row, column), shown, row, column, out);
}

// Of the ways to get there, the one with the fewest bytes: CUP, a move
// along the row or down the column, a carriage return, or writing again the
// cells in between where they show in the colour in force.
Renderer::Move Renderer::cheapestMove(const Shown& shown, int row, int column) const {
    Move best = Move::Cup;
    int cost = cupLength(row, column);
    const auto consider = [&](Move way, int length) {
        if (length < cost) {
            best = way;
            cost = length;
        }
    };
    const auto rewrite = [&](int from) {
        return rewriteLength(shown.cells[row - 1], shown.colour, from, column, cost);
    };
    const bool known = shown.row > 0 && shown.column > 0;
    if (known && shown.row == row && column > shown.column) {
        consider(Move::Forward, relativeMoveLength(column - shown.column));
        consider(Move::Rewrite, rewrite(shown.column));
    }
    if (known && shown.row == row && column < shown.column) {
        consider(Move::Back, relativeMoveLength(shown.column - column));
        consider(Move::Return, 1 + (column > 1 ? relativeMoveLength(column - 1) : 0));
    }
    if (known && row > shown.row) {
        if (column == shown.column) consider(Move::Down, relativeMoveLength(row - shown.row));
        if (column == 1) consider(Move::ReturnDown, 1 + relativeMoveLength(row - shown.row));
        const int across = column == 1 ? 0 : std::min(relativeMoveLength(column - 1), rewrite(1));
        consider(Move::NewLines, 2 * (row - shown.row) + across);
    }
    return best;
}

void Renderer::writeMove(Move way, Shown& shown, int row, int column, std::string& out) const {
    switch (way) {
        case Move::Cup: control::cup(row, column, out); break;
        case Move::Forward: control::cuf(column - shown.column, out); break;
        case Move::Rewrite:
            for (int c = shown.column; c < column; ++c) {
                const Cell cell = shown.cells[row - 1][c - 1];
                out += looksBlank(cell) ? std::string_view(" ") : cp437::glyph(cell.character);
            }
            break;
        case Move::Back: control::cub(shown.column - column, out); break;
        case Move::Return:
            control::cr(out);
            if (column > 1) control::cuf(column - 1, out);
            break;
        case Move::Down: control::cud(row - shown.row, out); break;
        case Move::ReturnDown:
            control::cr(out);
            control::cud(row - shown.row, out);
            break;
        case Move::NewLines:
            // CR LF reaches column 1 of the next row whether or not the
            // terminal turns LF into CR LF itself; it never scrolls, as the
            // cursor never goes below row 25 and the terminal has as many.
            for (int r = shown.row; r < row; ++r) control::crlf(out);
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
    control::Sgr sgr(out);
    const auto differs = [&](std::uint8_t bit) { return (colour & bit) != (shown.colour & bit); };
    if (differs(blinkBit)) {
        if (blinks(colour))
            sgr.blink();
        else
            sgr.steady();
    }
    if (differs(underlineMark)) {
        if ((colour & underlineMark) != 0)
            sgr.underline();
        else
            sgr.noUnderline();
    }
    if (differs(reverseMark)) {
        if ((colour & reverseMark) != 0)
            sgr.reverse();
        else
            sgr.noReverse();
    }
    if (textColourOf(colour) != textColourOf(shown.colour)) addForeground(sgr, colour);
    sgr.end();
    shown.colour = colour;
}

// Blanks and erases after the drawn cursor's cell must not take its look.
void Renderer::dropCursorMarks(Shown& shown, std::string& out) const {
    if (marked(shown.colour)) setColour(shown, static_cast<std::uint8_t>(shown.colour & ~cursorMarks), out);
}

void Renderer::addForeground(control::Sgr& sgr, std::uint8_t colour) const {
    const std::uint8_t pc = textColourOf(colour);
    switch (features_.colours) {
        case TerminalFeatures::Colours::Basic: sgr.foreground(sgrForeground(pc)); return;
        case TerminalFeatures::Colours::Palette256: sgr.foreground256(palette::nearest256[pc]); return;
        case TerminalFeatures::Colours::TrueColour: sgr.foregroundRgb(palette::vga[pc]); return;
    }
}

// The background is black whatever the terminal's own colours are: the
// 256-colour palette's black stays black where a theme changes the first
// sixteen, and is the one that a terminal ignoring a direct black erases in.
void Renderer::addBackground(control::Sgr& sgr) const {
    constexpr int basicBlack = 40;
    constexpr int paletteBlack = 16;
    if (features_.background == TerminalFeatures::Background::Palette256) {
        sgr.background256(paletteBlack);
        return;
    }
    switch (features_.colours) {
        case TerminalFeatures::Colours::Basic: sgr.background(basicBlack); return;
        case TerminalFeatures::Colours::Palette256: sgr.background256(paletteBlack); return;
        case TerminalFeatures::Colours::TrueColour: sgr.backgroundRgb(palette::vga[0]); return;
    }
}

void Renderer::putCell(Shown& shown, Cell cell, std::string& out) const {
    if (looksBlank(cell)) {
        dropCursorMarks(shown, out);
        out += ' ';
    } else {
        setColour(shown, static_cast<std::uint8_t>(cell.colour & ~paintMark), out);
        out += cp437::glyph(cell.character);
    }
    // With autowrap off the terminal's cursor stays on column 80.
    shown.column = std::min(shown.column + 1, screenColumns);
}

// Where the game draws the cursor in its cell, the terminal's own stays
// hidden but stands in that cell, where a reader of the screen looks for it.
void Renderer::placeCursor(CursorLook cursor, std::string& out) {
    const bool drawnInCell = features_.cursor == TerminalFeatures::Cursor::InCell;
    if (cursor.shape == CursorLook::Shape::Hidden || drawnInCell) {
        if (shape_ != CursorLook::Shape::Hidden) control::hideCursor(out);
        shape_ = CursorLook::Shape::Hidden;
        if (cursor.shape != CursorLook::Shape::Hidden)
            moveTo(shown_, cursor.row, std::min(cursor.column, screenColumns), out);
        return;
    }
    moveTo(shown_, cursor.row, std::min(cursor.column, screenColumns), out);
    modes_.shapeCursor(cursor.shape, out);
    modes_.colourCursor(textColourOf(cursor.colour), out);
    if (shape_ == CursorLook::Shape::Hidden) control::showCursor(out);
    shape_ = cursor.shape;
}

// Blinking text stays shown, as the game no longer blinks it, and a cursor
// that the game drew goes, as the terminal's own shows; the rows below the
// text are erased after SGR 0, in the terminal's own colours.
void Renderer::leave(CursorLook place, std::string& out) {
    blinkPhase_ = BlinkPhase::Shown;
    if (drawsOnAlternateScreen()) {
        modes_.leave(out);
        invalidate();
        return;
    }
    if (pictureKnown_) {
        composeWanted(CursorLook{});
        drawDiff(shown_, wanted_, out);
    }
    eraseBelowText(out);
    if (noticeShown_)
        control::cup(std::clamp(noticeRows_ + 1, 1, std::max(std::min(modes_.size().rows, screenRows), 1)), 1, out);
    else
        moveTo(shown_, place.row, std::min(place.column, screenColumns), out);
    modes_.leave(out);
    invalidate();
}

// The rows are printed as a program's output is, from where the cursor
// stands, so that the terminal scrolls to make room where it must.
void Renderer::printPicture(const Screen& screen, CursorLook place, std::string& out) {
    takeModel(screen);
    const int placeRow = std::clamp(place.row, 1, screenRows);
    const int rows = std::max(lastRowWithText(model_), placeRow);
    Shown printed;
    printed.colour = terminalsOwnColours;
    for (int r = 1; r <= rows; ++r) {
        if (r > 1) control::crlf(out);
        const Screen::Row& row = model_[r - 1];
        const auto end = std::find_if(row.rbegin(), row.rend(), [](Cell c) { return !looksBlank(c); }).base();
        for (auto cell = row.begin(); cell != end; ++cell) printCell(printed, *cell, out);
    }
    control::sgrReset(out);
    if (rows > placeRow) control::cuu(rows - placeRow, out);
    control::cha(std::min(place.column, screenColumns), out);
}

void Renderer::printNotice(std::string_view text, TerminalSize size, std::string& out) {
    control::sgrReset(out);
    forEachNoticeRow(text, size, [&](int /*row*/, std::string_view line) {
        out += line;
        control::crlf(out);
    });
}

// A blinking cell shows its text, steadily; the first cell with text sets
// every colour, as the terminal's own are in force before it.
void Renderer::printCell(Shown& printed, Cell cell, std::string& out) const {
    if (looksBlank(cell)) {
        out += ' ';
        return;
    }
    const std::uint8_t colour = textColourOf(cell.colour);
    if (printed.colour == terminalsOwnColours) {
        control::Sgr sgr(out);
        addForeground(sgr, colour);
        addBackground(sgr);
        sgr.end();
        printed.colour = colour;
    }
    setColour(printed, colour, out);
    out += cp437::glyph(cell.character);
}

// SGR 0 before the erase, so that the erased rows take the terminal's own
// background; the terminal's own colours stay in force after it.
void Renderer::eraseBelowText(std::string& out) {
    const int lastTextRow = pictureKnown_ ? lastRowWithText(shown_.cells) : screenRows;
    if (lastTextRow < screenRows) moveTo(shown_, lastTextRow + 1, 1, out);
    control::sgrReset(out);
    shown_.colour = terminalsOwnColours;
    if (lastTextRow < screenRows) control::edBelow(out);
}

}  // namespace zuba
