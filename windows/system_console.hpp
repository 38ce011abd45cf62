#pragma once

#include <cstdint>
#include <optional>

#include "windows/console_api.hpp"

namespace zuba {

// Windows' own console calls behind the game's seam, each forwarded as it
// is, and the handlers of the console's control events and of a crash:
// with windows_streams.cpp, the only code that talks to Windows. The
// handlers' state is the process's, as Windows calls them on threads of
// their own; there is one of these in a program.
class SystemConsole final : public ConsoleApi {
public:
    SystemConsole();
    SystemConsole(const SystemConsole&) = delete;
    SystemConsole& operator=(const SystemConsole&) = delete;

    ConsoleHandle standardInput() override;
    ConsoleHandle standardOutput() override;
    std::optional<std::uint32_t> mode(ConsoleHandle handle) override;
    bool setMode(ConsoleHandle handle, std::uint32_t mode) override;
    std::optional<ScreenBufferInfo> screenInfo(ConsoleHandle screen) override;
    bool setScreenInfo(ConsoleHandle screen, const ScreenBufferInfo& info) override;
    std::optional<ConsoleCursorInfo> cursorInfo(ConsoleHandle screen) override;
    bool setCursorInfo(ConsoleHandle screen, ConsoleCursorInfo cursor) override;
    bool setCursorPlace(ConsoleHandle screen, BufferPlace place) override;
    bool write(ConsoleHandle screen, std::u16string_view text) override;
    bool writeCells(ConsoleHandle screen, std::span<const ConsoleCell> cells, BufferArea area) override;
    bool readCells(ConsoleHandle screen, BufferArea area, std::span<ConsoleCell> cells) override;
    std::optional<ConsoleHandle> createScreen() override;
    bool setActiveScreen(ConsoleHandle screen) override;
    void closeScreen(ConsoleHandle screen) override;
    std::optional<std::u16string> title() override;
    bool setTitle(std::u16string_view title) override;
    int programsInConsole() override;
    std::uint32_t windowsBuild() override;
    Micros now() override;
    Woken awaitInput(ConsoleHandle input, std::optional<Micros> deadline) override;
    std::optional<std::size_t> readInput(ConsoleHandle input, std::span<ConsoleInput> records) override;
    std::size_t waitingInput(ConsoleHandle input) override;
    Wake sleepUntil(Micros deadline) override;
    void handleEvents(bool keysFromConsole, ConsoleEvents& events) override;
    bool stopRequested() override;
    ControlKeys takeControlKeys() override;
    void consoleGivenBack() override;

    // The event that a handler's request wakes a wait by, for the pipe's
    // waits, and how long a wait of Windows' lasts until the deadline, in
    // milliseconds: INFINITE for none.
    void* wakeEvent() const;
    std::uint32_t millisUntil(std::optional<Micros> deadline);
};

}  // namespace zuba
