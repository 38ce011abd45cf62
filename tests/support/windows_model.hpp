#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/palette.hpp"
#include "windows/windows_api.hpp"

namespace zuba::testing {

// A model of the consoles that the Windows edition runs in, behind the
// console's calls, as their documentation and their maintainers' threads
// describe them, misbehaviour and all; the source of each is named.
//
// The console of Windows 10 and 11 (Host::Conhost):
//   - a screen buffer taller than the window (9001 rows, as cmd opens), the
//     window standing anywhere in it, scrolled by the player at will;
//   - VT output interpreted where the screen's mode asks for it (from build
//     10586), relative to the window where the program last had it (the
//     "virtual viewport"): output brings a window the player scrolled away
//     back there first;
//   - ED 2 as "erase all": the window moves to just below the last row
//     written, the old contents staying above it in the buffer, and a
//     buffer without room below scrolls up;
//   - new lines past the window's bottom move the window down, and past the
//     buffer's end scroll the buffer;
//   - a resize record only where the active buffer's size changes
//     (WINDOW_BUFFER_SIZE_RECORD, "a change in the size of the console
//     screen buffer"; crossterm #466, nodejs/node #13576, PDCurses #26): with
//     "wrap text output on resize" on, as it is by default, the buffer's
//     width follows the window's, and its height changes only where the
//     window grows past it; a window that grows or shrinks within the buffer
//     sends nothing;
//   - with "wrap text output on resize", the buffer reflowed to a new width:
//     a row too long for it goes on in the next, rows that were wrapped join
//     again, and the window keeps the cursor where it stood in it, so that
//     what stood on the window's upper rows moves above it, for good;
//   - the alternate screen (CSI ? 1049 h and l; "Alternate Screen Buffer",
//     whose example dates from build 14393): the window's size, no
//     scrollback, never reflowed, resized with the window, so that every
//     resize sends the record; the calls on the screen's handle act on it
//     while it shows; leaving it puts the cursor back as it was, with the
//     cursor's look as the alternate screen left it, and fits the main
//     buffer to the window that the player may have resized meanwhile;
//   - DECSCUSR from build 17763 (1809) alone; before Windows 11 (build
//     22000) its parameter 0 is a blinking block, "the user's default" only
//     from microsoft/terminal PR #7379; SetConsoleCursorInfo with the size
//     it had keeps a VT shape, with another size brings the console's own
//     cursor back (#15746);
//   - builds 17134 (1803) and 17763 (1809): where the active buffer has VT
//     on, what is written to another buffer lands on the active one (#172);
//   - build 17763 before its update 2746: VT output on the alternate screen
//     lands on the main buffer (WSL #7660);
//   - the modes, quick edit among them, the colour table, the cursor and
//     the title, as a program sets them and finds them;
//   - key records, a new size and the window's close at given times, on a
//     clock that moves only when the program waits;
//   - any of its reads and writes failing when the test says so.
// An older console (no VT) refuses the VT mode and draws an escape
// sequence as its characters; wine's console (wine 8) takes the VT mode and
// still draws the characters.
//
// Windows Terminal behind the pseudo-console (Host::TerminalBehindConpty):
//   - the console's buffer is the window and no more, so that every resize
//     changes its size and sends the record;
//   - the scrollback is the terminal's own, out of the program's reach: a
//     row that leaves the window's top goes into it;
//   - a shorter window moves the rows above the cursor into the scrollback,
//     the cursor staying in view (microsoft/terminal #3490, #4354); a
//     narrower one reflows the scrollback and the screen alike;
//   - ED 2 passed on as it is (PR #17510): the terminal moves what the
//     screen holds into the scrollback, as VTE does;
//   - the alternate screen passed on (from Windows Terminal 1.14);
//   - DECSCUSR passed on, its parameter 0 the profile's cursor;
//     SetConsoleCursorInfo changes no shape of the terminal's (#15746,
//     #16027).
class WindowsModel final : public WindowsApi {
public:
    enum class Host : std::uint8_t { Conhost, TerminalBehindConpty };
    // What the console does with the VT mode.
    enum class Vt : std::uint8_t {
        Interpreted,  // Windows 10 from build 10586 on
        Refused,      // an older console: SetConsoleMode refuses the mode
        TakenAsText,  // wine's: the mode is taken, the sequences drawn as text
    };

    struct Setup {
        Host host = Host::Conhost;
        Vt vt = Vt::Interpreted;
        std::uint32_t build = 19045;  // Windows 10 22H2
        // The update build revision as the registry tells it; none where it
        // cannot be read, and then the console has every fault of its build.
        std::optional<std::uint32_t> revision = std::nullopt;
        bool wine = false;
        int bufferRows = 9001;
        TerminalSize window{25, 80};
        int programs = 2;  // the game and cmd
        // The shell left VT processing on in the console's own screen, as PowerShell does.
        bool vtOnBefore = false;
        // As wine's console does, seen under wine 8: the cells written on a
        // program's own screen while it shows show in the console's own
        // screen too, at the top of its window, and its cursor stands there too.
        bool drawsOwnScreensInItsOwn = false;
    };

    // The calls a test can make fail.
    enum class Call : std::uint8_t { Mode, ScreenInfo, SetScreenInfo, CursorInfo, Title, CreateScreen, Write };

    // What the console is like: what the game must restore as it found it.
    struct State {
        std::uint32_t inputMode = 0;
        std::uint32_t outputMode = 0;
        BufferPlace bufferSize;
        TerminalSize windowSize;
        std::uint16_t attributes = 0;
        std::array<std::uint32_t, 16> colourTable{};
        CursorInfo cursor;
        std::optional<int> cursorShape;  // a DECSCUSR shape in force; none: the console's or the profile's own
        std::u16string title;
        bool ownScreenShows = true;
        friend bool operator==(const State&, const State&) = default;
    };

    friend void PrintTo(const State& s, std::ostream* out) {
        *out << "input mode " << s.inputMode << ", output mode " << s.outputMode << ", buffer " << s.bufferSize.column
             << "x" << s.bufferSize.row << ", window " << s.windowSize.columns << "x" << s.windowSize.rows
             << ", attributes " << s.attributes << ", cursor " << s.cursor.size << (s.cursor.visible ? "" : " hidden")
             << ", shape " << (s.cursorShape ? std::to_string(*s.cursorShape) : "the console's")
             << (s.ownScreenShows ? "" : ", another screen shows")
             << (s.colourTable == consoleColours ? "" : ", another colour table");
    }

    // One row of the player's console, its characters and their attributes, trimmed of blanks.
    using RowCells = std::vector<WindowsCell>;

    static constexpr WindowsHandle input = static_cast<WindowsHandle>(1);
    static constexpr WindowsHandle output = static_cast<WindowsHandle>(2);

    WindowsModel() : WindowsModel(Setup{}) {}
    explicit WindowsModel(Setup setup) : setup_(setup) {
        const int rows = terminal() ? setup.window.rows : setup.bufferRows;
        Buffer& own = buffers_[output];
        own = Buffer(setup.window.columns, rows);
        own.window = {0, 0, setup.window.columns - 1, setup.window.rows - 1};
        own.colourTable = consoleColours;
        if (terminal()) own.scrollback = &scrollback_;
        if (setup.vtOnBefore) own.mode |= modeFlag::virtualTerminalProcessing;
        active_ = output;
    }

    // What a shell left on the screen before the game: `rows` rows of text
    // of many lengths, some longer than 80 columns, the cursor below them.
    void printBefore(int rows) {
        for (int r = 0; r < rows; ++r) {
            std::u16string line = u"C:\\> dir   line " + std::u16string(1, static_cast<char16_t>(u'a' + r % 26));
            if (r % 4 == 1) line += std::u16string(static_cast<std::size_t>(70 + r % 30), u'=');
            for (const char16_t c : line) printPlain(buffers_[output], c);
            printPlain(buffers_[output], u'\r');
            printPlain(buffers_[output], u'\n');
        }
    }

    // The player's doings, from `atMillis` on.
    void press(KeyRecord record, std::int64_t atMillis) { later({atMillis * 1000, Doing::Key, record, {}, 0}); }
    void resizeWindow(TerminalSize size, std::int64_t atMillis) {
        later({atMillis * 1000, Doing::Resize, {}, size, 0});
    }
    // Moves the window by `rows` within the buffer (up where negative), as the scroll bar does: no record comes.
    void scrollWindow(int rows, std::int64_t atMillis) { later({atMillis * 1000, Doing::Scroll, {}, {}, rows}); }
    void closeWindow(std::int64_t atMillis) { closeAt_ = atMillis * 1000; }
    void fail(Call call, int times = 1) { failures_[call] += times; }

    State state() {
        const Buffer& own = buffers_[output];
        return {modes_[input],
                own.mode,
                {own.columns, own.rows},
                {own.window.rows(), own.window.columns()},
                own.attributes,
                own.colourTable,
                own.cursorInfo,
                terminal() ? terminalShape_ : own.vtShape,
                title_,
                active_ == output && !alternate_};
    }

    // The player's console: the terminal's scrollback, then the console's own
    // buffer, row after row; `history()` is what stands above the cursor.
    std::vector<RowCells> history() const {
        const int count = historyRow(buffers_.at(output).cursor.row);
        std::vector<RowCells> rows;
        rows.reserve(static_cast<std::size_t>(std::max(count, 0)));
        for (int r = 0; r < count; ++r) rows.push_back(historyCells(r));
        return rows;
    }
    // How many of the rows `before` holds stand elsewhere now, or hold something else.
    int rowsMoved(const std::vector<RowCells>& before) const {
        int moved = 0;
        for (std::size_t r = 0; r < before.size(); ++r)
            if (historyCells(static_cast<int>(r)) != before[r]) ++moved;
        return moved;
    }
    // How many rows of the player's console, the scrollback included, hold `text`.
    int rowsHolding(std::u16string_view text) const {
        int found = 0;
        for (int r = 0; r < historyRows(); ++r)
            if (textOf(historyCells(r)).find(text) != std::u16string::npos) ++found;
        return found;
    }
    // The row of the player's console where the cursor stands.
    int cursorHistoryRow() const { return historyRow(buffers_.at(output).cursor.row); }
    std::u16string historyText(int row) const { return textOf(historyCells(row)); }

    // The console's own screen: how far its window stands from the buffer's
    // top, the terminal's scrollback included, and its text.
    int rowsAboveWindow() const { return historyRow(buffers_.at(output).window.top); }
    std::u16string windowRow(int row) const {
        const Buffer& b = shownScreen();
        return bufferRow(b, b.window.top + row - 1);
    }
    // The cell of the shown screen's window, its attributes' text colour and all.
    const WindowsCell& windowCell(int row, int column) const {
        const Buffer& b = shownScreen();
        return b.cell(b.window.left + column - 1, b.window.top + row - 1);
    }
    // The colour table of the screen that shows.
    const std::array<std::uint32_t, 16>& shownColourTable() const { return shownScreen().colourTable; }
    WindowsHandle activeScreen() const { return active_; }
    bool alternateShows() const { return alternate_ != nullptr; }
    std::uint32_t inputModeNow() { return modes_[input]; }

    // What the program sent by VT: its length as UTF-8, the erases of the
    // whole window (ED 2, or ED 0 from its top left), ED 2 alone, and what
    // the model could not interpret.
    std::size_t vtBytes() const { return vtBytes_; }
    int wholeWindowErases() const { return wholeErases_; }
    int eraseAlls() const { return eraseAlls_; }
    const std::string& unknown() const { return unknown_; }
    bool restored() const { return restored_; }
    bool leftInput() const { return !doings_.empty(); }
    int directColours() const { return directColours_; }
    int basicColours() const { return basicColours_; }
    // The moments at which the program woke up from a wait or a sleep.
    const std::vector<Micros>& wakes() const { return wakes_; }
    // The moments at which the first row of the shown window changed, and what it then held.
    struct Change {
        Micros at;
        std::u16string firstRow;
    };
    const std::vector<Change>& firstRowChanges() const { return firstRowChanges_; }

    // The console's calls.
    WindowsHandle standardInput() override { return input; }
    WindowsHandle standardOutput() override { return output; }
    std::optional<std::uint32_t> mode(WindowsHandle handle) override {
        if (failing(Call::Mode)) return std::nullopt;
        if (handle == input) return modes_[input];
        if (!buffers_.contains(handle)) return std::nullopt;
        return buffers_[handle].mode;
    }
    bool setMode(WindowsHandle handle, std::uint32_t mode) override {
        if (handle == input) {
            modes_[input] = mode;
            return true;
        }
        if (!buffers_.contains(handle)) return false;
        if ((mode & modeFlag::virtualTerminalProcessing) && setup_.vt == Vt::Refused) return false;
        buffers_[handle].mode = mode;
        return true;
    }
    std::optional<ScreenBufferInfo> screenInfo(WindowsHandle screen) override {
        if (failing(Call::ScreenInfo) || !buffers_.contains(screen)) return std::nullopt;
        const Buffer& b = screenOf(screen);
        return ScreenBufferInfo{
            {b.columns, b.rows}, b.cursor, b.attributes, b.window, {b.columns, std::min(b.rows, 50)},
            b.popupAttributes,   false,    b.colourTable};
    }
    bool setScreenInfo(WindowsHandle screen, const ScreenBufferInfo& info) override {
        if (failing(Call::SetScreenInfo) || !buffers_.contains(screen)) return false;
        Buffer& b = screenOf(screen);
        if (info.size.column != b.columns || info.size.row != b.rows) b.resize(info.size.column, info.size.row);
        b.cursor = info.cursor;
        b.attributes = info.attributes;
        b.window = info.window;
        b.virtualTop = info.window.top;
        b.popupAttributes = info.popupAttributes;
        b.colourTable = info.colourTable;
        if (alternate_ && screen == output) buffers_[output].colourTable = info.colourTable;
        return true;
    }
    std::optional<CursorInfo> cursorInfo(WindowsHandle screen) override {
        if (failing(Call::CursorInfo) || !buffers_.contains(screen)) return std::nullopt;
        return screenOf(screen).cursorInfo;
    }
    bool setCursorInfo(WindowsHandle screen, CursorInfo cursor) override {
        if (!buffers_.contains(screen)) return false;
        Buffer& b = screenOf(screen);
        if (!terminal() && cursor.size != b.cursorInfo.size) b.vtShape.reset();
        b.cursorInfo = cursor;
        return true;
    }
    bool setCursorPlace(WindowsHandle screen, BufferPlace place) override {
        if (!buffers_.contains(screen)) return false;
        Buffer& b = screenOf(screen);
        b.cursor = place;
        b.showCursor();
        if (setup_.drawsOwnScreensInItsOwn && screen != output && screen == active_) {
            Buffer& own = buffers_[output];
            own.cursor = {place.column, own.window.top + place.row};
        }
        return true;
    }
    bool write(WindowsHandle screen, std::u16string_view text) override {
        if (failing(Call::Write) || !buffers_.contains(screen)) return false;
        writing_ = screen;
        Buffer& b = landingOf(screen);
        const bool vt = (b.mode & modeFlag::virtualTerminalProcessing) != 0 && setup_.vt == Vt::Interpreted;
        if (vt) {
            const int height = b.window.rows();
            b.window.top = b.virtualTop;
            b.window.bottom = b.window.top + height - 1;
            for (const char16_t c : text) vtBytes_ += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
            interpret(text);
        } else {
            for (const char16_t c : text) printPlain(b, c);
        }
        noteFirstRow();
        return true;
    }
    // Cells outside the buffer are left out, as WriteConsoleOutputW clips them.
    bool writeCells(WindowsHandle screen, std::span<const WindowsCell> cells, BufferArea area) override {
        if (!buffers_.contains(screen)) return false;
        Buffer& b = screenOf(screen);
        Buffer& own = buffers_[output];
        const bool mirrored = setup_.drawsOwnScreensInItsOwn && screen != output && screen == active_;
        std::size_t i = 0;
        for (int r = area.top; r <= area.bottom; ++r) {
            for (int c = area.left; c <= area.right && i < cells.size(); ++c, ++i) {
                if (b.holds(c, r)) b.at(c, r) = cells[i];
                if (mirrored && own.holds(c, own.window.top + r)) own.at(c, own.window.top + r) = cells[i];
            }
            if (b.holds(0, r)) b.lastWritten = std::max(b.lastWritten, r);
        }
        noteFirstRow();
        return true;
    }
    bool readCells(WindowsHandle screen, BufferArea area, std::span<WindowsCell> cells) override {
        if (!buffers_.contains(screen)) return false;
        const Buffer& b = screenOf(screen);
        std::size_t i = 0;
        for (int r = area.top; r <= area.bottom; ++r)
            for (int c = area.left; c <= area.right && i < cells.size(); ++c)
                cells[i++] = b.holds(c, r) ? b.cell(c, r) : WindowsCell{u' ', 7};
        return true;
    }
    // A new screen takes the console window's size and the console's colours.
    std::optional<WindowsHandle> createScreen() override {
        if (failing(Call::CreateScreen)) return std::nullopt;
        const WindowsHandle handle = static_cast<WindowsHandle>(nextHandle_++);
        const Buffer& shown = shownScreen();
        Buffer& b = buffers_[handle];
        b = Buffer(shown.window.columns(), shown.window.rows());
        b.window = {0, 0, shown.window.columns() - 1, shown.window.rows() - 1};
        b.colourTable = shown.colourTable;
        return handle;
    }
    bool setActiveScreen(WindowsHandle screen) override {
        if (!buffers_.contains(screen)) return false;
        active_ = screen;
        noteFirstRow();
        return true;
    }
    void closeScreen(WindowsHandle screen) override {
        if (screen != output) buffers_.erase(screen);
    }
    std::optional<std::u16string> title() override {
        if (failing(Call::Title)) return std::nullopt;
        return title_;
    }
    bool setTitle(std::u16string_view title) override {
        title_ = title;
        return true;
    }
    int programsInConsole() override { return setup_.programs; }
    WindowsVersion windowsVersion() override { return {setup_.build, setup_.revision, setup_.wine}; }
    bool inTerminalSession() override { return terminal(); }

    Micros now() override { return now_; }
    Woken awaitInput(WindowsHandle /*input*/, std::optional<Micros> deadline) override {
        Micros next = deadline.value_or(forever);
        next = std::min(next, closeAt_);
        if (!doings_.empty()) next = std::min(next, doings_.front().at);
        if (!records_.empty()) next = now_;
        if (next == forever) throw std::runtime_error("the game waits for good: the test gave it nothing more");
        passTo(next);
        if (now_ >= closeAt_) return wake(Woken::Event);
        if (!records_.empty()) return wake(Woken::Input);
        if (deadline && now_ >= *deadline) return wake(Woken::Deadline);
        return awaitInput(input, deadline);
    }
    std::optional<std::size_t> readInput(WindowsHandle /*input*/, std::span<InputRecord> records) override {
        std::size_t count = 0;
        while (count < records.size() && !records_.empty()) {
            records[count++] = records_.front();
            records_.pop_front();
        }
        return count;
    }
    std::size_t waitingInput(WindowsHandle /*input*/) override { return records_.size(); }
    Wake sleepUntil(Micros deadline) override {
        passTo(std::min(deadline, closeAt_));
        wakes_.push_back(now_);
        return now_ >= closeAt_ ? Wake::Stop : Wake::Ready;
    }
    void handleEvents(bool /*keysFromKeyboard*/, CrashEvents& /*events*/) override {}
    bool stopRequested() override { return now_ >= closeAt_; }
    ControlKeys takeControlKeys() override { return {}; }
    void restorationDone() override { restored_ = true; }

    // The console's colour table as cmd opens: the classic sixteen, which are not the PC's.
    static constexpr std::array<std::uint32_t, 16> consoleColours = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
    };

private:
    static constexpr Micros forever = INT64_MAX;
    static constexpr WindowsCell blankCell{u' ', 7};

    // One row that left the console's buffer for the terminal's scrollback.
    struct SavedRow {
        RowCells cells;
        bool wrapped = false;
    };

    struct Buffer {
        int columns = 80;
        int rows = 25;
        std::vector<WindowsCell> cells;
        std::vector<char> wrapped;  // a row whose text goes on in the next, written past its end
        BufferPlace cursor;
        std::uint16_t attributes = 7;
        BufferArea window{0, 0, 79, 24};
        int virtualTop = 0;  // where VT output takes the window to be
        std::uint16_t popupAttributes = 0xF5;
        std::array<std::uint32_t, 16> colourTable{};
        std::uint32_t mode = modeFlag::processedOutput | 0x0002;  // and wrap at the end of a line
        CursorInfo cursorInfo{25, true};
        std::optional<int> vtShape;  // a DECSCUSR shape in force; none: the console's own cursor
        int lastWritten = -1;        // the last row that a character was written on
        bool autowrap = true;
        bool pendingWrap = false;
        std::uint16_t vtAttributes = 7;
        std::vector<SavedRow>* scrollback = nullptr;  // the terminal's, where rows go that leave the top

        Buffer() = default;
        Buffer(int c, int r) : columns(c), rows(r), cells(static_cast<std::size_t>(c) * r, blankCell), wrapped(r, 0) {}
        bool holds(int c, int r) const { return c >= 0 && c < columns && r >= 0 && r < rows; }
        WindowsCell& at(int c, int r) { return cells[static_cast<std::size_t>(r) * columns + c]; }
        const WindowsCell& cell(int c, int r) const { return cells[static_cast<std::size_t>(r) * columns + c]; }
        RowCells row(int r) const {
            RowCells out(cells.begin() + static_cast<std::ptrdiff_t>(r) * columns,
                         cells.begin() + static_cast<std::ptrdiff_t>(r + 1) * columns);
            return out;
        }
        // Cut or padded, never reflowed.
        void resize(int c, int r) {
            Buffer other(c, r);
            for (int y = 0; y < std::min(r, rows); ++y) {
                for (int x = 0; x < std::min(c, columns); ++x) other.at(x, y) = cell(x, y);
                other.wrapped[y] = wrapped[y];
            }
            columns = c;
            rows = r;
            cells = std::move(other.cells);
            wrapped = std::move(other.wrapped);
            cursor.column = std::min(cursor.column, c - 1);
            cursor.row = std::min(cursor.row, r - 1);
            lastWritten = std::min(lastWritten, r - 1);
        }
        // The window follows a cursor set where it cannot be seen.
        void showCursor() {
            const int height = window.rows();
            if (cursor.row > window.bottom) window.top = cursor.row - height + 1;
            if (cursor.row < window.top) window.top = cursor.row;
            window.bottom = window.top + height - 1;
            virtualTop = window.top;
        }
        void scrollUp() {
            if (scrollback) scrollback->push_back({trimmed(row(0)), wrapped[0] != 0});
            std::copy(cells.begin() + columns, cells.end(), cells.begin());
            std::fill(cells.end() - columns, cells.end(), WindowsCell{u' ', attributes});
            std::copy(wrapped.begin() + 1, wrapped.end(), wrapped.begin());
            wrapped.back() = 0;
            lastWritten = std::max(lastWritten - 1, -1);
        }
        // A new line: the cursor to the row below, the window or the buffer moving to make room.
        void newLine() {
            if (cursor.row < window.bottom) {
                ++cursor.row;
                return;
            }
            if (window.bottom + 1 < rows) {
                ++window.top;
                ++window.bottom;
                ++cursor.row;
                virtualTop = window.top;
                return;
            }
            scrollUp();
        }
        void clearRow(int r, std::uint16_t attributes) {
            std::fill(cells.begin() + static_cast<std::ptrdiff_t>(r) * columns,
                      cells.begin() + static_cast<std::ptrdiff_t>(r + 1) * columns, WindowsCell{u' ', attributes});
            wrapped[r] = 0;
        }
    };

    // A row's cells up to its last character: its trailing blanks, whatever
    // their colour, are no text to keep or to wrap, as the console measures a row.
    static RowCells trimmed(RowCells cells) {
        while (!cells.empty() && cells.back().character == u' ') cells.pop_back();
        return cells;
    }
    static std::u16string textOf(const RowCells& cells) {
        std::u16string text;
        for (const WindowsCell& c : cells) text += c.character;
        return text.substr(0, text.find_last_not_of(u' ') + 1);
    }
    static std::u16string bufferRow(const Buffer& b, int row) { return textOf(b.row(row)); }

    enum class Doing : std::uint8_t { Key, Resize, Scroll };
    struct Later {
        Micros at = 0;
        Doing doing = Doing::Key;
        KeyRecord key;
        TerminalSize size;
        int rows = 0;
    };

    bool terminal() const { return setup_.host == Host::TerminalBehindConpty; }

    // The console's calls on the screen's handle act on the alternate screen while it shows.
    Buffer& screenOf(WindowsHandle handle) {
        if (handle == output && alternate_) return *alternate_;
        return buffers_[handle];
    }
    const Buffer& shownScreen() const {
        if (active_ == output && alternate_) return *alternate_;
        return buffers_.at(active_);
    }
    Buffer& activeBuffer() { return screenOf(active_); }

    // Where a write lands: on the active buffer instead of another where
    // the active one has VT on (builds 17134 and 17763, #172), and on the
    // main buffer instead of the alternate screen (17763 before 2746, WSL
    // #7660); else where it is sent.
    Buffer& landingOf(WindowsHandle handle) {
        const bool writesLandOnTheActive = setup_.build == 17134 || setup_.build == 17763;
        Buffer& active = activeBuffer();
        if (writesLandOnTheActive && handle != active_ && (active.mode & modeFlag::virtualTerminalProcessing))
            return active;
        const bool alternateLandsOnMain = setup_.build == 17763 && setup_.revision.value_or(0) < 2746;
        if (handle == output && alternate_ && alternateLandsOnMain) return buffers_[output];
        return screenOf(handle);
    }

    void later(Later doing) {
        const auto place = std::upper_bound(doings_.begin(), doings_.end(), doing.at,
                                            [](Micros at, const Later& d) { return at < d.at; });
        doings_.insert(place, doing);
    }

    Woken wake(Woken woken) {
        wakes_.push_back(now_);
        return woken;
    }

    // The clock moves on to `time`, and the player's doings of the meantime happen.
    void passTo(Micros time) {
        while (!doings_.empty() && doings_.front().at <= time) {
            const Later doing = doings_.front();
            doings_.pop_front();
            now_ = std::max(now_, doing.at);
            happen(doing);
        }
        now_ = std::max(now_, time);
    }

    void happen(const Later& doing) {
        switch (doing.doing) {
            case Doing::Key: records_.push_back({InputRecord::Kind::Key, doing.key}); return;
            case Doing::Resize:
                if (terminal() ? resizeTerminal(doing.size) : resizeConhost(doing.size))
                    records_.push_back({InputRecord::Kind::Resize, {}});
                noteFirstRow();
                return;
            case Doing::Scroll: {
                Buffer& shown = activeBuffer();
                const int height = shown.window.rows();
                shown.window.top = std::clamp(shown.window.top + doing.rows, 0, shown.rows - height);
                shown.window.bottom = shown.window.top + height - 1;
                return;
            }
        }
    }

    // Whether the active buffer's size changed, which alone sends the record.
    bool resizeConhost(TerminalSize size) {
        if (alternate_ && active_ == output) {
            fitAlternate(size);
            return true;
        }
        Buffer& b = buffers_[active_];
        const BufferPlace before{b.columns, b.rows};
        if (size.columns != b.columns) reflow(b, size.columns);
        if (size.rows > b.rows) b.resize(b.columns, size.rows);
        placeWindow(b, size);
        return before != BufferPlace{b.columns, b.rows};
    }

    // The window of `size` keeps the cursor in view, as near where it stood as the buffer allows.
    static void placeWindow(Buffer& b, TerminalSize size) {
        int top = b.window.top;
        if (b.cursor.row >= top + size.rows) top = b.cursor.row - size.rows + 1;
        top = std::clamp(top, 0, std::max(b.rows - size.rows, 0));
        b.window = {0, top, size.columns - 1, top + size.rows - 1};
        b.virtualTop = top;
    }

    void fitAlternate(TerminalSize size) {
        alternate_->resize(size.columns, size.rows);
        alternate_->window = {0, 0, size.columns - 1, size.rows - 1};
        alternate_->virtualTop = 0;
        windowShown_ = size;
    }

    // The screen is the window: a new size is a new buffer, the rows that
    // no longer fit above the cursor going into the scrollback.
    bool resizeTerminal(TerminalSize size) {
        Buffer& b = buffers_[output];
        std::vector<SavedRow> rows = std::move(scrollback_);
        scrollback_.clear();
        Place cursor{static_cast<int>(rows.size()) + b.cursor.row, b.cursor.column};
        Place screenTop{static_cast<int>(rows.size()), 0};
        for (int r = 0; r < b.rows; ++r) rows.push_back({trimmed(b.row(r)), b.wrapped[r] != 0});
        if (size.columns != b.columns) rows = reflowed(rows, b.columns, size.columns, {&cursor, &screenTop});
        const int top =
            std::clamp(std::max(screenTop.row, cursor.row - size.rows + 1), 0, static_cast<int>(rows.size()));
        Buffer fresh(size.columns, size.rows);
        for (int r = 0; r < top; ++r) scrollback_.push_back(rows[r]);
        for (int r = top; r < static_cast<int>(rows.size()) && r - top < size.rows; ++r) {
            const RowCells& cells = rows[r].cells;
            for (int c = 0; c < std::min<int>(size.columns, static_cast<int>(cells.size())); ++c)
                fresh.at(c, r - top) = cells[c];
            fresh.wrapped[r - top] = rows[r].wrapped;
            if (!cells.empty()) fresh.lastWritten = r - top;
        }
        keepSettings(fresh, b);
        fresh.cursor = {std::min(cursor.column, size.columns - 1), std::clamp(cursor.row - top, 0, size.rows - 1)};
        fresh.window = {0, 0, size.columns - 1, size.rows - 1};
        b = std::move(fresh);
        if (alternate_) fitAlternate(size);
        return true;
    }

    static void keepSettings(Buffer& to, const Buffer& from) {
        to.attributes = from.attributes;
        to.colourTable = from.colourTable;
        to.mode = from.mode;
        to.cursorInfo = from.cursorInfo;
        to.vtShape = from.vtShape;
        to.autowrap = from.autowrap;
        to.vtAttributes = from.vtAttributes;
        to.popupAttributes = from.popupAttributes;
        to.scrollback = from.scrollback;
    }

    // The buffer's text at a new width: each line, its wrapped rows joined,
    // cut into rows of the new width; the cursor keeps its place in its line,
    // and the window its place around the cursor.
    void reflow(Buffer& b, int columns) {
        std::vector<SavedRow> rows;
        const int last = std::max(b.lastWritten, b.cursor.row);
        for (int r = 0; r <= last; ++r) rows.push_back({trimmed(b.row(r)), b.wrapped[r] != 0});
        Place cursor{b.cursor.row, b.cursor.column};
        const int cursorInWindow = b.cursor.row - b.window.top;
        rows = reflowed(rows, b.columns, columns, {&cursor});
        const int dropped = std::max(static_cast<int>(rows.size()) - b.rows, 0);
        Buffer fresh(columns, b.rows);
        for (int r = dropped; r < static_cast<int>(rows.size()); ++r) {
            const RowCells& cells = rows[r].cells;
            for (int c = 0; c < std::min<int>(columns, static_cast<int>(cells.size())); ++c)
                fresh.at(c, r - dropped) = cells[c];
            fresh.wrapped[r - dropped] = rows[r].wrapped;
            if (!cells.empty()) fresh.lastWritten = r - dropped;
        }
        keepSettings(fresh, b);
        fresh.cursor = {cursor.column, std::max(cursor.row - dropped, 0)};
        const int height = b.window.rows();
        const int top = std::clamp(fresh.cursor.row - cursorInWindow, 0, std::max(fresh.rows - height, 0));
        fresh.window = {0, top, columns - 1, top + height - 1};
        fresh.virtualTop = top;
        b = std::move(fresh);
    }

    // A place in the rows, kept through a reflow: the cursor, a screen's top.
    struct Place {
        int row = 0;
        int column = 0;
    };

    static std::vector<SavedRow> reflowed(const std::vector<SavedRow>& rows, int from, int to,
                                          std::initializer_list<Place*> places) {
        std::vector<SavedRow> out;
        const std::vector<Place> was = [&] {
            std::vector<Place> copies;
            for (const Place* place : places) copies.push_back(*place);
            return copies;
        }();
        std::vector<std::optional<int>> offsets(places.size());
        std::size_t r = 0;
        while (r < rows.size()) {
            RowCells line;
            const std::size_t start = r;
            std::vector<std::size_t> here;
            for (;; ++r) {
                for (std::size_t p = 0; p < was.size(); ++p) {
                    if (was[p].row == static_cast<int>(r)) {
                        offsets[p] = static_cast<int>(r - start) * from + was[p].column;
                        here.push_back(p);
                    }
                }
                RowCells cells = rows[r].cells;
                if (rows[r].wrapped && r + 1 < rows.size()) cells.resize(static_cast<std::size_t>(from), blankCell);
                line.insert(line.end(), cells.begin(), cells.end());
                if (!rows[r].wrapped || r + 1 == rows.size()) break;
            }
            ++r;
            line = trimmed(line);
            const int count = std::max<int>(1, (static_cast<int>(line.size()) + to - 1) / to);
            const int first = static_cast<int>(out.size());
            for (std::ptrdiff_t i = 0; i < count; ++i) {
                const auto begin = line.begin() + std::min<std::ptrdiff_t>(i * to, std::ssize(line));
                const auto end = line.begin() + std::min<std::ptrdiff_t>((i + 1) * to, std::ssize(line));
                out.push_back({RowCells(begin, end), i + 1 < count});
            }
            for (const std::size_t p : here) {
                Place& place = **(places.begin() + p);
                const int row = std::min(*offsets[p] / to, count - 1);
                place = {first + row, std::min(*offsets[p] - row * to, to - 1)};
            }
        }
        return out;
    }

    int historyRows() const {
        const Buffer& own = buffers_.at(output);
        return static_cast<int>(scrollback_.size()) + own.rows;
    }
    int historyRow(int bufferRow) const { return static_cast<int>(scrollback_.size()) + bufferRow; }
    RowCells historyCells(int row) const {
        if (row < static_cast<int>(scrollback_.size())) return scrollback_[row].cells;
        const Buffer& own = buffers_.at(output);
        const int r = row - static_cast<int>(scrollback_.size());
        return r < own.rows ? trimmed(own.row(r)) : RowCells{};
    }

    void noteFirstRow() {
        const std::u16string first = windowRow(1);
        if (firstRowChanges_.empty() || firstRowChanges_.back().firstRow != first)
            firstRowChanges_.push_back({now_, first});
    }

    bool failing(Call call) {
        const auto found = failures_.find(call);
        if (found == failures_.end() || found->second == 0) return false;
        --found->second;
        return true;
    }

    // An older console's output: the characters as they are, escape and all,
    // except the few controls that processed output takes.
    void printPlain(Buffer& b, char16_t c) {
        if (c == u'\r') {
            b.cursor.column = 0;
        } else if (c == u'\n') {
            b.cursor.column = 0;
            b.newLine();
        } else if (c == u'\a') {
            // a beep, which draws nothing
        } else {
            if (b.cursor.column >= b.columns) {
                b.wrapped[b.cursor.row] = 1;
                b.cursor.column = 0;
                b.newLine();
            }
            b.at(b.cursor.column, b.cursor.row) = {c, b.attributes};
            b.lastWritten = std::max(b.lastWritten, b.cursor.row);
            ++b.cursor.column;
        }
    }

    void interpret(std::u16string_view text) {
        std::size_t i = 0;
        while (i < text.size()) {
            Buffer& b = landingOf(writing_);
            const char16_t c = text[i];
            if (c == 0x1b) {
                i = escape(text, i);
                continue;
            }
            ++i;
            if (c == u'\r') {
                b.cursor.column = 0;
                b.pendingWrap = false;
            } else if (c == u'\n') {
                b.pendingWrap = false;
                b.newLine();
            } else if (c == u'\a') {
                // a beep, which draws nothing
            } else if (c < 0x20) {
                unknown_ += "control " + std::to_string(c) + "; ";
            } else {
                putVt(b, c);
            }
        }
    }

    void putVt(Buffer& b, char16_t c) {
        if (b.pendingWrap) {
            b.pendingWrap = false;
            b.wrapped[b.cursor.row] = 1;
            b.cursor.column = 0;
            b.newLine();
        }
        b.at(b.cursor.column, b.cursor.row) = {c, b.vtAttributes};
        b.lastWritten = std::max(b.lastWritten, b.cursor.row);
        if (b.cursor.column + 1 < b.window.left + b.window.columns())
            ++b.cursor.column;
        else if (b.autowrap)
            b.pendingWrap = true;
    }

    std::size_t escape(std::u16string_view text, std::size_t i) {
        if (i + 1 >= text.size()) {
            unknown_ += "a lone ESC; ";
            return text.size();
        }
        const char16_t kind = text[i + 1];
        if (kind == u']' || kind == u'P') {  // OSC and DCS: carried to their end, and taken for nothing
            std::size_t end = i + 2;
            while (end < text.size() && text[end] != u'\a' && !(text[end] == 0x1b && end + 1 < text.size())) ++end;
            unknown_ += kind == u']' ? "an OSC; " : "a DCS, which a console answers as input; ";
            return std::min(text.size(), end + (end < text.size() && text[end] == 0x1b ? 2 : 1));
        }
        if (kind != u'[') {
            unknown_ += "ESC " + std::string(1, static_cast<char>(kind)) + "; ";
            return i + 2;
        }
        std::size_t j = i + 2;
        std::string parameters;
        while (j < text.size() && text[j] >= 0x20 && text[j] < 0x40) parameters += static_cast<char>(text[j++]);
        if (j >= text.size()) {
            unknown_ += "an unfinished CSI; ";
            return j;
        }
        csi(parameters, static_cast<char>(text[j]));
        return j + 1;
    }

    static std::vector<int> numbers(std::string_view parameters) {
        std::vector<int> out;
        int value = 0;
        bool any = false;
        for (const char c : parameters) {
            if (c == ';') {
                out.push_back(any ? value : 0);
                value = 0;
                any = false;
            } else if (c >= '0' && c <= '9') {
                value = value * 10 + (c - '0');
                any = true;
            }
        }
        out.push_back(any ? value : 0);
        return out;
    }

    void csi(const std::string& parameters, char final) {
        Buffer& b = landingOf(writing_);
        const std::vector<int> n = numbers(parameters);
        const int first = n.empty() || n[0] == 0 ? 1 : n[0];
        const int top = b.window.top;
        const int bottom = b.window.bottom;
        const int lastColumn = b.window.left + b.window.columns() - 1;
        b.pendingWrap = b.pendingWrap && (final == 'm' || parameters.starts_with('?'));
        if (parameters.starts_with('?')) {
            privateMode(b, n[0], final);
            return;
        }
        switch (final) {
            case 'H':
                b.cursor.row = std::min(top + first - 1, bottom);
                b.cursor.column = std::min((n.size() > 1 && n[1] > 0 ? n[1] : 1) - 1, lastColumn);
                return;
            case 'A': b.cursor.row = std::max(b.cursor.row - first, top); return;
            case 'B': b.cursor.row = std::min(b.cursor.row + first, bottom); return;
            case 'C': b.cursor.column = std::min(b.cursor.column + first, lastColumn); return;
            case 'D': b.cursor.column = std::max(b.cursor.column - first, 0); return;
            case 'G': b.cursor.column = std::min(first - 1, lastColumn); return;
            case 'K':
                for (int c = b.cursor.column; c <= lastColumn; ++c) b.at(c, b.cursor.row) = {u' ', b.vtAttributes};
                b.wrapped[b.cursor.row] = 0;
                return;
            case 'J':
                if (parameters == "2") {
                    eraseAll(b);
                    return;
                }
                if (b.cursor.row == top && b.cursor.column == 0) ++wholeErases_;
                for (int r = b.cursor.row; r <= bottom; ++r) {
                    for (int c = r == b.cursor.row ? b.cursor.column : 0; c <= lastColumn; ++c)
                        b.at(c, r) = {u' ', b.vtAttributes};
                    b.wrapped[r] = 0;
                }
                return;
            case 'm': sgr(b, n); return;
            case 'q':
                if (parameters.ends_with(' ')) {
                    cursorShape(b, n.empty() ? 0 : n[0]);
                    return;
                }
                break;
            default: break;
        }
        unknown_ += "CSI " + parameters + final + "; ";
    }

    // DECSCUSR: from build 17763 alone, 0 a blinking block before Windows
    // 11; passed on to the terminal behind the pseudo-console.
    void cursorShape(Buffer& b, int shape) {
        if (terminal()) {
            terminalShape_ = shape == 0 ? std::nullopt : std::optional<int>(shape);
            return;
        }
        if (setup_.build < firstBuildWithCursorShapes) {
            unknown_ += "DECSCUSR, which this build takes for nothing; ";
            return;
        }
        constexpr int blinkingBlock = 1;
        if (shape == 0 && setup_.build < firstBuildOfWindows11)
            b.vtShape = blinkingBlock;
        else
            b.vtShape = shape == 0 ? std::nullopt : std::optional<int>(shape);
    }

    void privateMode(Buffer& b, int mode, char final) {
        if (final != 'h' && final != 'l') {
            if (mode != 1036) unknown_ += "CSI ? " + std::to_string(mode) + final + "; ";
            return;
        }
        const bool on = final == 'h';
        switch (mode) {
            case 25: b.cursorInfo.visible = on; return;
            case 7: b.autowrap = on; return;
            case 1049:
                if (on)
                    enterAlternate();
                else
                    leaveAlternate();
                return;
            case 2026:  // synchronized output: drawn as it comes
            case 1036:  // meta sends escape: no such key setting in a console
                return;
            default: unknown_ += "CSI ? " + std::to_string(mode) + final + "; ";
        }
    }

    void enterAlternate() {
        if (alternate_) return;
        Buffer& main = buffers_[output];
        const TerminalSize size{main.window.rows(), main.window.columns()};
        alternate_ = std::make_unique<Buffer>(size.columns, size.rows);
        keepSettings(*alternate_, main);
        alternate_->scrollback = nullptr;
        alternate_->window = {0, 0, size.columns - 1, size.rows - 1};
        windowShown_ = size;
    }

    // The main buffer's cursor stands where it stood, moved by the reflow
    // where it had one; the cursor's look goes back to it as the alternate
    // screen left it.
    void leaveAlternate() {
        if (!alternate_) return;
        Buffer& main = buffers_[output];
        main.cursorInfo = alternate_->cursorInfo;
        main.vtShape = alternate_->vtShape;
        main.autowrap = alternate_->autowrap;
        main.vtAttributes = alternate_->vtAttributes;
        alternate_.reset();
        if (!terminal() && (windowShown_.columns != main.columns || windowShown_.rows != main.window.rows())) {
            if (windowShown_.columns != main.columns) reflow(main, windowShown_.columns);
            if (windowShown_.rows > main.rows) main.resize(main.columns, windowShown_.rows);
            placeWindow(main, windowShown_);
        }
        main.virtualTop = main.window.top;
    }

    // The window moves to just below the last row written, scrolling the
    // buffer where there is no room; it is blank, the cursor where it stood
    // in it. The terminal moves the screen's rows into its scrollback.
    void eraseAll(Buffer& b) {
        ++wholeErases_;
        ++eraseAlls_;
        if (terminal() && b.scrollback) {
            for (int r = 0; r <= b.lastWritten; ++r) b.scrollback->push_back({trimmed(b.row(r)), b.wrapped[r] != 0});
            for (int r = 0; r < b.rows; ++r) b.clearRow(r, b.vtAttributes);
            b.lastWritten = -1;
            return;
        }
        const int height = b.window.rows();
        const int cursorInWindow = b.cursor.row - b.window.top;
        int newTop = b.lastWritten + 1;
        while (newTop + height > b.rows) {
            b.scrollUp();
            --newTop;
        }
        b.window.top = newTop;
        b.window.bottom = newTop + height - 1;
        b.virtualTop = newTop;
        for (int r = b.window.top; r <= b.window.bottom; ++r) b.clearRow(r, b.vtAttributes);
        b.cursor.row = b.window.top + cursorInWindow;
    }

    // The PC's colour number of an ANSI one: SGR numbers red first.
    static std::uint16_t fromAnsi(int ansi) {
        constexpr std::uint16_t pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        return pc[ansi & 7];
    }

    static std::optional<std::uint16_t> colourOf(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
        for (std::uint16_t c = 0; c < 16; ++c)
            if (palette::vga[c] ==
                palette::Rgb{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)})
                return c;
        return std::nullopt;
    }

    void sgr(Buffer& b, const std::vector<int>& n) {
        std::uint16_t& a = b.vtAttributes;
        for (std::size_t i = 0; i < n.size(); ++i) {
            const int p = n[i];
            if (p == 0) {
                a = 7;
            } else if (p == 4 || p == 24 || p == 7 || p == 27 || p == 5 || p == 25) {
                // underline, reverse and blink: the drawn cursor's and the blink's, none the picture's
            } else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97)) {
                a = static_cast<std::uint16_t>((a & 0xFFF0) | fromAnsi(p % 10) | (p >= 90 ? 8 : 0));
                ++basicColours_;
            } else if (p == 40) {
                a &= 0xFF0F;
            } else if ((p == 38 || p == 48) && i + 4 < n.size() && n[i + 1] == 2) {
                const std::optional<std::uint16_t> c = colourOf(n[i + 2], n[i + 3], n[i + 4]);
                if (!c || setup_.build < 15063) unknown_ += "a colour the console cannot show; ";
                if (c && p == 38) a = static_cast<std::uint16_t>((a & 0xFFF0) | *c);
                if (c && p == 48) a = static_cast<std::uint16_t>((a & 0xFF0F) | *c << 4);
                ++directColours_;
                i += 4;
            } else {
                unknown_ += "SGR " + std::to_string(p) + "; ";
            }
        }
    }

    static constexpr std::uint32_t firstBuildWithCursorShapes = 17763;
    static constexpr std::uint32_t firstBuildOfWindows11 = 22000;

    Setup setup_;
    std::map<WindowsHandle, Buffer> buffers_;
    std::unique_ptr<Buffer> alternate_;  // the alternate screen, while it shows
    TerminalSize windowShown_;           // the window's size while the alternate screen shows
    std::vector<SavedRow> scrollback_;   // the terminal's own, behind the pseudo-console
    std::optional<int> terminalShape_;   // the terminal's cursor shape; none: the profile's
    WindowsHandle writing_ = output;     // the screen a write was sent to
    std::map<WindowsHandle, std::uint32_t> modes_{{input, modeFlag::processedInput | modeFlag::lineInput |
                                                              modeFlag::echoInput | modeFlag::quickEdit |
                                                              modeFlag::extendedFlags | 0x0020}};
    WindowsHandle active_ = output;
    std::uintptr_t nextHandle_ = 3;
    std::u16string title_ = u"Command Prompt";
    std::deque<Later> doings_;
    std::deque<InputRecord> records_;
    std::map<Call, int> failures_;
    Micros now_ = 0;
    Micros closeAt_ = forever;
    std::size_t vtBytes_ = 0;
    int wholeErases_ = 0;
    int eraseAlls_ = 0;
    int directColours_ = 0;
    int basicColours_ = 0;
    bool restored_ = false;
    std::string unknown_;
    std::vector<Micros> wakes_;
    std::vector<Change> firstRowChanges_;
};

}  // namespace zuba::testing
