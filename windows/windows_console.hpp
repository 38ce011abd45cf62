#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "console/terminal_io.hpp"
#include "windows/console_io.hpp"

namespace zuba {

// The program's Windows console: its key records, its screen and its
// window, behind the console seam. The keys are read with no processed
// input, so that Ctrl-C is the key 3; Ctrl-Break, which Windows may send as
// an event of its own, becomes the break, and neither kills the program.
// Closing the window, logging off or shutting down ends the run as a stop
// does, and Windows waits until the console has been given back. Where the
// console interprets VT sequences, the game draws with them on the
// console's own screen; elsewhere it draws on a screen of its own, 80 by 25
// where the console allows, in the PC's colours, and at the end its last
// picture is written into the console's own screen. At every end, a crash
// included, the console gets back its modes, cursor, colours, window and
// title.
class WindowsConsole final : public ConsoleIo {
public:
    WindowsConsole();
    ~WindowsConsole() override;
    WindowsConsole(const WindowsConsole&) = delete;
    WindowsConsole& operator=(const WindowsConsole&) = delete;

    bool keysFromConsole() const override { return keysFromConsole_; }
    bool screenIsConsole() const override { return screenIsConsole_; }
    Drawing drawing() const override { return drawing_; }
    bool ownsWindow() const override { return ownsWindow_; }
    TerminalSize size() override;
    std::uint32_t generation() override;
    ReadResult read(std::span<KeyRecord> records, std::optional<Micros> deadline) override;
    std::size_t waitingRecords() override;
    Micros now() override;
    Wake sleepUntil(Micros deadline) override;
    bool writeVt(std::string_view bytes) override;
    bool writeCells(int row, int column, std::span<const ConsoleCell> cells) override;
    void setCursor(ConsoleCursor cursor) override;
    void beep() override;
    void prepareEmergencyRestore(std::string_view bytes) override;
    void restore() override;

private:
    void takeInput();
    void takeScreen();
    void noticeWindow();

    bool keysFromConsole_ = false;
    bool screenIsConsole_ = false;
    bool ownsWindow_ = false;
    Drawing drawing_ = Drawing::Cells;
    void* input_ = nullptr;   // the console's input
    void* screen_ = nullptr;  // the screen the game draws on: the console's own, or one of the game's
    TerminalSize size_;
    int originRow_ = 0;  // the window's place in the screen's buffer
    int originColumn_ = 0;
    std::uint32_t generation_ = 0;
    std::wstring wide_;  // the VT output in UTF-16, reused
};

// Standard input and output where they are no console: the keys a byte a key
// from a pipe or a file, and the plain record written to one. A pipe is read
// by a thread of its own, so that waiting for its bytes can be ended by a
// stop like any other wait.
class WindowsStreams final : public TerminalIo {
public:
    WindowsStreams();

    bool keysFromTerminal() const override { return false; }
    ScreenKind screenKind() const override { return ScreenKind::Record; }
    TerminalSize size() override { return {}; }
    std::uint32_t generation() override { return 0; }
    ReadResult read(std::span<std::uint8_t> buffer, std::optional<Micros> deadline) override;
    std::size_t waitingBytes() override;
    Micros now() override;
    bool write(std::string_view bytes) override;
    Wake sleepUntil(Micros deadline) override;
    void suspend() override {}
    void restore() override {}
    void prepareEmergencyRestore(std::string_view /*bytes*/) override {}

    struct Pipe;

private:
    std::shared_ptr<Pipe> pipe_;  // shared with its reading thread, which may outlive this
    void* output_ = nullptr;
};

}  // namespace zuba
