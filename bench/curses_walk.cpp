// The yardstick for the game's terminal output: the same scenes, from the
// game's own scene table, shown the ordinary curses way (ncursesw). Each
// scene is erased and drawn afresh, and curses finds what to send; menus and
// any-key waits read keys with get_wch, typed lines echo each character, and
// the closing sequence pauses 70 ms between its frames. The answers are not
// checked: the walk that is measured types only answers that the game takes
// at once, so both programs show the same screens.
#include <curses.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/game.hpp"

namespace {

using zuba::Scene;
using zuba::SceneId;
using zuba::SceneStep;
using zuba::SceneWait;

constexpr int windowLastRow = zuba::windowLastRow - 1;  // rows 0 to 23 scroll, as on the PC
constexpr int columns = zuba::screenColumns;

int row = 0;
int column = 0;

std::string utf8(std::string_view cp437) {
    std::string text;
    for (char c : cp437) text += zuba::cp437::glyph(static_cast<std::uint8_t>(c));
    return text;
}

// The PC numbers its colours blue first; curses numbers them red first.
short cursesColour(int pc) {
    constexpr short toCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
    const short base = toCurses[pc & 7];
    return static_cast<short>((pc & 8) != 0 && COLORS >= 16 ? base + 8 : base);
}

void startColours() {
    start_color();
    for (int pc = 0; pc < 16; ++pc) init_pair(static_cast<short>(pc + 1), cursesColour(pc), COLOR_BLACK);
}

void setColour(int colour) {
    attr_t attributes = COLOR_PAIR((colour & 15) + 1);
    if ((colour & 8) != 0 && COLORS < 16) attributes |= A_BOLD;
    if (colour >= 16) attributes |= A_BLINK;
    attrset(attributes);
}

void endLine() {
    column = 0;
    if (row >= windowLastRow)
        scrl(1);
    else
        ++row;
}

void writeText(std::string_view cp437) {
    while (!cp437.empty()) {
        if (column >= columns) endLine();
        const std::size_t fits = std::min<std::size_t>(cp437.size(), static_cast<std::size_t>(columns - column));
        mvaddstr(row, column, utf8(cp437.substr(0, fits)).c_str());
        column += static_cast<int>(fits);
        cp437.remove_prefix(fits);
    }
}

void printLine(std::string_view cp437) {
    if (column != 0 && static_cast<int>(cp437.size()) > columns - column) endLine();
    writeText(cp437);
    endLine();
}

wint_t key() {
    wint_t k = 0;
    while (get_wch(&k) == ERR) {
    }
    return k;
}

// A typed line: the prompt, then each key echoed where it is typed, until Enter.
void typedLine(std::string_view prompt) {
    writeText(prompt);
    curs_set(1);
    int typed = 0;
    for (;;) {
        move(row, column);
        const wint_t k = key();
        if (k == L'\r' || k == L'\n' || k == KEY_ENTER) break;
        if (k == KEY_BACKSPACE || k == 8 || k == 127) {
            if (typed > 0) {
                --typed;
                --column;
                mvaddch(row, column, ' ');
            }
            continue;
        }
        if (k < L' ' || column >= columns) continue;
        const wchar_t text[2] = {static_cast<wchar_t>(k), L'\0'};
        mvaddwstr(row, column, text);
        ++column;
        ++typed;
    }
    curs_set(0);
    endLine();
}

void carryOut(const SceneStep& step) {
    switch (step.kind) {
        case SceneStep::Kind::BlankLine: printLine({}); break;
        case SceneStep::Kind::TextLine: printLine(step.text); break;
        case SceneStep::Kind::CursorPlacement:
            row = step.row - 1;
            column = step.column - 1;
            break;
        case SceneStep::Kind::ColourChange: setColour(step.colour); break;
        case SceneStep::Kind::TypedAnswer: typedLine(step.text); break;
        case SceneStep::Kind::TypedNumber:
            writeText(step.text);
            typedLine("? ");
            break;
        case SceneStep::Kind::Pause:
            refresh();
            napms(static_cast<int>(step.count * zuba::pauseStepMicroseconds / 1000));
            break;
    }
}

// Shows one scene and follows its wait; none when the run ends.
std::optional<SceneId> showScene(SceneId id) {
    const Scene& scene = zuba::gameScenes[zuba::indexOf(id)];
    erase();
    row = 0;
    column = 0;
    if (scene.colour) setColour(*scene.colour);
    for (const SceneStep& step : scene.steps) carryOut(step);
    switch (scene.wait.kind) {
        case SceneWait::Kind::Menu:
            for (;;) {
                const wint_t k = key();
                for (const zuba::Choice& choice : scene.wait.choices)
                    if (k == static_cast<wint_t>(static_cast<unsigned char>(choice.key))) return choice.target;
            }
        case SceneWait::Kind::AnyKey: key(); return scene.wait.target;
        case SceneWait::Kind::StraightOn: return scene.wait.target;
        case SceneWait::Kind::EndOfRun: break;
    }
    return std::nullopt;
}

}  // namespace

int main() {
    std::setlocale(LC_ALL, "");
    initscr();
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    curs_set(0);
    scrollok(stdscr, TRUE);
    setscrreg(0, windowLastRow);
    if (has_colors()) startColours();
    std::optional<SceneId> id = zuba::firstScene;
    while (id) id = showScene(*id);
    refresh();
    endwin();
    return 0;
}
