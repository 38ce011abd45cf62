#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "console/wait.hpp"
#include "windows/key_record.hpp"
#include "windows/windows_cells.hpp"

namespace zuba {

// The Windows console's calls that the game makes, in the game's own types,
// so that what the game decides about a console is built and tested on any
// system. The system's side forwards each to Windows (system_api.cpp);
// tests put a model of the consoles of Windows 10 and 11 in its place.

// A console's input, its screen or a screen buffer of the game's own.
enum class WindowsHandle : std::uintptr_t { None = 0 };

// A cell of a screen buffer, counted from 0, as the console counts them.
struct BufferPlace {
    int column = 0;
    int row = 0;
    friend constexpr bool operator==(BufferPlace, BufferPlace) = default;
};

// A part of a screen buffer, its right and bottom edges the last cells inside.
struct BufferArea {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    constexpr int columns() const { return right - left + 1; }
    constexpr int rows() const { return bottom - top + 1; }
    friend constexpr bool operator==(BufferArea, BufferArea) = default;
};

// A screen buffer as the console tells it and takes it again.
struct ScreenBufferInfo {
    BufferPlace size;  // its columns and rows
    BufferPlace cursor;
    std::uint16_t attributes = 7;  // what text is written in
    BufferArea window;             // the part of it that the console's window shows
    BufferPlace largestWindow;
    std::uint16_t popupAttributes = 0;
    bool fullscreenSupported = false;
    std::array<std::uint32_t, 16> colourTable{};  // 0x00BBGGRR, in the PC's order of colours
    friend constexpr bool operator==(const ScreenBufferInfo&, const ScreenBufferInfo&) = default;
};

struct CursorInfo {
    int size = 25;  // how much of the cell it fills, in percent
    bool visible = true;
    friend constexpr bool operator==(CursorInfo, CursorInfo) = default;
};

// The Windows that the game runs on.
struct WindowsVersion {
    std::uint32_t build = 0;  // as ntdll's RtlGetVersion tells it; 0 where it cannot be asked
    // The update build revision, the number after the build's dot, as the
    // registry tells it; none where it cannot be read.
    std::optional<std::uint32_t> revision;
    bool wine = false;  // wine's, whatever build it reports
};

// One of the console's input records, as far as the game tells them apart.
struct InputRecord {
    enum class Kind : std::uint8_t { Key, Resize, Other };
    Kind kind = Kind::Other;
    KeyRecord key;  // where it is a key
};

// The console's modes that the game sets, as Windows numbers them.
namespace modeFlag {
inline constexpr std::uint32_t processedInput = 0x0001;
inline constexpr std::uint32_t lineInput = 0x0002;
inline constexpr std::uint32_t echoInput = 0x0004;
inline constexpr std::uint32_t windowInput = 0x0008;
inline constexpr std::uint32_t quickEdit = 0x0040;
inline constexpr std::uint32_t extendedFlags = 0x0080;
inline constexpr std::uint32_t processedOutput = 0x0001;
inline constexpr std::uint32_t virtualTerminalProcessing = 0x0004;
inline constexpr std::uint32_t disableNewlineAutoReturn = 0x0008;
}  // namespace modeFlag

// What the system's own handlers ask of the game, on threads of their own.
class CrashEvents {
public:
    // The program is crashing: the console is restored at once.
    virtual void restoreAfterCrash() = 0;

protected:
    ~CrashEvents() = default;
};

class WindowsApi {
public:
    virtual ~WindowsApi() = default;

    virtual WindowsHandle standardInput() = 0;
    virtual WindowsHandle standardOutput() = 0;
    // GetConsoleMode, SetConsoleMode; none where the handle is no console's.
    virtual std::optional<std::uint32_t> mode(WindowsHandle handle) = 0;
    virtual bool setMode(WindowsHandle handle, std::uint32_t mode) = 0;
    // GetConsoleScreenBufferInfoEx, SetConsoleScreenBufferInfoEx.
    virtual std::optional<ScreenBufferInfo> screenInfo(WindowsHandle screen) = 0;
    virtual bool setScreenInfo(WindowsHandle screen, const ScreenBufferInfo& info) = 0;
    // GetConsoleCursorInfo, SetConsoleCursorInfo, SetConsoleCursorPosition.
    virtual std::optional<CursorInfo> cursorInfo(WindowsHandle screen) = 0;
    virtual bool setCursorInfo(WindowsHandle screen, CursorInfo cursor) = 0;
    virtual bool setCursorPlace(WindowsHandle screen, BufferPlace place) = 0;
    // WriteConsoleW, all of the text; VT sequences among it are interpreted
    // where the screen's mode asks for it and the console can.
    virtual bool write(WindowsHandle screen, std::u16string_view text) = 0;
    // WriteConsoleOutputW, ReadConsoleOutputW: the cells of one area, row after row.
    virtual bool writeCells(WindowsHandle screen, std::span<const WindowsCell> cells, BufferArea area) = 0;
    virtual bool readCells(WindowsHandle screen, BufferArea area, std::span<WindowsCell> cells) = 0;
    // CreateConsoleScreenBuffer, SetConsoleActiveScreenBuffer, CloseHandle.
    virtual std::optional<WindowsHandle> createScreen() = 0;
    virtual bool setActiveScreen(WindowsHandle screen) = 0;
    virtual void closeScreen(WindowsHandle screen) = 0;
    // GetConsoleTitleW, SetConsoleTitleW.
    virtual std::optional<std::u16string> title() = 0;
    virtual bool setTitle(std::u16string_view title) = 0;
    // GetConsoleProcessList: how many programs the console serves, this one included.
    virtual int programsInConsole() = 0;
    virtual WindowsVersion windowsVersion() = 0;
    // Whether the console is Windows Terminal's pseudo-console, as its
    // WT_SESSION variable tells: the terminal keeps the screen's scrollback
    // and its cursor, which no console call changes.
    virtual bool inTerminalSession() = 0;

    virtual Micros now() = 0;
    // Waits until the input has records, the system's handlers ask something
    // of the run, or the deadline (none: no limit) passes.
    enum class Woken : std::uint8_t { Input, Event, Deadline, Failed };
    virtual Woken awaitInput(WindowsHandle input, std::optional<Micros> deadline) = 0;
    // ReadConsoleInputW and GetNumberOfConsoleInputEvents; none read where it fails.
    virtual std::optional<std::size_t> readInput(WindowsHandle input, std::span<InputRecord> records) = 0;
    virtual std::size_t waitingInput(WindowsHandle input) = 0;
    // Sleeps until the deadline (Ready), unless the run must end first (Stop).
    virtual Wake sleepUntil(Micros deadline) = 0;

    // The console's control events: Ctrl-C and Ctrl-Break, which are keys
    // where the game reads the console's keys and else end the run; and
    // the window closing, the user logging off or the system shutting
    // down, which end the run. `events` is told of a crash.
    virtual void handleEvents(bool keysFromKeyboard, CrashEvents& events) = 0;
    // Whether the run must end: a handler has asked it to.
    virtual bool stopRequested() = 0;
    // The Ctrl-C and Ctrl-Break keys that came as control events since this was asked last.
    struct ControlKeys {
        int interrupts = 0;  // Ctrl-C
        int breaks = 0;      // Ctrl-Break
    };
    virtual ControlKeys takeControlKeys() = 0;
    // The console has been restored: a closing window may go, and the
    // handlers are removed.
    virtual void restorationDone() = 0;
};

}  // namespace zuba
