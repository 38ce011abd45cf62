#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "console/wait.hpp"
#include "frontend/screen_io.hpp"
#include "vt/terminal_features.hpp"
#include "windows/key_record.hpp"
#include "windows/windows_cells.hpp"

namespace zuba {

// The seam between the game and a Windows console: the few things the
// Windows front end needs of it besides the screen's I/O, whose bytes are
// VT sequences and text in UTF-8. The real console is one side; tests put
// a fake and a model in its place. Nothing here ever asks the console a
// question whose answer would come in as input: a console that is no VT
// terminal turns such replies into key records.
class WindowsIo : public ScreenIo {
public:
    // How the screen is drawn: by VT sequences, where the console interprets
    // them, or by writing its cells, where it cannot.
    enum class Drawing : std::uint8_t { Cells, Vt };

    // What a read brought: `count` key records where it is Ready, none
    // where the deadline passed or the console told of something else (a
    // new size); Stop where the run must end: the window is closing, the
    // user logs off, or the console is gone.
    struct ReadResult {
        Wake wake = Wake::Ready;
        std::size_t count = 0;
    };

    // Whether the keys come from the console's key records; otherwise from a pipe or a file.
    virtual bool keysFromKeyboard() const = 0;
    // Whether the screen is the console; otherwise a pipe or a file that gets the plain record.
    virtual bool screenIsWindow() const = 0;
    virtual Drawing drawing() const = 0;
    // Where it draws by VT, what the console shows and takes: the PC's exact
    // colours, or the sixteen of the console's colour table, which is the
    // PC's for the run; the cursor's shapes; the alternate screen.
    virtual TerminalFeatures vtFeatures() const = 0;
    // Whether the game is the only program in its console, as when it was
    // started by a double-click: the window closes when the game ends.
    virtual bool ownsWindow() const = 0;

    // Waits until key records come, the deadline passes (none: no limit) or
    // the run must end, and reads the key records that are there.
    virtual ReadResult read(std::span<KeyRecord> records, std::optional<Micros> deadline) = 0;
    // How many input records can be read now without waiting: no more than
    // were there when asked, whatever comes after.
    virtual std::size_t waitingRecords() = 0;

    // Writes cells into row `row` (1-based) from column `column` on; false once the console is gone.
    virtual bool writeCells(int row, int column, std::span<const WindowsCell> cells) = 0;
    virtual void setCursor(WindowsCursor cursor) = 0;
    virtual void beep() = 0;

    // Windows stops no program for a while: nothing asks the run to suspend.
    void suspend() final {}
};

}  // namespace zuba
