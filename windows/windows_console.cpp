#include "windows/windows_console.hpp"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

#include "console/palette.hpp"

namespace zuba {

namespace {

// What the control handler, the crash handlers and the program share, and
// all of it: the requests that the handler makes of the run, the event that
// wakes the run's waits, and what gives the console back. Windows calls the
// control handler on a thread of its own, and a crash may come on any.
struct Shared {
    HANDLE wake = nullptr;      // auto-reset: a request was made of the run
    HANDLE restored = nullptr;  // manual-reset: the console has been given back
    std::atomic<bool> stop{false};
    std::atomic<int> interrupts{0};  // Ctrl-C as an event, not yet read as the key
    std::atomic<int> breaks{0};      // Ctrl-Break likewise
    std::atomic<bool> keysFromConsole{false};

    // The console as it was before the run, given back once.
    std::atomic<bool> taken{false};
    HANDLE input = nullptr;
    HANDLE output = nullptr;     // the console's own screen
    HANDLE ownScreen = nullptr;  // the game's screen, where it draws cells
    bool inputModeSaved = false;
    DWORD inputMode = 0;
    bool screenSaved = false;
    bool screenInfoChanged = false;  // the game set a screen's size or colours, which may reach the console's own
    DWORD outputMode = 0;
    CONSOLE_SCREEN_BUFFER_INFOEX info{};
    CONSOLE_CURSOR_INFO cursor{};
    wchar_t title[1024] = {};

    // What undoes the VT modes, in two halves so that a crash never finds
    // one half written: the run fills the one not in use, then switches.
    static constexpr std::size_t emergencyCapacity = 192;
    wchar_t emergency[2][emergencyCapacity] = {};
    DWORD emergencyLength[2] = {0, 0};
    std::atomic<int> emergencyActive{0};
};
Shared shared;

// GetConsoleScreenBufferInfoEx gives the window's right and bottom edges as
// the last cell inside; Windows' SetConsoleScreenBufferInfoEx takes them as
// the first outside, so the window shrinks by a row and a column unless they
// are widened first. wine takes them as it gives them, and refuses a window
// so widened that it passes the buffer's edge.
void setScreenInfo(HANDLE screen, const CONSOLE_SCREEN_BUFFER_INFOEX& info) {
    CONSOLE_SCREEN_BUFFER_INFOEX widened = info;
    ++widened.srWindow.Right;
    ++widened.srWindow.Bottom;
    if (SetConsoleScreenBufferInfoEx(screen, &widened)) return;
    CONSOLE_SCREEN_BUFFER_INFOEX asGiven = info;
    SetConsoleScreenBufferInfoEx(screen, &asGiven);
}

COLORREF colourRef(palette::Rgb rgb) { return RGB(rgb.r, rgb.g, rgb.b); }

void writeWide(HANDLE screen, const wchar_t* text, DWORD length) {
    while (length > 0) {
        DWORD written = 0;
        if (!WriteConsoleW(screen, text, length, &written, nullptr) || written == 0) return;
        text += written;
        length -= written;
    }
}

bool isBlankRow(const CHAR_INFO* row) {
    return std::all_of(row, row + 80, [](const CHAR_INFO& c) { return c.Char.UnicodeChar == L' '; });
}

// The game's last picture, read back from its own screen, goes into the
// console's screen below what is there, as if printed, so that it stays
// when the console shows its own screen again; the cursor stands where the
// game's stood, below it.
void copyLastPicture(HANDLE from, HANDLE to) {
    CHAR_INFO picture[25][80];
    SMALL_RECT area{0, 0, 79, 24};
    CONSOLE_SCREEN_BUFFER_INFO own{};
    if (!GetConsoleScreenBufferInfo(from, &own) || !ReadConsoleOutputW(from, &picture[0][0], {80, 25}, {0, 0}, &area))
        return;
    SHORT rows = 25;
    while (rows > 0 && isBlankRow(picture[rows - 1])) --rows;
    rows = std::max<SHORT>(rows, static_cast<SHORT>(std::min<SHORT>(own.dwCursorPosition.Y, 24)));
    CONSOLE_SCREEN_BUFFER_INFO theirs{};
    if (rows == 0 || !GetConsoleScreenBufferInfo(to, &theirs)) return;
    // New lines make room below the console's own text, scrolling it where it must.
    if (theirs.dwCursorPosition.X > 0) writeWide(to, L"\r\n", 2);
    for (SHORT r = 0; r < rows; ++r) writeWide(to, L"\r\n", 2);
    if (!GetConsoleScreenBufferInfo(to, &theirs)) return;
    const SHORT top = static_cast<SHORT>(theirs.dwCursorPosition.Y - rows);
    if (top < 0) return;
    SMALL_RECT into{0, top, static_cast<SHORT>(std::min<SHORT>(79, theirs.dwSize.X - 1)),
                    static_cast<SHORT>(top + rows - 1)};
    WriteConsoleOutputW(to, &picture[0][0], {80, 25}, {0, 0}, &into);
    const SHORT cursorRow =
        std::min<SHORT>(static_cast<SHORT>(top + own.dwCursorPosition.Y), theirs.dwCursorPosition.Y);
    SetConsoleCursorPosition(to, {own.dwCursorPosition.X, cursorRow});
}

// The console's screen as it was: its size, window and colour table, which
// the game's own screen may have changed (the colour table is the whole
// console's on Windows, and wine fits the console's screen to the window);
// its cursor stays where it stands now.
void giveScreenInfoBack() {
    CONSOLE_SCREEN_BUFFER_INFO now{};
    CONSOLE_SCREEN_BUFFER_INFOEX before = shared.info;
    if (GetConsoleScreenBufferInfo(shared.output, &now)) before.dwCursorPosition = now.dwCursorPosition;
    setScreenInfo(shared.output, before);
}

// Gives the console back, once, whoever asks first: the run's end, the
// control handler's wait, or a crash. A crash has its VT modes undone by
// the bytes kept for it; an ordinary end has undone them already.
void giveConsoleBack(bool crashed) {
    if (shared.taken.exchange(false) == false) return;
    if (shared.screenSaved) {
        if (crashed && shared.ownScreen == nullptr) {
            const int which = shared.emergencyActive.load(std::memory_order_acquire);
            writeWide(shared.output, shared.emergency[which], shared.emergencyLength[which]);
        }
        if (shared.ownScreen != nullptr) SetConsoleActiveScreenBuffer(shared.output);
        if (shared.screenInfoChanged) giveScreenInfoBack();
        SetConsoleCursorInfo(shared.output, &shared.cursor);
        SetConsoleMode(shared.output, shared.outputMode);
        if (shared.ownScreen != nullptr && !crashed) copyLastPicture(shared.ownScreen, shared.output);
        SetConsoleTitleW(shared.title);
    }
    if (shared.inputModeSaved) SetConsoleMode(shared.input, shared.inputMode);
    SetEvent(shared.restored);
}

BOOL WINAPI onControl(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            if (shared.keysFromConsole.load())
                ++(event == CTRL_C_EVENT ? shared.interrupts : shared.breaks);
            else
                shared.stop = true;
            SetEvent(shared.wake);
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            // Windows ends the program as soon as this returns: first the run
            // ends and gives the console back. Windows itself gives up after
            // a few seconds.
            shared.stop = true;
            SetEvent(shared.wake);
            WaitForSingleObject(shared.restored, 10'000);
            return TRUE;
        default: return FALSE;
    }
}

LONG WINAPI onCrash(EXCEPTION_POINTERS* /*exception*/) {
    giveConsoleBack(true);
    return EXCEPTION_CONTINUE_SEARCH;
}

void onTerminate() {
    giveConsoleBack(true);
    std::abort();
}

extern "C" void onAbort(int signal) {
    giveConsoleBack(true);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void installHandlers() {
    if (shared.wake != nullptr) return;
    shared.wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    shared.restored = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(onControl, TRUE);
    SetUnhandledExceptionFilter(onCrash);
    std::set_terminate(onTerminate);
    std::signal(SIGABRT, onAbort);
}

Micros monotonicNow() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

DWORD millisUntil(std::optional<Micros> deadline) {
    if (!deadline) return INFINITE;
    const Micros left = *deadline - monotonicNow();
    return left <= 0 ? 0 : static_cast<DWORD>(std::min<Micros>((left + 999) / 1000, INFINITE - 1));
}

// Sleeps on the wake event alone, so that a stop ends the sleep at once.
Wake sleepUntilWoken(Micros deadline) {
    for (;;) {
        if (shared.stop) return Wake::Stop;
        const DWORD wait = millisUntil(deadline);
        if (wait == 0) return Wake::Ready;
        WaitForSingleObject(shared.wake, wait);
    }
}

// Whether the console interprets VT sequences, found out on a screen of its
// own that nobody sees, without a query: a cursor moved by CUF stands where
// it moved, a cursor after the sequence's printed characters does not.
bool interpretsVt() {
    HANDLE scratch = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                               nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (scratch == INVALID_HANDLE_VALUE) return false;
    bool interprets = false;
    if (SetConsoleMode(scratch, ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
        writeWide(scratch, L"\x1b[3C", 4);
        CONSOLE_SCREEN_BUFFER_INFO info{};
        interprets = GetConsoleScreenBufferInfo(scratch, &info) && info.dwCursorPosition.X == 3;
    }
    CloseHandle(scratch);
    return interprets;
}

KeyRecord keyRecordOf(const KEY_EVENT_RECORD& key) {
    return KeyRecord{key.bKeyDown != FALSE, key.wRepeatCount,      key.wVirtualKeyCode,
                     key.wVirtualScanCode,  key.uChar.UnicodeChar, key.dwControlKeyState};
}

// Ctrl-C and Ctrl-Break that came as events are keys like the ones that come as records.
std::size_t takeControlEvents(std::span<KeyRecord> records) {
    std::size_t count = 0;
    for (; count < records.size() && shared.interrupts > 0; --shared.interrupts)
        records[count++] = KeyRecord{true, 1, 'C', 0x2e, 3, LEFT_CTRL_PRESSED};
    for (; count < records.size() && shared.breaks > 0; --shared.breaks)
        records[count++] = KeyRecord{true, 1, VK_CANCEL, 0x46, 0, LEFT_CTRL_PRESSED | ENHANCED_KEY};
    return count;
}

}  // namespace

WindowsConsole::WindowsConsole() {
    installHandlers();
    input_ = GetStdHandle(STD_INPUT_HANDLE);
    screen_ = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    keysFromConsole_ = GetConsoleMode(input_, &mode) != FALSE;
    screenIsConsole_ = GetConsoleMode(screen_, &mode) != FALSE;
    DWORD processes[2];
    ownsWindow_ = GetConsoleProcessList(processes, 2) == 1;
    shared.keysFromConsole = keysFromConsole_;
    shared.input = input_;
    shared.taken = keysFromConsole_ || screenIsConsole_;
    if (keysFromConsole_) takeInput();
    if (screenIsConsole_) takeScreen();
}

WindowsConsole::~WindowsConsole() { restore(); }

// No processed input, so that Ctrl-C comes as a key; no line input or echo;
// no mouse and no VT input, so that every key comes as its record; window
// input, so that a new size wakes the wait.
void WindowsConsole::takeInput() {
    GetConsoleMode(input_, &shared.inputMode);
    shared.inputModeSaved = true;
    SetConsoleMode(input_, ENABLE_WINDOW_INPUT);
}

void WindowsConsole::takeScreen() {
    shared.output = screen_;
    shared.info.cbSize = sizeof shared.info;
    GetConsoleMode(screen_, &shared.outputMode);
    GetConsoleScreenBufferInfoEx(screen_, &shared.info);
    GetConsoleCursorInfo(screen_, &shared.cursor);
    GetConsoleTitleW(shared.title, static_cast<DWORD>(std::size(shared.title)));
    shared.screenSaved = true;
    SetConsoleTitleW(L"ZUBA");

    const DWORD vtMode = ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING | DISABLE_NEWLINE_AUTO_RETURN;
    if (interpretsVt() && SetConsoleMode(screen_, vtMode)) {
        drawing_ = Drawing::Vt;
        wide_.reserve(std::size_t{16} * 1024);
        noticeWindow();
        return;
    }
    // A screen of the game's own, 80 by 25 where the console allows, in the PC's colours. The
    // console's own cursor is hidden first: wine's console keeps drawing it after the switch.
    const CONSOLE_CURSOR_INFO hidden{underlineCursorSize, FALSE};
    SetConsoleCursorInfo(screen_, &hidden);
    HANDLE own = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (own != INVALID_HANDLE_VALUE) {
        CONSOLE_SCREEN_BUFFER_INFOEX info = shared.info;
        info.dwSize = {screenColumns, screenRows};
        info.srWindow = {0, 0, screenColumns - 1, screenRows - 1};
        info.wAttributes = startColour;
        for (std::size_t c = 0; c < palette::vga.size(); ++c) info.ColorTable[c] = colourRef(palette::vga[c]);
        setScreenInfo(own, info);
        shared.screenInfoChanged = true;
        SetConsoleMode(own, ENABLE_PROCESSED_OUTPUT);
        if (SetConsoleActiveScreenBuffer(own)) {
            screen_ = own;
            shared.ownScreen = own;
        } else {
            CloseHandle(own);
        }
    }
    // The colour table is the console's, not a screen's, on some consoles:
    // the console's own screen takes the PC's colours too.
    if (shared.ownScreen == nullptr) {
        CONSOLE_SCREEN_BUFFER_INFOEX info = shared.info;
        for (std::size_t c = 0; c < palette::vga.size(); ++c) info.ColorTable[c] = colourRef(palette::vga[c]);
        setScreenInfo(screen_, info);
        shared.screenInfoChanged = true;
    }
    SetConsoleCursorInfo(screen_, &hidden);
    noticeWindow();
}

// The window's size and place, and a new generation when they have changed.
void WindowsConsole::noticeWindow() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!screenIsConsole_ || !GetConsoleScreenBufferInfo(screen_, &info)) return;
    const TerminalSize size{info.srWindow.Bottom - info.srWindow.Top + 1, info.srWindow.Right - info.srWindow.Left + 1};
    if (size.rows != size_.rows || size.columns != size_.columns || info.srWindow.Top != originRow_ ||
        info.srWindow.Left != originColumn_)
        ++generation_;
    size_ = size;
    originRow_ = info.srWindow.Top;
    originColumn_ = info.srWindow.Left;
}

TerminalSize WindowsConsole::size() {
    noticeWindow();
    return size_;
}

std::uint32_t WindowsConsole::generation() {
    noticeWindow();
    return generation_;
}

// Records other than keys (focus, menus, a new size) are read and dropped,
// so that the console's input is never left signalled for nothing.
WindowsConsole::ReadResult WindowsConsole::read(std::span<KeyRecord> records, std::optional<Micros> deadline) {
    INPUT_RECORD raw[128];
    for (;;) {
        if (shared.stop) return {Wake::Stop, 0};
        if (const std::size_t events = takeControlEvents(records)) return {Wake::Ready, events};
        HANDLE handles[2] = {shared.wake, input_};
        const DWORD woken = WaitForMultipleObjects(2, handles, FALSE, millisUntil(deadline));
        if (woken == WAIT_OBJECT_0) continue;
        if (woken == WAIT_TIMEOUT) return {Wake::Ready, 0};
        if (woken != WAIT_OBJECT_0 + 1) return {Wake::Stop, 0};
        DWORD count = 0;
        const auto wanted = static_cast<DWORD>(std::min(records.size(), std::size(raw)));
        if (!ReadConsoleInputW(input_, raw, wanted, &count)) return {Wake::Stop, 0};
        std::size_t keys = 0;
        bool resized = false;
        for (DWORD i = 0; i < count; ++i) {
            if (raw[i].EventType == KEY_EVENT) records[keys++] = keyRecordOf(raw[i].Event.KeyEvent);
            if (raw[i].EventType == WINDOW_BUFFER_SIZE_EVENT) resized = true;
        }
        if (keys > 0) return {Wake::Ready, keys};
        if (resized) return {Wake::Ready, 0};
    }
}

std::size_t WindowsConsole::waitingRecords() {
    DWORD count = 0;
    return GetNumberOfConsoleInputEvents(input_, &count) ? count : 0;
}

Micros WindowsConsole::now() { return monotonicNow(); }

Wake WindowsConsole::sleepUntil(Micros deadline) { return sleepUntilWoken(deadline); }

bool WindowsConsole::writeVt(std::string_view bytes) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    wide_.resize(static_cast<std::size_t>(length));
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), wide_.data(), length);
    const wchar_t* text = wide_.data();
    auto left = static_cast<DWORD>(length);
    while (left > 0) {
        DWORD written = 0;
        if (!WriteConsoleW(screen_, text, left, &written, nullptr) || written == 0) return false;
        text += written;
        left -= written;
    }
    return true;
}

bool WindowsConsole::writeCells(int row, int column, std::span<const ConsoleCell> cells) {
    CHAR_INFO line[screenColumns];
    for (std::size_t i = 0; i < cells.size(); ++i) {
        line[i].Char.UnicodeChar = static_cast<wchar_t>(cells[i].character);
        line[i].Attributes = cells[i].attributes;
    }
    const auto left = static_cast<SHORT>(originColumn_ + column - 1);
    const auto top = static_cast<SHORT>(originRow_ + row - 1);
    SMALL_RECT area{left, top, static_cast<SHORT>(left + cells.size() - 1), top};
    return WriteConsoleOutputW(screen_, line, {static_cast<SHORT>(cells.size()), 1}, {0, 0}, &area) != FALSE;
}

void WindowsConsole::setCursor(ConsoleCursor cursor) {
    const CONSOLE_CURSOR_INFO info{static_cast<DWORD>(cursor.size), cursor.visible ? TRUE : FALSE};
    SetConsoleCursorInfo(screen_, &info);
    SetConsoleCursorPosition(screen_, {static_cast<SHORT>(originColumn_ + cursor.column - 1),
                                       static_cast<SHORT>(originRow_ + cursor.row - 1)});
}

void WindowsConsole::beep() { writeWide(screen_, L"\a", 1); }

void WindowsConsole::prepareEmergencyRestore(std::string_view bytes) {
    const int spare = 1 - shared.emergencyActive.load(std::memory_order_relaxed);
    const int length = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()),
                                           shared.emergency[spare], Shared::emergencyCapacity);
    shared.emergencyLength[spare] = static_cast<DWORD>(std::max(length, 0));
    shared.emergencyActive.store(spare, std::memory_order_release);
}

void WindowsConsole::restore() { giveConsoleBack(false); }

// The bytes of a pipe or a file, read ahead by a thread of their own up to a
// bound, and waited for together with the wake event.
struct WindowsStreams::Pipe {
    static constexpr std::size_t capacity = 64 * 1024;
    HANDLE input = nullptr;
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // manual-reset: bytes wait, or the end came
    std::mutex lock;
    std::condition_variable room;
    std::string bytes;  // read and not yet taken
    bool ended = false;

    void readAhead() {
        char chunk[4096];
        for (;;) {
            {
                std::unique_lock<std::mutex> held(lock);
                room.wait(held, [&] { return bytes.size() < capacity; });
            }
            DWORD got = 0;
            const bool read = ReadFile(input, chunk, sizeof chunk, &got, nullptr) != FALSE;
            const std::lock_guard<std::mutex> held(lock);
            if (!read || got == 0) {
                ended = true;
                SetEvent(ready);
                return;
            }
            bytes.append(chunk, got);
            SetEvent(ready);
        }
    }
};

WindowsStreams::WindowsStreams() : output_(GetStdHandle(STD_OUTPUT_HANDLE)) {
    installHandlers();
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (input == nullptr || input == INVALID_HANDLE_VALUE || GetConsoleMode(input, &mode)) return;
    pipe_ = std::make_shared<Pipe>();
    pipe_->input = input;
    pipe_->bytes.reserve(Pipe::capacity + 4096);
    std::thread([pipe = pipe_] { pipe->readAhead(); }).detach();
}

TerminalIo::ReadResult WindowsStreams::read(std::span<std::uint8_t> buffer, std::optional<Micros> deadline) {
    if (!pipe_) return {Wake::EndOfInput, 0};
    for (;;) {
        if (shared.stop) return {Wake::Stop, 0};
        {
            const std::lock_guard<std::mutex> held(pipe_->lock);
            if (!pipe_->bytes.empty()) {
                const std::size_t count = std::min(buffer.size(), pipe_->bytes.size());
                std::memcpy(buffer.data(), pipe_->bytes.data(), count);
                pipe_->bytes.erase(0, count);
                if (pipe_->bytes.empty() && !pipe_->ended) ResetEvent(pipe_->ready);
                pipe_->room.notify_one();
                return {Wake::Ready, count};
            }
            if (pipe_->ended) return {Wake::EndOfInput, 0};
        }
        HANDLE handles[2] = {shared.wake, pipe_->ready};
        const DWORD woken = WaitForMultipleObjects(2, handles, FALSE, millisUntil(deadline));
        if (woken == WAIT_TIMEOUT) return {Wake::Ready, 0};
        if (woken == WAIT_FAILED) return {Wake::EndOfInput, 0};
    }
}

// What the reading thread has read ahead and not yet handed over.
std::size_t WindowsStreams::waitingBytes() {
    if (!pipe_) return 0;
    const std::lock_guard<std::mutex> held(pipe_->lock);
    return pipe_->bytes.size();
}

Micros WindowsStreams::now() { return monotonicNow(); }

bool WindowsStreams::write(std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!WriteFile(output_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written == 0)
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

Wake WindowsStreams::sleepUntil(Micros deadline) { return sleepUntilWoken(deadline); }

}  // namespace zuba
