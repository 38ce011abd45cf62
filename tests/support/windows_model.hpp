#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/palette.hpp"
#include "windows/windows_api.hpp"

namespace zuba::testing {

// A model of the console of Windows 10 and 11, behind the console's calls,
// as their documentation and their maintainers describe it:
//   - a screen buffer taller than the window (9001 rows, as cmd opens), the
//     window standing anywhere in it, scrolled by the player at will;
//   - VT output interpreted where the screen's mode asks for it, relative
//     to the window where the program last had it (the "virtual viewport"):
//     output brings a window the player scrolled away back there first;
//   - ED 2 as "erase all": the window moves to just below the last row
//     written, the old contents staying above it in the buffer, and a
//     buffer without room below scrolls up;
//   - new lines past the window's bottom move the window down, and past the
//     buffer's end scroll the buffer;
//   - the modes, quick edit among them, the colour table, the cursor and
//     the title, as a program sets them and finds them;
//   - key records, a new size and the window's close at given times, on a
//     clock that moves only when the program waits;
//   - any of its reads and writes failing when the test says so.
// An older console (no VT) draws nothing of an escape sequence but its characters.
class WindowsModel final : public WindowsApi {
public:
    struct Setup {
        bool interpretsVt = true;     // Windows 10 from build 10586 on
        std::uint32_t build = 19045;  // Windows 10 22H2
        int bufferRows = 9001;
        TerminalSize window{25, 80};
        int programs = 2;  // the game and cmd
        // As wine's console does, seen under wine 8: the cells written on a
        // program's own screen while it shows show in the console's own
        // screen too, at the top of its window, and its cursor stands there too.
        bool drawsOwnScreensInItsOwn = false;
    };

    // The calls a test can make fail.
    enum class Call : std::uint8_t { Mode, ScreenInfo, SetScreenInfo, CursorInfo, Title, CreateScreen, Write };

    // What the console is like: what the game must give back as it found it.
    struct State {
        std::uint32_t inputMode = 0;
        std::uint32_t outputMode = 0;
        BufferPlace bufferSize;
        TerminalSize windowSize;
        std::uint16_t attributes = 0;
        std::array<std::uint32_t, 16> colourTable{};
        CursorInfo cursor;
        std::u16string title;
        bool ownScreenShows = true;
        friend bool operator==(const State&, const State&) = default;
    };

    static constexpr WindowsHandle input = static_cast<WindowsHandle>(1);
    static constexpr WindowsHandle output = static_cast<WindowsHandle>(2);

    WindowsModel() : WindowsModel(Setup{}) {}
    explicit WindowsModel(Setup setup) : setup_(setup) {
        Buffer& own = buffers_[output];
        own = Buffer(screenColumns > setup.window.columns ? screenColumns : setup.window.columns, setup.bufferRows);
        own.window = {0, 0, setup.window.columns - 1, setup.window.rows - 1};
        own.colourTable = consoleColours;
        active_ = output;
    }

    // What a shell left on the screen before the game: `rows` rows of text, the cursor below them.
    void printBefore(int rows) {
        Buffer& own = buffers_[output];
        for (int r = 0; r < rows; ++r) {
            const std::u16string line = u"C:\\> dir   line " + std::u16string(1, static_cast<char16_t>(u'a' + r % 26));
            for (std::size_t c = 0; c < line.size(); ++c) own.at(static_cast<int>(c), r) = {line[c], 7};
        }
        own.cursor = {0, rows};
        own.lastWritten = rows - 1;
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
        return {modes_[input],    own.mode,        {own.columns, own.rows}, {own.window.rows(), own.window.columns()},
                own.attributes,   own.colourTable, own.cursorInfo,          title_,
                active_ == output};
    }
    void setInputMode(std::uint32_t mode) { modes_[input] = mode; }

    // The console's own screen: how far its window stands from the buffer's top,
    // and its text.
    int rowsAboveWindow() const { return buffers_.at(output).window.top; }
    std::u16string windowRow(int row) const { return bufferRow(active_, buffers_.at(active_).window.top + row - 1); }
    std::u16string bufferRow(WindowsHandle screen, int row) const {
        const Buffer& b = buffers_.at(screen);
        std::u16string text;
        for (int c = 0; c < b.columns; ++c) text += b.cell(c, row).character;
        return text.substr(0, text.find_last_not_of(u' ') + 1);
    }
    int rowsHolding(std::u16string_view text) const {
        const Buffer& own = buffers_.at(output);
        int found = 0;
        for (int r = 0; r < own.rows; ++r)
            if (bufferRow(output, r).find(text) != std::u16string::npos) ++found;
        return found;
    }
    // The cell of the active screen's window, its attributes' text colour and all.
    const WindowsCell& windowCell(int row, int column) const {
        const Buffer& b = buffers_.at(active_);
        return b.cell(b.window.left + column - 1, b.window.top + row - 1);
    }
    WindowsHandle activeScreen() const { return active_; }
    std::uint32_t inputModeNow() { return modes_[input]; }

    // What the program sent by VT: its length as UTF-8, the erases of the
    // whole window (ED 2, or ED 0 from its top left), ED 2 alone, and what
    // the model could not interpret.
    std::size_t vtBytes() const { return vtBytes_; }
    int wholeWindowErases() const { return wholeErases_; }
    int eraseAlls() const { return eraseAlls_; }
    const std::string& unknown() const { return unknown_; }
    int beeps() const { return beeps_; }
    bool givenBack() const { return givenBack_; }
    bool leftInput() const { return !doings_.empty(); }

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
        if ((mode & modeFlag::virtualTerminalProcessing) && !setup_.interpretsVt) return false;
        buffers_[handle].mode = mode;
        return true;
    }
    std::optional<ScreenBufferInfo> screenInfo(WindowsHandle screen) override {
        if (failing(Call::ScreenInfo) || !buffers_.contains(screen)) return std::nullopt;
        const Buffer& b = buffers_[screen];
        return ScreenBufferInfo{
            {b.columns, b.rows}, b.cursor, b.attributes, b.window, {b.columns, std::min(b.rows, 50)},
            b.popupAttributes,   false,    b.colourTable};
    }
    bool setScreenInfo(WindowsHandle screen, const ScreenBufferInfo& info) override {
        if (failing(Call::SetScreenInfo) || !buffers_.contains(screen)) return false;
        Buffer& b = buffers_[screen];
        if (info.size.column != b.columns || info.size.row != b.rows) b.resize(info.size.column, info.size.row);
        b.cursor = info.cursor;
        b.attributes = info.attributes;
        b.window = info.window;
        b.virtualTop = info.window.top;
        b.popupAttributes = info.popupAttributes;
        b.colourTable = info.colourTable;
        return true;
    }
    std::optional<CursorInfo> cursorInfo(WindowsHandle screen) override {
        if (failing(Call::CursorInfo) || !buffers_.contains(screen)) return std::nullopt;
        return buffers_[screen].cursorInfo;
    }
    bool setCursorInfo(WindowsHandle screen, CursorInfo cursor) override {
        if (!buffers_.contains(screen)) return false;
        buffers_[screen].cursorInfo = cursor;
        return true;
    }
    bool setCursorPlace(WindowsHandle screen, BufferPlace place) override {
        if (!buffers_.contains(screen)) return false;
        Buffer& b = buffers_[screen];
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
        Buffer& b = buffers_[screen];
        const bool vt = (b.mode & modeFlag::virtualTerminalProcessing) != 0;
        if (vt) {
            const int height = b.window.rows();
            b.window.top = b.virtualTop;
            b.window.bottom = b.window.top + height - 1;
            for (const char16_t c : text) vtBytes_ += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
            interpret(b, text);
        } else {
            for (const char16_t c : text) printPlain(b, c);
        }
        return true;
    }
    bool writeCells(WindowsHandle screen, std::span<const WindowsCell> cells, BufferArea area) override {
        if (!buffers_.contains(screen)) return false;
        Buffer& b = buffers_[screen];
        Buffer& own = buffers_[output];
        const bool mirrored = setup_.drawsOwnScreensInItsOwn && screen != output && screen == active_;
        std::size_t i = 0;
        for (int r = area.top; r <= area.bottom; ++r) {
            for (int c = area.left; c <= area.right && i < cells.size(); ++c, ++i) {
                b.at(c, r) = cells[i];
                if (mirrored) own.at(c, own.window.top + r) = cells[i];
            }
        }
        return true;
    }
    bool readCells(WindowsHandle screen, BufferArea area, std::span<WindowsCell> cells) override {
        if (!buffers_.contains(screen)) return false;
        const Buffer& b = buffers_[screen];
        std::size_t i = 0;
        for (int r = area.top; r <= area.bottom; ++r)
            for (int c = area.left; c <= area.right && i < cells.size(); ++c) cells[i++] = b.cell(c, r);
        return true;
    }
    // A new screen takes the console window's size and the console's colours.
    std::optional<WindowsHandle> createScreen() override {
        if (failing(Call::CreateScreen)) return std::nullopt;
        const WindowsHandle handle = static_cast<WindowsHandle>(nextHandle_++);
        const Buffer& shown = buffers_[active_];
        Buffer& b = buffers_[handle];
        b = Buffer(shown.window.columns(), shown.window.rows());
        b.window = {0, 0, shown.window.columns() - 1, shown.window.rows() - 1};
        b.colourTable = shown.colourTable;
        return handle;
    }
    bool setActiveScreen(WindowsHandle screen) override {
        if (!buffers_.contains(screen)) return false;
        active_ = screen;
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
    std::uint32_t windowsBuild() override { return setup_.build; }

    Micros now() override { return now_; }
    Woken awaitInput(WindowsHandle /*input*/, std::optional<Micros> deadline) override {
        Micros next = deadline.value_or(forever);
        next = std::min(next, closeAt_);
        if (!doings_.empty()) next = std::min(next, doings_.front().at);
        if (!records_.empty()) next = now_;
        if (next == forever) throw std::runtime_error("the game waits for good: the test gave it nothing more");
        passTo(next);
        if (now_ >= closeAt_) return Woken::Event;
        if (!records_.empty()) return Woken::Input;
        if (deadline && now_ >= *deadline) return Woken::Deadline;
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
        return now_ >= closeAt_ ? Wake::Stop : Wake::Ready;
    }
    void handleEvents(bool /*keysFromKeyboard*/, CrashEvents& /*events*/) override {}
    bool stopRequested() override { return now_ >= closeAt_; }
    ControlKeys takeControlKeys() override { return {}; }
    void consoleGivenBack() override { givenBack_ = true; }

    // The console's colour table as cmd opens: the classic sixteen, which are not the PC's.
    static constexpr std::array<std::uint32_t, 16> consoleColours = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
    };

private:
    static constexpr Micros forever = INT64_MAX;

    struct Buffer {
        int columns = 80;
        int rows = 25;
        std::vector<WindowsCell> cells;
        BufferPlace cursor;
        std::uint16_t attributes = 7;
        BufferArea window{0, 0, 79, 24};
        int virtualTop = 0;  // where VT output takes the window to be
        std::uint16_t popupAttributes = 0xF5;
        std::array<std::uint32_t, 16> colourTable{};
        std::uint32_t mode = modeFlag::processedOutput | 0x0002;  // and wrap at the end of a line
        CursorInfo cursorInfo{25, true};
        int lastWritten = -1;  // the last row that a character was written on
        bool autowrap = true;
        bool pendingWrap = false;
        std::uint16_t vtAttributes = 7;

        Buffer() = default;
        Buffer(int c, int r) : columns(c), rows(r), cells(static_cast<std::size_t>(c) * r, WindowsCell{u' ', 7}) {}
        WindowsCell& at(int c, int r) { return cells[static_cast<std::size_t>(r) * columns + c]; }
        const WindowsCell& cell(int c, int r) const { return cells[static_cast<std::size_t>(r) * columns + c]; }
        void resize(int c, int r) {
            Buffer bigger(c, r);
            for (int y = 0; y < std::min(r, rows); ++y)
                for (int x = 0; x < std::min(c, columns); ++x) bigger.at(x, y) = cell(x, y);
            columns = c;
            rows = r;
            cells = std::move(bigger.cells);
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
            std::copy(cells.begin() + columns, cells.end(), cells.begin());
            std::fill(cells.end() - columns, cells.end(), WindowsCell{u' ', attributes});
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
    };

    enum class Doing : std::uint8_t { Key, Resize, Scroll };
    struct Later {
        Micros at = 0;
        Doing doing = Doing::Key;
        KeyRecord key;
        TerminalSize size;
        int rows = 0;
    };

    void later(Later doing) {
        const auto place = std::upper_bound(doings_.begin(), doings_.end(), doing.at,
                                            [](Micros at, const Later& d) { return at < d.at; });
        doings_.insert(place, doing);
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
        Buffer& shown = buffers_[active_];
        switch (doing.doing) {
            case Doing::Key: records_.push_back({InputRecord::Kind::Key, doing.key}); return;
            case Doing::Resize:
                if (shown.columns < doing.size.columns) shown.resize(doing.size.columns, shown.rows);
                shown.window.right = shown.window.left + doing.size.columns - 1;
                shown.window.bottom = std::min(shown.window.top + doing.size.rows, shown.rows) - 1;
                shown.window.top = shown.window.bottom - doing.size.rows + 1;
                shown.virtualTop = shown.window.top;
                records_.push_back({InputRecord::Kind::Resize, {}});
                return;
            case Doing::Scroll: {
                const int height = shown.window.rows();
                shown.window.top = std::clamp(shown.window.top + doing.rows, 0, shown.rows - height);
                shown.window.bottom = shown.window.top + height - 1;
                return;
            }
        }
    }

    bool failing(Call call) {
        const auto found = failures_.find(call);
        if (found == failures_.end() || found->second == 0) return false;
        --found->second;
        return true;
    }

    // An older console's output: the characters as they are, escape and all,
    // but for the few controls that processed output takes.
    void printPlain(Buffer& b, char16_t c) {
        if (c == u'\r') {
            b.cursor.column = 0;
        } else if (c == u'\n') {
            b.cursor.column = 0;
            b.newLine();
        } else if (c == u'\a') {
            ++beeps_;
        } else {
            if (b.cursor.column >= b.columns) {
                b.cursor.column = 0;
                b.newLine();
            }
            b.at(b.cursor.column, b.cursor.row) = {c, b.attributes};
            b.lastWritten = std::max(b.lastWritten, b.cursor.row);
            ++b.cursor.column;
        }
    }

    void interpret(Buffer& b, std::u16string_view text) {
        std::size_t i = 0;
        while (i < text.size()) {
            const char16_t c = text[i];
            if (c == 0x1b) {
                i = escape(b, text, i);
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
                ++beeps_;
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

    std::size_t escape(Buffer& b, std::u16string_view text, std::size_t i) {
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
        csi(b, parameters, static_cast<char>(text[j]));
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

    void csi(Buffer& b, const std::string& parameters, char final) {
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
            case 'C': b.cursor.column = std::min(b.cursor.column + first, lastColumn); return;
            case 'D': b.cursor.column = std::max(b.cursor.column - first, 0); return;
            case 'B': b.cursor.row = std::min(b.cursor.row + first, bottom); return;
            case 'K':
                for (int c = b.cursor.column; c <= lastColumn; ++c) b.at(c, b.cursor.row) = {u' ', b.vtAttributes};
                return;
            case 'J':
                if (parameters == "2") {
                    eraseAll(b);
                    return;
                }
                if (b.cursor.row == top && b.cursor.column == 0) ++wholeErases_;
                for (int r = b.cursor.row; r <= bottom; ++r)
                    for (int c = r == b.cursor.row ? b.cursor.column : 0; c <= lastColumn; ++c)
                        b.at(c, r) = {u' ', b.vtAttributes};
                return;
            case 'm': sgr(b, n); return;
            case 'q':
                if (parameters.ends_with(' ')) return;  // DECSCUSR: the cursor's shape
                break;
            default: break;
        }
        unknown_ += "CSI " + parameters + final + "; ";
    }

    void privateMode(Buffer& b, int mode, char final) {
        switch (mode) {
            case 25:
                if (final == 'h' || final == 'l') b.cursorInfo.visible = final == 'h';
                return;
            case 7:
                if (final == 'h' || final == 'l') b.autowrap = final == 'h';
                return;
            case 2026:  // synchronized output: drawn as it comes
            case 1036:  // meta sends escape: no such key setting in a console
                return;
            default: unknown_ += "CSI ? " + std::to_string(mode) + final + "; ";
        }
    }

    // The window moves to just below the last row written, scrolling the
    // buffer where there is no room; it is blank, the cursor where it stood in it.
    void eraseAll(Buffer& b) {
        ++wholeErases_;
        ++eraseAlls_;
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
        for (int r = b.window.top; r <= b.window.bottom; ++r)
            for (int c = 0; c < b.columns; ++c) b.at(c, r) = {u' ', b.vtAttributes};
        b.cursor.row = b.window.top + cursorInWindow;
    }

    // The PC's colour number of an ANSI one: SGR numbers red first.
    static std::uint16_t fromAnsi(int ansi) {
        constexpr std::uint16_t pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        return pc[ansi & 7];
    }

    std::optional<std::uint16_t> colourOf(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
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

public:
    int directColours() const { return directColours_; }
    int basicColours() const { return basicColours_; }

private:
    Setup setup_;
    std::map<WindowsHandle, Buffer> buffers_;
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
    int beeps_ = 0;
    int directColours_ = 0;
    int basicColours_ = 0;
    bool givenBack_ = false;
    std::string unknown_;
};

}  // namespace zuba::testing
