#include "console/line_editor.hpp"

namespace zuba {

namespace {

constexpr std::uint8_t ctrl(char letter) { return static_cast<std::uint8_t>(letter - 'A' + 1); }

constexpr std::uint8_t escKey = 27;
constexpr std::uint8_t ctrlBackslash = 28;     // Right
constexpr std::uint8_t ctrlRightBracket = 29;  // Left

// The control keys that type their code page 437 glyph like any character.
constexpr bool typesItsGlyph(std::uint8_t code) {
    return code == ctrl('A') || code == ctrl('D') || code == ctrl('O') || code == ctrl('P') || code == ctrl('Q') ||
           code == ctrl('S') || (code >= ctrl('V') && code <= ctrl('Z'));
}

constexpr bool typesCharacter(std::uint8_t code) { return code >= 32 || typesItsGlyph(code); }

constexpr bool isWordCharacter(std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

constexpr bool isFunctionKey(std::uint8_t scanCode) {
    return (scanCode >= scan::f1 && scanCode <= scan::f10) || scanCode == scan::f11 || scanCode == scan::f12;
}

// The control keys that stand for an extended key, as the PC's editor has them.
constexpr std::uint8_t extendedKeyOf(std::uint8_t code) {
    switch (code) {
        case ctrl('R'): return scan::insert;
        case ctrlRightBracket: return scan::left;
        case ctrlBackslash: return scan::right;
        case ctrl('B'): return scan::ctrlLeft;
        case ctrl('F'): return scan::ctrlRight;
        case ctrl('K'): return scan::home;
        case ctrl('N'): return scan::end;
        case ctrl('E'): return scan::ctrlEnd;
        default: return 0;
    }
}

// The extended keys that move the cursor, and Ctrl-End, which cuts the line at it.
constexpr bool movesOrCuts(std::uint8_t scanCode) {
    switch (scanCode) {
        case scan::left:
        case scan::right:
        case scan::ctrlLeft:
        case scan::ctrlRight:
        case scan::home:
        case scan::end:
        case scan::ctrlEnd: return true;
        default: return false;
    }
}

// Enter and Ctrl-C, which end the line, Ctrl-U and Esc, which clear it, and
// Ctrl-J, which does nothing else.
constexpr bool endsOrClears(std::uint8_t code) {
    return code == ctrl('M') || code == ctrl('C') || code == ctrl('U') || code == escKey || code == ctrl('J');
}

// As in the PC's editor, every key that moves the cursor or ends, clears or
// cuts the line leaves insert mode before it acts; typing, deleting, Tab and
// Insert itself keep the mode.
constexpr bool leavesInsertMode(Key key) {
    switch (key.kind) {
        case Key::Kind::Break: return true;
        case Key::Kind::Foreign: return false;
        case Key::Kind::Extended: return movesOrCuts(key.code);
        case Key::Kind::Character:
            if (typesCharacter(key.code)) return false;
            if (const std::uint8_t scanCode = extendedKeyOf(key.code)) return movesOrCuts(scanCode);
            return endsOrClears(key.code);
    }
    return false;
}

constexpr LineEditor::Step editing{};
constexpr LineEditor::Step refused{LineEditor::Outcome::Editing, true};

}  // namespace

void LineEditor::start(Screen& screen) {
    length_ = 0;
    position_ = 0;
    mode_ = Mode::Overwrite;
    shownLength_ = 0;
    changedFrom_ = unchanged;
    promptRow_ = screen.cursorRow();
    startedPastEdge_ = screen.cursorColumn() > screenColumns;
    startOffset_ = (screen.cursorRow() - 1) * screenColumns + (screen.cursorColumn() - 1);
}

LineEditor::Step LineEditor::feed(Key key, Screen& screen) {
    if (leavesInsertMode(key)) mode_ = Mode::Overwrite;
    Step step = editing;
    switch (key.kind) {
        case Key::Kind::Break: return {Outcome::Break, false};
        case Key::Kind::Foreign: step = refused; break;
        case Key::Kind::Extended: step = isFunctionKey(key.code) ? editing : extendedKey(key.code); break;
        case Key::Kind::Character:
            if (typesCharacter(key.code))
                step = putCharacter(key.code) ? editing : refused;
            else
                step = controlKey(key.code, screen);
            break;
    }
    redraw(screen);
    return step;
}

LineEditor::Step LineEditor::controlKey(std::uint8_t code, Screen& screen) {
    if (const std::uint8_t scanCode = extendedKeyOf(code)) return extendedKey(scanCode);
    switch (code) {
        case ctrl('M'): return {Outcome::Done, false};
        case ctrl('C'): return {Outcome::Break, false};
        case ctrl('H'): backspace(); return editing;
        case ctrl('I'): return tab();
        case ctrl('J'): return editing;
        case ctrl('T'): screen.toggleLabelLine(); return editing;
        case ctrl('U'):
        case escKey:
            erase(0, length_);
            position_ = 0;
            return editing;
        default: return refused;
    }
}

LineEditor::Step LineEditor::extendedKey(std::uint8_t scanCode) {
    switch (scanCode) {
        case scan::insert: mode_ = mode_ == Mode::Overwrite ? Mode::Insert : Mode::Overwrite; return editing;
        case scan::del:
            if (position_ < length_) erase(position_, 1);
            return editing;
        case scan::left:
            if (position_ > 0) --position_;
            return editing;
        case scan::right:
            if (position_ < length_) {
                ++position_;
                return editing;
            }
            return putCharacter(' ') ? editing : refused;
        case scan::ctrlLeft: wordLeft(); return editing;
        case scan::ctrlRight: wordRight(); return editing;
        case scan::home: position_ = 0; return editing;
        case scan::end: position_ = length_; return editing;
        case scan::ctrlEnd: erase(position_, length_ - position_); return editing;
        default: return refused;
    }
}

// Blanks typed as character keys up to the next multiple of eight.
LineEditor::Step LineEditor::tab() {
    const std::size_t blanks = 8 - position_ % 8;
    for (std::size_t i = 0; i < blanks; ++i)
        if (!putCharacter(' ')) return refused;
    return editing;
}

bool LineEditor::putCharacter(std::uint8_t character) {
    const bool grows = mode_ == Mode::Insert || position_ == length_;
    if (grows && length_ == maxLength) return false;
    if (mode_ == Mode::Insert) {
        std::copy_backward(text_.begin() + static_cast<std::ptrdiff_t>(position_),
                           text_.begin() + static_cast<std::ptrdiff_t>(length_),
                           text_.begin() + static_cast<std::ptrdiff_t>(length_ + 1));
    }
    text_[position_] = character;
    if (grows) ++length_;
    markChanged(position_);
    ++position_;
    return true;
}

void LineEditor::erase(std::size_t from, std::size_t count) {
    if (count == 0) return;
    std::copy(text_.begin() + static_cast<std::ptrdiff_t>(from + count),
              text_.begin() + static_cast<std::ptrdiff_t>(length_), text_.begin() + static_cast<std::ptrdiff_t>(from));
    length_ -= count;
    markChanged(from);
}

// At the start of the line Backspace takes the character under the cursor.
void LineEditor::backspace() {
    if (position_ > 0) {
        --position_;
        erase(position_, 1);
    } else {
        erase(0, std::min<std::size_t>(length_, 1));
    }
}

void LineEditor::wordLeft() {
    std::size_t p = position_;
    while (p > 0 && !isWordCharacter(text_[p - 1])) --p;
    while (p > 0 && isWordCharacter(text_[p - 1])) --p;
    position_ = p;
}

void LineEditor::wordRight() {
    std::size_t p = position_;
    while (p < length_ && isWordCharacter(text_[p])) ++p;
    while (p < length_ && !isWordCharacter(text_[p])) ++p;
    position_ = p;
}

void LineEditor::moveToEnd(Screen& screen) {
    position_ = length_;
    placeCursor(screen);
}

// Row 25 lies outside the text window: the echo may use it only when the
// line began there, and goes on past row 24 by scrolling, like printed text.
bool LineEditor::mustScrollFor(int cellOffset) const {
    const int row = cellOffset / screenColumns + 1;
    return row > screenRows || (row > windowLastRow && promptRow_ <= windowLastRow);
}

void LineEditor::redraw(Screen& screen) {
    const std::size_t covered = std::max(length_, shownLength_);
    for (std::size_t i = changedFrom_; i < covered; ++i) {
        while (mustScrollFor(offsetOf(i))) {
            screen.scrollWindow();
            startOffset_ -= screenColumns;
            --promptRow_;
        }
        screen.moveCursor(offsetOf(i) / screenColumns + 1, offsetOf(i) % screenColumns + 1);
        screen.writeCharacter(i < length_ ? text_[i] : std::uint8_t{' '});
    }
    shownLength_ = length_;
    changedFrom_ = unchanged;
    placeCursor(screen);
}

// After the last character the cursor stands where printing would leave it:
// in column 81 when the line, or the prompt before an empty line, fills its row.
void LineEditor::placeCursor(Screen& screen) const {
    const int offset = offsetOf(position_);
    const bool afterFullRow =
        position_ == length_ && offset % screenColumns == 0 && (position_ > 0 || startedPastEdge_);
    if (afterFullRow)
        screen.moveCursor((offset - 1) / screenColumns + 1, screenColumns + 1);
    else
        screen.moveCursor(offset / screenColumns + 1, offset % screenColumns + 1);
}

}  // namespace zuba
