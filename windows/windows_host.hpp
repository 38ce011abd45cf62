#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "windows/windows_api.hpp"
#include "windows/windows_io.hpp"

namespace zuba {

// The program's Windows console: its key records, its screen and its
// window, behind the console seam, as the console's calls show them. The
// game draws on a screen of its own, so that nothing the player had on the
// console moves, and then prints its last picture into the console's own
// screen, below the shell's text. At every end, a crash included, it
// restores the console's modes, cursor, colours and title: each that it
// read at the start, and no other is changed.
class WindowsHost final : public WindowsIo, private CrashEvents {
public:
    explicit WindowsHost(WindowsApi& api);
    ~WindowsHost() override;
    WindowsHost(const WindowsHost&) = delete;
    WindowsHost& operator=(const WindowsHost&) = delete;

    // The builds of Windows whose console first has each thing the game uses.
    static constexpr std::uint32_t firstBuildWithAlternateScreen = 14393;  // "Alternate Screen Buffer"
    static constexpr std::uint32_t firstBuildWithDirectColour = 15063;
    static constexpr std::uint32_t firstBuildWithCursorShapes = 17763;  // DECSCUSR
    // Build 17763 writes the alternate screen's output to the main buffer
    // before this update (WSL #7660).
    static constexpr std::uint32_t firstRevisionOf17763WithAlternateScreen = 2746;
    // Windows 11, whose DECSCUSR 0 is the user's own cursor (microsoft/terminal PR #7379).
    static constexpr std::uint32_t firstBuildWithDefaultCursorShape = 22000;

    bool keysFromKeyboard() const override { return keysFromKeyboard_; }
    bool screenIsWindow() const override { return outputMode_.has_value(); }
    Drawing drawing() const override { return drawing_; }
    TerminalFeatures vtFeatures() const override { return vtFeatures_; }
    bool ownsWindow() const override { return ownsWindow_; }
    TerminalSize size() override;
    std::uint32_t generation() override;
    // Only the alternate screen is resized with the window, and sends the record each time.
    bool tellsNewSizes() const override { return drawing_ == Drawing::Vt; }
    ReadResult read(std::span<KeyRecord> records, std::optional<Micros> deadline) override;
    std::size_t waitingRecords() override { return api_.waitingInput(input_); }
    Micros now() override { return api_.now(); }
    Wake sleepUntil(Micros deadline) override { return api_.sleepUntil(deadline); }
    bool write(std::string_view bytes) override;
    bool writeCells(int row, int column, std::span<const WindowsCell> cells) override;
    void setCursor(WindowsCursor cursor) override;
    void beep() override { api_.write(screen_, u"\a"); }
    void prepareEmergencyRestore(std::string_view bytes) override;
    void restore() override { restoreConsole(End::Ordinary); }

private:
    // How the run ends: in order, or by a crash, which leaves no time to
    // write the last picture anywhere.
    enum class End : std::uint8_t { Ordinary, Crash };

    void restoreAfterCrash() override { restoreConsole(End::Crash); }
    void takeInput();
    void takeScreen();
    bool drawOnAlternateScreen();
    bool hasAlternateScreen(const WindowsVersion& version) const;
    bool interpretsVt(const WindowsVersion& version);
    bool probeShowsVt();
    void takeVtFeatures(const WindowsVersion& version);
    void restoreCursor();
    void drawOnOwnScreen();
    void setPcColours(WindowsHandle screen, ScreenBufferInfo info);
    void noticeWindow();
    void restoreConsole(End end);
    void restoreScreenInfo();
    void copyLastPicture();
    bool showsAlready(BufferArea window, std::span<const WindowsCell> rows);
    std::size_t takeControlKeys(std::span<KeyRecord> records);

    WindowsApi& api_;
    WindowsHandle input_;
    WindowsHandle output_;                     // the console's own screen
    WindowsHandle screen_;                     // the screen the game draws on: the console's own, or one of the game's
    WindowsHandle own_ = WindowsHandle::None;  // the game's own screen, where it draws cells
    bool keysFromKeyboard_ = false;
    bool ownsWindow_ = false;
    Drawing drawing_ = Drawing::Cells;
    bool inTerminal_ = false;  // in Windows Terminal, behind the pseudo-console
    TerminalFeatures vtFeatures_;
    TerminalSize size_;
    BufferPlace origin_;  // the window's place in the screen's buffer
    std::uint32_t generation_ = 0;
    std::u16string wide_;  // the VT output in UTF-16, reused
    int interrupts_ = 0;   // Ctrl-C that came as a control event, not yet read as the key
    int breaks_ = 0;       // Ctrl-Break likewise

    // The console as it was before the run, each as the call that read it
    // told it: none where that call failed, and then the game changes none
    // of it. Restored once, whoever asks first: the run's end, a crash.
    std::atomic<bool> taken_{false};
    std::optional<std::uint32_t> inputMode_;
    std::optional<std::uint32_t> outputMode_;
    std::optional<ScreenBufferInfo> info_;
    std::optional<CursorInfo> cursor_;
    std::optional<std::u16string> title_;
    bool screenInfoChanged_ = false;  // the game set a screen's size or colours, which may reach the console's own

    // What undoes the VT modes, in two halves so that a crash never finds
    // one half written: the run fills the one not in use, then switches.
    static constexpr std::size_t emergencyCapacity = 192;
    std::array<std::array<char16_t, emergencyCapacity>, 2> emergency_{};
    std::array<std::size_t, 2> emergencyLength_{};
    std::atomic<int> emergencyActive_{0};
};

}  // namespace zuba
