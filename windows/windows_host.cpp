#include "windows/windows_host.hpp"

#include <algorithm>

#include "console/cp437.hpp"
#include "console/palette.hpp"
#include "console/screen.hpp"
#include "console/text_mode.hpp"

namespace zuba {

namespace {

// The VT output as the console takes it, in UTF-16. The game sends only
// ASCII and code page 437's glyphs, all in the basic plane; a broken byte
// would show as the replacement character.
void appendUtf16(std::string_view utf8, std::u16string& out) {
    for (std::size_t i = 0; i < utf8.size();) {
        const std::optional<cp437::DecodedUtf8> decoded = cp437::decodeUtf8(utf8.data() + i, utf8.size() - i);
        const char32_t c = decoded ? decoded->character : U'\uFFFD';
        if (c > 0xFFFF) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += decoded ? decoded->length : 1;
    }
}

constexpr std::uint32_t colourRef(palette::Rgb rgb) {
    return std::uint32_t{rgb.r} | std::uint32_t{rgb.g} << 8 | std::uint32_t{rgb.b} << 16;
}

constexpr std::array<std::uint32_t, 16> pcColourTable = [] {
    std::array<std::uint32_t, 16> table{};
    for (std::size_t c = 0; c < table.size(); ++c) table[c] = colourRef(palette::vga[c]);
    return table;
}();

// A screen's cells, row after row, and where one of its rows begins.
using ScreenCells = std::array<WindowsCell, std::size_t{screenColumns} * screenRows>;
constexpr std::size_t rowStart(int row) { return static_cast<std::size_t>(row) * screenColumns; }

bool isBlankRow(std::span<const WindowsCell> row) {
    return std::all_of(row.begin(), row.end(), [](const WindowsCell& c) { return c.character == u' '; });
}

}  // namespace

// The keys are the console's where its input is one, the screen where its
// output is; only those are taken, and restored at the end.
WindowsHost::WindowsHost(WindowsApi& api)
    : api_(api), input_(api.standardInput()), output_(api.standardOutput()), screen_(output_) {
    inputMode_ = api_.mode(input_);
    outputMode_ = api_.mode(output_);
    keysFromKeyboard_ = inputMode_.has_value();
    ownsWindow_ = api_.programsInConsole() == 1;
    api_.handleEvents(keysFromKeyboard_, *this);
    taken_ = true;
    if (keysFromKeyboard_) takeInput();
    if (screenIsWindow()) takeScreen();
}

WindowsHost::~WindowsHost() { restore(); }

// No processed input, so that Ctrl-C comes as a key; no line input or echo;
// no mouse and no VT input, so that every key comes as its record; window
// input, so that a new size wakes the wait; and the extended flags without
// quick edit, so that a click starts no selection, which would hold the
// game's drawing.
void WindowsHost::takeInput() { api_.setMode(input_, modeFlag::windowInput | modeFlag::extendedFlags); }

// Where the console interprets VT and has the alternate screen, the game
// draws there by VT; elsewhere by cells, on a screen buffer of its own.
void WindowsHost::takeScreen() {
    info_ = api_.screenInfo(output_);
    cursor_ = api_.cursorInfo(output_);
    title_ = api_.title();
    if (title_) api_.setTitle(u"ZUBA");
    if (!drawOnAlternateScreen()) drawOnOwnScreen();
    noticeWindow();
}

// The alternate screen is the window's size, has no scrollback and is never
// reflowed: drawn there, the game moves nothing of the player's console.
// Leaving it puts the cursor back where it stood, and the last picture is
// printed from there: on a row of its own.
bool WindowsHost::drawOnAlternateScreen() {
    inTerminal_ = api_.inTerminalSession();
    const WindowsVersion version = api_.windowsVersion();
    if (!hasAlternateScreen(version) || !interpretsVt(version)) return false;
    drawing_ = Drawing::Vt;
    wide_.reserve(std::size_t{16} * 1024);
    takeVtFeatures(version);
    // Before 24-bit colour, SGR's sixteen colours show the console's
    // table: the PC's colours, where the table can be restored.
    if (vtFeatures_.colours == TerminalFeatures::Colours::Basic && info_) setPcColours(output_, *info_);
    if (info_ && info_->cursor.column > 0) api_.write(output_, u"\r\n");
    return true;
}

// Windows Terminal has it from its version 1.14, which every Windows
// Terminal that takes its update has.
bool WindowsHost::hasAlternateScreen(const WindowsVersion& version) const {
    if (inTerminal_) return true;
    if (version.build == firstBuildWithCursorShapes)
        return version.revision && *version.revision >= firstRevisionOf17763WithAlternateScreen;
    return version.build >= firstBuildWithAlternateScreen;
}

// SetConsoleMode's answer tells whether the console interprets VT, except
// under wine, whose console takes the mode and draws the sequences as
// text. A probe is no answer on Windows: on builds 17134 and 17763 its
// write can land on the console's own screen (microsoft/terminal #172).
bool WindowsHost::interpretsVt(const WindowsVersion& version) {
    if (version.wine && !probeShowsVt()) return false;
    const std::uint32_t vtMode =
        modeFlag::processedOutput | modeFlag::virtualTerminalProcessing | modeFlag::disableNewlineAutoReturn;
    return api_.setMode(output_, vtMode);
}

// Whether the console interprets VT sequences, found out on a screen of its
// own that nobody sees, without a query: a cursor moved by CUF stands where
// it moved, a cursor after the sequence's printed characters does not.
bool WindowsHost::probeShowsVt() {
    const std::optional<WindowsHandle> scratch = api_.createScreen();
    if (!scratch) return false;
    bool interprets = false;
    if (api_.setMode(*scratch, modeFlag::processedOutput | modeFlag::virtualTerminalProcessing) &&
        api_.write(*scratch, u"\x1b[3C")) {
        const std::optional<ScreenBufferInfo> info = api_.screenInfo(*scratch);
        interprets = info && info->cursor.column == 3;
    }
    api_.closeScreen(*scratch);
    return interprets;
}

// The console is asked nothing; the game blinks its text at the PC's rate
// itself, as a console blinks at a pace of its own or not at all; its
// window's size is the player's. The cursor takes the underline and block
// shapes of DECSCUSR from build 17763, before it is drawn in its cell; and
// where DECSCUSR 0 is no "user's default", the console's own cursor comes
// back at the end by its size (restoreCursor), and so the cursor is drawn in
// its cell where its size could not be read.
void WindowsHost::takeVtFeatures(const WindowsVersion& version) {
    using Cursor = TerminalFeatures::Cursor;
    Cursor cursor = Cursor::InCell;
    if (inTerminal_ || version.build >= firstBuildWithDefaultCursorShape)
        cursor = Cursor::Decscusr;
    else if (version.build >= firstBuildWithCursorShapes && cursor_)
        cursor = Cursor::DecscusrUnrestored;
    const bool direct = inTerminal_ || version.build >= firstBuildWithDirectColour;
    vtFeatures_ = {
        .colours = direct ? TerminalFeatures::Colours::TrueColour : TerminalFeatures::Colours::Basic,
        .cursor = cursor,
        .blink = TerminalFeatures::Blink::Emulated,
        .window = TerminalFeatures::Window::LeftAlone,
        .buffer = TerminalFeatures::Buffer::Alternate,
    };
}

// A screen of the game's own, 80 by 25 where the console allows, in the
// PC's colours, where the console's screen could be read to restore it:
// the colour table is the whole console's on Windows, and wine fits the
// console's screen to the window. The console's own cursor is hidden
// first, at its size, which keeps a shape that the shell gave it by VT
// (#15746): wine's console keeps drawing it after the switch.
void WindowsHost::drawOnOwnScreen() {
    const CursorInfo hidden{cursor_ ? cursor_->size : underlineCursorSize, false};
    if (cursor_) api_.setCursorInfo(output_, hidden);
    const std::optional<WindowsHandle> own = api_.createScreen();
    if (own) {
        if (info_) {
            ScreenBufferInfo info = *info_;
            info.size = {screenColumns, screenRows};
            info.window = {0, 0, screenColumns - 1, screenRows - 1};
            info.attributes = startColour;
            setPcColours(*own, info);
        }
        api_.setMode(*own, modeFlag::processedOutput);
        if (api_.setActiveScreen(*own)) {
            screen_ = *own;
            own_ = *own;
        } else {
            api_.closeScreen(*own);
        }
    }
    if (own_ == WindowsHandle::None && info_) setPcColours(output_, *info_);
    api_.setCursorInfo(screen_, hidden);
}

void WindowsHost::setPcColours(WindowsHandle screen, ScreenBufferInfo info) {
    info.colourTable = pcColourTable;
    api_.setScreenInfo(screen, info);
    screenInfoChanged_ = true;
}

// The window's size and place. By VT the picture is drawn relative to the
// window, wherever it stands: only a new size is a new picture, and a
// window scrolled back and forth by the player, or moved by the console's
// own erasing, needs nothing drawn. Cells are written at their place in the
// buffer, so a move of the window is a new picture for them too.
void WindowsHost::noticeWindow() {
    if (!screenIsWindow()) return;
    const std::optional<ScreenBufferInfo> info = api_.screenInfo(screen_);
    if (!info) return;
    const TerminalSize size{info->window.rows(), info->window.columns()};
    const BufferPlace origin{info->window.left, info->window.top};
    if (size != size_ || (drawing_ == Drawing::Cells && origin != origin_)) ++generation_;
    size_ = size;
    origin_ = origin;
}

TerminalSize WindowsHost::size() {
    noticeWindow();
    return size_;
}

std::uint32_t WindowsHost::generation() {
    noticeWindow();
    return generation_;
}

// Records other than keys (focus, menus, a new size) are read and dropped,
// so that the console's input is never left signalled for nothing.
WindowsHost::ReadResult WindowsHost::read(std::span<KeyRecord> records, std::optional<Micros> deadline) {
    std::array<InputRecord, 128> raw;
    for (;;) {
        if (api_.stopRequested()) return {Wake::Stop, 0};
        if (const std::size_t keys = takeControlKeys(records)) return {Wake::Ready, keys};
        switch (api_.awaitInput(input_, deadline)) {
            case WindowsApi::Woken::Event: continue;
            case WindowsApi::Woken::Deadline: return {Wake::Ready, 0};
            case WindowsApi::Woken::Failed: return {Wake::Stop, 0};
            case WindowsApi::Woken::Input: break;
        }
        const std::optional<std::size_t> count =
            api_.readInput(input_, std::span(raw).first(std::min(records.size(), raw.size())));
        if (!count) return {Wake::Stop, 0};
        std::size_t keys = 0;
        bool resized = false;
        for (const InputRecord& input : std::span(raw).first(*count)) {
            if (input.kind == InputRecord::Kind::Key) records[keys++] = input.key;
            if (input.kind == InputRecord::Kind::Resize) resized = true;
        }
        if (keys > 0 || resized) return {Wake::Ready, keys};
    }
}

// Ctrl-C and Ctrl-Break that came as events are keys like the ones that come as records.
std::size_t WindowsHost::takeControlKeys(std::span<KeyRecord> records) {
    const WindowsApi::ControlKeys taken = api_.takeControlKeys();
    interrupts_ += taken.interrupts;
    breaks_ += taken.breaks;
    std::size_t count = 0;
    for (; count < records.size() && interrupts_ > 0; --interrupts_)
        records[count++] = KeyRecord{true, 1, 'C', 0x2e, 3, controlKey::leftCtrl};
    for (; count < records.size() && breaks_ > 0; --breaks_)
        records[count++] = KeyRecord{true, 1, virtualKey::cancel, 0x46, 0, controlKey::leftCtrl | controlKey::enhanced};
    return count;
}

bool WindowsHost::write(std::string_view bytes) {
    wide_.clear();
    appendUtf16(bytes, wide_);
    return api_.write(screen_, wide_);
}

bool WindowsHost::writeCells(int row, int column, std::span<const WindowsCell> cells) {
    const int left = origin_.column + column - 1;
    const int top = origin_.row + row - 1;
    return api_.writeCells(screen_, cells, {left, top, left + static_cast<int>(cells.size()) - 1, top});
}

void WindowsHost::setCursor(WindowsCursor cursor) {
    api_.setCursorInfo(screen_, {cursor.size, cursor.visible});
    api_.setCursorPlace(screen_, {origin_.column + cursor.column - 1, origin_.row + cursor.row - 1});
}

void WindowsHost::prepareEmergencyRestore(std::string_view bytes) {
    const int spare = 1 - emergencyActive_.load(std::memory_order_relaxed);
    wide_.clear();
    appendUtf16(bytes, wide_);
    const std::size_t length = std::min(wide_.size(), emergencyCapacity);
    std::copy_n(wide_.begin(), length, emergency_[spare].begin());
    emergencyLength_[spare] = length;
    emergencyActive_.store(spare, std::memory_order_release);
}

// Restores the console, once, whoever asks first: the run's end, or a
// crash. A crash has its VT modes undone by the bytes kept for it; an
// ordinary end has undone them already, and leaves the game's last picture
// in the console's own screen.
void WindowsHost::restoreConsole(End end) {
    if (!taken_.exchange(false)) return;
    if (screenIsWindow()) {
        if (end == End::Crash && own_ == WindowsHandle::None) {
            const int which = emergencyActive_.load(std::memory_order_acquire);
            api_.write(output_, {emergency_[which].data(), emergencyLength_[which]});
        }
        if (own_ != WindowsHandle::None) api_.setActiveScreen(output_);
        if (screenInfoChanged_) restoreScreenInfo();
        restoreCursor();
        api_.setMode(output_, *outputMode_);
        if (own_ != WindowsHandle::None && end == End::Ordinary) copyLastPicture();
        if (title_) api_.setTitle(*title_);
    }
    if (inputMode_) api_.setMode(input_, *inputMode_);
    api_.restorationDone();
}

// The console's screen as it was: its colour table, which the game set,
// and, where the game drew on a buffer of its own whose size may have
// reached the console's own, its size and window too. The cursor stays
// where it stands now, below the last picture, and so does the window of
// a console that the game drew on by VT.
void WindowsHost::restoreScreenInfo() {
    if (!info_) return;
    const std::optional<ScreenBufferInfo> now = api_.screenInfo(output_);
    if (drawing_ == Drawing::Vt) {
        if (!now) return;
        ScreenBufferInfo restored = *now;
        restored.colourTable = info_->colourTable;
        api_.setScreenInfo(output_, restored);
        return;
    }
    ScreenBufferInfo before = *info_;
    if (now) before.cursor = now->cursor;
    api_.setScreenInfo(output_, before);
}

// A console keeps a VT shape through SetConsoleCursorInfo at the size it
// has, and forgets it at another size (microsoft/terminal #15746): where
// the game shaped the cursor by DECSCUSR and no DECSCUSR can restore it,
// another size goes first.
void WindowsHost::restoreCursor() {
    if (!cursor_) return;
    if (drawing_ == Drawing::Vt && vtFeatures_.cursor == TerminalFeatures::Cursor::DecscusrUnrestored)
        api_.setCursorInfo(output_, {cursor_->size % 100 + 1, cursor_->visible});
    api_.setCursorInfo(output_, *cursor_);
}

// The game's last picture, read back from its own screen, goes into the
// console's screen below what is there, as if printed, so that it stays
// when the console shows its own screen again; the cursor stands where the
// game's stood, below it. A console that shows it there already (wine's
// draws a program's screens into its own) keeps it as it is: once.
void WindowsHost::copyLastPicture() {
    ScreenCells picture;
    const std::optional<ScreenBufferInfo> own = api_.screenInfo(own_);
    if (!own || !api_.readCells(own_, {0, 0, screenColumns - 1, screenRows - 1}, picture)) return;
    int rows = screenRows;
    while (rows > 0 && isBlankRow(std::span(picture).subspan(rowStart(rows - 1), screenColumns))) --rows;
    rows = std::max(rows, std::min(own->cursor.row, screenRows - 1));
    std::optional<ScreenBufferInfo> theirs = api_.screenInfo(output_);
    if (rows == 0 || !theirs) return;
    if (showsAlready(theirs->window, std::span(picture).first(rowStart(rows)))) {
        api_.setCursorPlace(output_, {own->cursor.column, theirs->window.top + own->cursor.row});
        return;
    }
    // New lines make room below the console's own text, scrolling it where it must.
    if (theirs->cursor.column > 0) api_.write(output_, u"\r\n");
    for (int r = 0; r < rows; ++r) api_.write(output_, u"\r\n");
    theirs = api_.screenInfo(output_);
    if (!theirs) return;
    const int top = theirs->cursor.row - rows;
    if (top < 0) return;
    const int columns = std::min(screenColumns, theirs->size.column);
    for (int r = 0; r < rows; ++r)
        api_.writeCells(output_, std::span(picture).subspan(rowStart(r), columns), {0, top + r, columns - 1, top + r});
    api_.setCursorPlace(output_, {own->cursor.column, std::min(top + own->cursor.row, theirs->cursor.row)});
}

// Whether the console's window shows the picture's rows, character for
// character, at its top.
bool WindowsHost::showsAlready(BufferArea window, std::span<const WindowsCell> rows) {
    ScreenCells shown;
    const int count = static_cast<int>(rows.size()) / screenColumns;
    if (window.columns() < screenColumns || window.rows() < count) return false;
    const auto area = std::span(shown).first(rows.size());
    if (!api_.readCells(output_, {window.left, window.top, window.left + screenColumns - 1, window.top + count - 1},
                        area))
        return false;
    return std::equal(rows.begin(), rows.end(), area.begin(),
                      [](const WindowsCell& a, const WindowsCell& b) { return a.character == b.character; });
}

}  // namespace zuba
