#pragma once

#include <cstdint>
#include <optional>

#include "windows/windows_api.hpp"

namespace zuba {

// Windows' own console calls behind the game's seam, each forwarded as it
// is, and the handlers of the console's control events and of a crash:
// with windows_streams.cpp, the only code that talks to Windows. The
// handlers' state is the process's, as Windows calls them on threads of
// their own; there is one of these in a program.
class SystemApi final : public WindowsApi {
public:
    SystemApi();
    SystemApi(const SystemApi&) = delete;
    SystemApi& operator=(const SystemApi&) = delete;

    WindowsHandle standardInput() override;
    WindowsHandle standardOutput() override;
    std::optional<std::uint32_t> mode(WindowsHandle handle) override;
    bool setMode(WindowsHandle handle, std::uint32_t mode) override;
    std::optional<ScreenBufferInfo> screenInfo(WindowsHandle screen) override;
    bool setScreenInfo(WindowsHandle screen, const ScreenBufferInfo& info) override;
    std::optional<CursorInfo> cursorInfo(WindowsHandle screen) override;
    bool setCursorInfo(WindowsHandle screen, CursorInfo cursor) override;
    bool setCursorPlace(WindowsHandle screen, BufferPlace place) override;
    bool write(WindowsHandle screen, std::u16string_view text) override;
    bool writeCells(WindowsHandle screen, std::span<const WindowsCell> cells, BufferArea area) override;
    bool readCells(WindowsHandle screen, BufferArea area, std::span<WindowsCell> cells) override;
    std::optional<WindowsHandle> createScreen() override;
    bool setActiveScreen(WindowsHandle screen) override;
    void closeScreen(WindowsHandle screen) override;
    std::optional<std::u16string> title() override;
    bool setTitle(std::u16string_view title) override;
    int programsInConsole() override;
    WindowsVersion windowsVersion() override;
    bool inTerminalSession() override;
    Micros now() override;
    Woken awaitInput(WindowsHandle input, std::optional<Micros> deadline) override;
    std::optional<std::size_t> readInput(WindowsHandle input, std::span<InputRecord> records) override;
    std::size_t waitingInput(WindowsHandle input) override;
    Wake sleepUntil(Micros deadline) override;
    void handleEvents(bool keysFromKeyboard, CrashEvents& events) override;
    bool stopRequested() override;
    ControlKeys takeControlKeys() override;
    void restorationDone() override;

    // The event that a handler's request wakes a wait by, for the pipe's
    // waits, and how long a wait of Windows' lasts until the deadline, in
    // milliseconds: INFINITE for none.
    void* wakeEvent() const;
    std::uint32_t millisUntil(std::optional<Micros> deadline);
};

}  // namespace zuba
