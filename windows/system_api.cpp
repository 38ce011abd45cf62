#include "windows/system_api.hpp"

#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <exception>

#include "console/screen.hpp"

namespace zuba {

namespace {

// What the control handler, the crash handlers and the program share, and
// all of it: the requests that the handler makes of the run, the event
// that wakes the run's waits, and whom a crash tells. Windows calls the
// control handler on a thread of its own, and a crash may come on any.
struct Shared {
    HANDLE wake = nullptr;      // auto-reset: a request was made of the run
    HANDLE restored = nullptr;  // manual-reset: the console has been restored
    std::atomic<bool> stop{false};
    std::atomic<int> interrupts{0};  // Ctrl-C as an event, not yet taken as the key
    std::atomic<int> breaks{0};      // Ctrl-Break likewise
    std::atomic<bool> keysFromKeyboard{false};
    std::atomic<CrashEvents*> events{nullptr};
};
Shared shared;

// Windows ends a closing console's programs about five seconds after the
// close; the handler gives the run a little less to restore the console.
constexpr DWORD closeWaitMillis = 4500;

HANDLE handleOf(WindowsHandle handle) { return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(handle)); }
WindowsHandle handleOf(HANDLE handle) { return static_cast<WindowsHandle>(reinterpret_cast<std::uintptr_t>(handle)); }

COORD coordOf(BufferPlace place) { return {static_cast<SHORT>(place.column), static_cast<SHORT>(place.row)}; }
BufferPlace placeOf(COORD coord) { return {coord.X, coord.Y}; }
SMALL_RECT rectOf(BufferArea area) {
    return {static_cast<SHORT>(area.left), static_cast<SHORT>(area.top), static_cast<SHORT>(area.right),
            static_cast<SHORT>(area.bottom)};
}
BufferArea areaOf(SMALL_RECT rect) { return {rect.Left, rect.Top, rect.Right, rect.Bottom}; }

BOOL WINAPI onControl(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            if (shared.keysFromKeyboard.load())
                ++(event == CTRL_C_EVENT ? shared.interrupts : shared.breaks);
            else
                shared.stop = true;
            SetEvent(shared.wake);
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            // Windows ends the program as soon as this returns: first the run
            // ends and restores the console.
            shared.stop = true;
            SetEvent(shared.wake);
            WaitForSingleObject(shared.restored, closeWaitMillis);
            return TRUE;
        default: return FALSE;
    }
}

void restoreAfterCrash() {
    if (CrashEvents* events = shared.events.exchange(nullptr)) events->restoreAfterCrash();
}

LONG WINAPI onCrash(EXCEPTION_POINTERS* /*exception*/) {
    restoreAfterCrash();
    return EXCEPTION_CONTINUE_SEARCH;
}

void onTerminate() {
    restoreAfterCrash();
    std::abort();
}

extern "C" void onAbort(int signal) {
    restoreAfterCrash();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// The cells of one write or read, a screen's at the most, held on the stack:
// drawing a key's change allocates nothing.
using ScreenOfCells = std::array<CHAR_INFO, std::size_t{screenColumns} * screenRows>;

KeyRecord keyRecordOf(const KEY_EVENT_RECORD& key) {
    return KeyRecord{key.bKeyDown != FALSE, key.wRepeatCount,      key.wVirtualKeyCode,
                     key.wVirtualScanCode,  key.uChar.UnicodeChar, key.dwControlKeyState};
}

}  // namespace

SystemApi::SystemApi() {
    if (shared.wake != nullptr) return;
    shared.wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    shared.restored = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

WindowsHandle SystemApi::standardInput() { return handleOf(GetStdHandle(STD_INPUT_HANDLE)); }
WindowsHandle SystemApi::standardOutput() { return handleOf(GetStdHandle(STD_OUTPUT_HANDLE)); }

std::optional<std::uint32_t> SystemApi::mode(WindowsHandle handle) {
    DWORD mode = 0;
    if (!GetConsoleMode(handleOf(handle), &mode)) return std::nullopt;
    return mode;
}

bool SystemApi::setMode(WindowsHandle handle, std::uint32_t mode) {
    return SetConsoleMode(handleOf(handle), mode) != FALSE;
}

std::optional<ScreenBufferInfo> SystemApi::screenInfo(WindowsHandle screen) {
    CONSOLE_SCREEN_BUFFER_INFOEX info{};
    info.cbSize = sizeof info;
    if (!GetConsoleScreenBufferInfoEx(handleOf(screen), &info)) return std::nullopt;
    ScreenBufferInfo out{placeOf(info.dwSize),
                         placeOf(info.dwCursorPosition),
                         info.wAttributes,
                         areaOf(info.srWindow),
                         placeOf(info.dwMaximumWindowSize),
                         info.wPopupAttributes,
                         info.bFullscreenSupported != FALSE,
                         {}};
    std::copy(std::begin(info.ColorTable), std::end(info.ColorTable), out.colourTable.begin());
    return out;
}

// GetConsoleScreenBufferInfoEx gives the window's right and bottom edges as
// the last cell inside; Windows' SetConsoleScreenBufferInfoEx takes them as
// the first outside, so the window shrinks by a row and a column unless they
// are widened first. wine takes them as it gives them, and refuses a window
// so widened that it passes the buffer's edge.
bool SystemApi::setScreenInfo(WindowsHandle screen, const ScreenBufferInfo& given) {
    CONSOLE_SCREEN_BUFFER_INFOEX info{};
    info.cbSize = sizeof info;
    info.dwSize = coordOf(given.size);
    info.dwCursorPosition = coordOf(given.cursor);
    info.wAttributes = given.attributes;
    info.srWindow = rectOf(given.window);
    info.dwMaximumWindowSize = coordOf(given.largestWindow);
    info.wPopupAttributes = given.popupAttributes;
    info.bFullscreenSupported = given.fullscreenSupported ? TRUE : FALSE;
    std::copy(given.colourTable.begin(), given.colourTable.end(), std::begin(info.ColorTable));
    CONSOLE_SCREEN_BUFFER_INFOEX widened = info;
    ++widened.srWindow.Right;
    ++widened.srWindow.Bottom;
    if (SetConsoleScreenBufferInfoEx(handleOf(screen), &widened)) return true;
    return SetConsoleScreenBufferInfoEx(handleOf(screen), &info) != FALSE;
}

std::optional<CursorInfo> SystemApi::cursorInfo(WindowsHandle screen) {
    CONSOLE_CURSOR_INFO info{};
    if (!GetConsoleCursorInfo(handleOf(screen), &info)) return std::nullopt;
    return CursorInfo{static_cast<int>(info.dwSize), info.bVisible != FALSE};
}

bool SystemApi::setCursorInfo(WindowsHandle screen, CursorInfo cursor) {
    const CONSOLE_CURSOR_INFO info{static_cast<DWORD>(cursor.size), cursor.visible ? TRUE : FALSE};
    return SetConsoleCursorInfo(handleOf(screen), &info) != FALSE;
}

bool SystemApi::setCursorPlace(WindowsHandle screen, BufferPlace place) {
    return SetConsoleCursorPosition(handleOf(screen), coordOf(place)) != FALSE;
}

bool SystemApi::write(WindowsHandle screen, std::u16string_view text) {
    while (!text.empty()) {
        DWORD written = 0;
        if (!WriteConsoleW(handleOf(screen), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
            written == 0)
            return false;
        text.remove_prefix(written);
    }
    return true;
}

bool SystemApi::writeCells(WindowsHandle screen, std::span<const WindowsCell> cells, BufferArea area) {
    ScreenOfCells raw;
    if (cells.size() > raw.size()) return false;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        raw[i].Char.UnicodeChar = static_cast<wchar_t>(cells[i].character);
        raw[i].Attributes = cells[i].attributes;
    }
    SMALL_RECT rect = rectOf(area);
    return WriteConsoleOutputW(handleOf(screen), raw.data(),
                               {static_cast<SHORT>(area.columns()), static_cast<SHORT>(area.rows())}, {0, 0},
                               &rect) != FALSE;
}

bool SystemApi::readCells(WindowsHandle screen, BufferArea area, std::span<WindowsCell> cells) {
    ScreenOfCells raw;
    if (cells.size() > raw.size()) return false;
    SMALL_RECT rect = rectOf(area);
    if (!ReadConsoleOutputW(handleOf(screen), raw.data(),
                            {static_cast<SHORT>(area.columns()), static_cast<SHORT>(area.rows())}, {0, 0}, &rect))
        return false;
    for (std::size_t i = 0; i < cells.size(); ++i)
        cells[i] = {static_cast<char16_t>(raw[i].Char.UnicodeChar), raw[i].Attributes};
    return true;
}

std::optional<WindowsHandle> SystemApi::createScreen() {
    HANDLE screen = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (screen == INVALID_HANDLE_VALUE) return std::nullopt;
    return handleOf(screen);
}

bool SystemApi::setActiveScreen(WindowsHandle screen) {
    return SetConsoleActiveScreenBuffer(handleOf(screen)) != FALSE;
}

void SystemApi::closeScreen(WindowsHandle screen) { CloseHandle(handleOf(screen)); }

std::optional<std::u16string> SystemApi::title() {
    wchar_t title[1024] = {};
    const DWORD length = GetConsoleTitleW(title, static_cast<DWORD>(std::size(title)));
    if (length == 0) return std::nullopt;
    return std::u16string(title, title + std::min<DWORD>(length, std::size(title) - 1));
}

bool SystemApi::setTitle(std::u16string_view title) {
    const std::wstring terminated(title.begin(), title.end());
    return SetConsoleTitleW(terminated.c_str()) != FALSE;
}

int SystemApi::programsInConsole() {
    DWORD processes[2];
    return static_cast<int>(GetConsoleProcessList(processes, 2));
}

namespace {

// ntdll's RtlGetVersion tells the true build, where a compatibility shim
// may have GetVersionEx tell another; 0 where it cannot be asked.
std::uint32_t trueBuild(HMODULE ntdll) {
    using RtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
    const auto getVersion =
        ntdll ? reinterpret_cast<RtlGetVersion>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
              : nullptr;
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (!getVersion || getVersion(&version) != 0) return 0;
    return version.dwBuildNumber;
}

std::optional<std::uint32_t> updateRevision() {
    DWORD revision = 0;
    DWORD size = sizeof revision;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", L"UBR", RRF_RT_REG_DWORD,
                     nullptr, &revision, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return revision;
}

}  // namespace

// wine's ntdll alone exports wine_get_version.
WindowsVersion SystemApi::windowsVersion() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const bool wine = ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    return {trueBuild(ntdll), updateRevision(), wine};
}

bool SystemApi::inTerminalSession() { return GetEnvironmentVariableW(L"WT_SESSION", nullptr, 0) > 0; }

Micros SystemApi::now() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

SystemApi::Woken SystemApi::awaitInput(WindowsHandle input, std::optional<Micros> deadline) {
    HANDLE handles[2] = {shared.wake, handleOf(input)};
    switch (WaitForMultipleObjects(2, handles, FALSE, millisUntil(deadline))) {
        case WAIT_OBJECT_0: return Woken::Event;
        case WAIT_OBJECT_0 + 1: return Woken::Input;
        case WAIT_TIMEOUT: return Woken::Deadline;
        default: return Woken::Failed;
    }
}

std::optional<std::size_t> SystemApi::readInput(WindowsHandle input, std::span<InputRecord> records) {
    INPUT_RECORD raw[128];
    DWORD count = 0;
    const auto wanted = static_cast<DWORD>(std::min(records.size(), std::size(raw)));
    if (!ReadConsoleInputW(handleOf(input), raw, wanted, &count)) return std::nullopt;
    for (DWORD i = 0; i < count; ++i) {
        switch (raw[i].EventType) {
            case KEY_EVENT: records[i] = {InputRecord::Kind::Key, keyRecordOf(raw[i].Event.KeyEvent)}; break;
            case WINDOW_BUFFER_SIZE_EVENT: records[i] = {InputRecord::Kind::Resize, {}}; break;
            default: records[i] = {InputRecord::Kind::Other, {}}; break;
        }
    }
    return count;
}

std::size_t SystemApi::waitingInput(WindowsHandle input) {
    DWORD count = 0;
    return GetNumberOfConsoleInputEvents(handleOf(input), &count) ? count : 0;
}

// Sleeps on the wake event alone, so that a stop ends the sleep at once.
Wake SystemApi::sleepUntil(Micros deadline) {
    for (;;) {
        if (shared.stop) return Wake::Stop;
        const DWORD wait = millisUntil(deadline);
        if (wait == 0) return Wake::Ready;
        WaitForSingleObject(shared.wake, wait);
    }
}

void SystemApi::handleEvents(bool keysFromKeyboard, CrashEvents& events) {
    shared.keysFromKeyboard = keysFromKeyboard;
    shared.events = &events;
    SetConsoleCtrlHandler(onControl, TRUE);
    SetUnhandledExceptionFilter(onCrash);
    std::set_terminate(onTerminate);
    std::signal(SIGABRT, onAbort);
}

bool SystemApi::stopRequested() { return shared.stop; }

SystemApi::ControlKeys SystemApi::takeControlKeys() {
    return {shared.interrupts.exchange(0), shared.breaks.exchange(0)};
}

// A closing window's handler may return now; the run's control handler goes
// with the run.
void SystemApi::restorationDone() {
    shared.events = nullptr;
    SetEvent(shared.restored);
    SetConsoleCtrlHandler(onControl, FALSE);
}

void* SystemApi::wakeEvent() const { return shared.wake; }

std::uint32_t SystemApi::millisUntil(std::optional<Micros> deadline) {
    if (!deadline) return INFINITE;
    const Micros left = *deadline - now();
    return left <= 0 ? 0 : static_cast<DWORD>(std::min<Micros>((left + 999) / 1000, INFINITE - 1));
}

}  // namespace zuba
