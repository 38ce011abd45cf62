#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "windows/windows_io.hpp"

namespace zuba::testing {

// A Windows console for tests, behind the same seam as the real one: key
// records arriving at given times, a clock that moves only when the game
// sleeps or waits for a deadline, the cells and VT bytes written kept for
// inspection, and the window's size, closing and ownership set by the test.
class FakeWindows final : public WindowsIo {
public:
    // Where the keys come from: the console's key records, or a pipe.
    enum class Keys : std::uint8_t { FromKeyboard, FromPipe };

    // Whether the game shares its window with a shell, or is its only program.
    enum class Window : std::uint8_t { Shared, Own };

    explicit FakeWindows(Drawing drawing = Drawing::Cells, Keys keys = Keys::FromKeyboard,
                         Window window = Window::Shared)
        : drawing_(drawing), keysFromKeyboard_(keys == Keys::FromKeyboard), ownsWindow_(window == Window::Own) {
        for (WindowsRow& row : cells_) row.fill(WindowsCell{u'?', 0x4F});  // what was there before the game
    }

    // A key record that comes at `atMillis`; several at one time come in one read.
    void press(KeyRecord record, std::int64_t atMillis = 0) { arrivals_.push_back({record, atMillis * 1000}); }
    // The window is being closed from `atMillis` on: every wait ends with Stop.
    void closeWindow(std::int64_t atMillis = 0) { closeAt_ = atMillis * 1000; }
    void resize(TerminalSize size, std::int64_t atMillis = 0) { resizes_.push_back({size, atMillis * 1000}); }
    void loseScreen() { gone_ = true; }

    const WindowsCell& cell(int row, int column) const { return cells_[row - 1][column - 1]; }
    std::u16string rowText(int row) const {
        std::u16string text;
        for (const WindowsCell& c : cells_[row - 1]) text += c.character;
        return text.substr(0, text.find_last_not_of(u' ') + 1);
    }
    const std::string& vt() const { return vt_; }
    const WindowsCursor& cursor() const { return cursor_; }
    // The cells written, one entry per writeCells call: row, first column, count.
    struct Write {
        int row;
        int column;
        std::size_t count;
    };
    const std::vector<Write>& writes() const { return writes_; }
    void forgetWrites() {
        writes_.clear();
        vt_.clear();
    }
    int cursorSets() const { return cursorSets_; }
    int beeps() const { return beeps_; }
    bool restored() const { return restored_; }
    bool inputLeft() const { return !arrivals_.empty(); }
    const std::string& emergencyRestore() const { return emergencyRestore_; }

    bool keysFromKeyboard() const override { return keysFromKeyboard_; }
    bool screenIsWindow() const override { return true; }
    Drawing drawing() const override { return drawing_; }
    TerminalFeatures vtFeatures() const override {
        return {.colours = TerminalFeatures::Colours::TrueColour,
                .cursor = TerminalFeatures::Cursor::Decscusr,
                .blink = TerminalFeatures::Blink::Emulated,
                .window = TerminalFeatures::Window::LeftAlone};
    }
    bool ownsWindow() const override { return ownsWindow_; }
    TerminalSize size() override {
        takeResizes();
        return size_;
    }
    bool tellsNewSizes() const override { return true; }
    std::uint32_t generation() override {
        takeResizes();
        return generation_;
    }

    // Waits for the next arrival, a resize or the close, whichever comes first.
    ReadResult read(std::span<KeyRecord> records, std::optional<Micros> deadline) override {
        ++reads_;
        if (closing()) return {Wake::Stop, 0};
        Micros next = deadline.value_or(forever);
        if (!arrivals_.empty()) next = std::min(next, arrivals_.front().at);
        if (!resizes_.empty()) next = std::min(next, resizes_.front().at);
        next = std::min(next, closeAt_);
        if (next == forever) return {Wake::Stop, 0};  // nothing would ever come: a test without an end
        now_ = std::max(now_, next);
        if (closing()) return {Wake::Stop, 0};
        takeResizes();  // a new size comes among the records, and is read with them
        std::size_t count = 0;
        while (count < records.size() && !arrivals_.empty() && arrivals_.front().at <= now_) {
            records[count++] = arrivals_.front().record;
            arrivals_.pop_front();
        }
        return {Wake::Ready, count};
    }
    std::size_t waitingRecords() override {
        return static_cast<std::size_t>(
            std::count_if(arrivals_.begin(), arrivals_.end(), [&](const Arrival& a) { return a.at <= now_; }));
    }
    Micros now() override { return now_; }
    Wake sleepUntil(Micros deadline) override {
        const Micros until = std::min(deadline, closeAt_);
        if (until > now_) {
            slept_ += until - now_;
            now_ = until;
        }
        return closing() ? Wake::Stop : Wake::Ready;
    }

    bool write(std::string_view bytes) override {
        if (gone_) return false;
        vt_ += bytes;
        return true;
    }
    bool writeCells(int row, int column, std::span<const WindowsCell> cells) override {
        if (gone_) return false;
        std::copy(cells.begin(), cells.end(), cells_[row - 1].begin() + (column - 1));
        writes_.push_back({row, column, cells.size()});
        return true;
    }
    void setCursor(WindowsCursor cursor) override {
        cursor_ = cursor;
        ++cursorSets_;
    }
    void beep() override { ++beeps_; }
    void prepareEmergencyRestore(std::string_view bytes) override { emergencyRestore_ = bytes; }
    void restore() override { restored_ = true; }

    std::int64_t sleptMicroseconds() const { return slept_; }
    int reads() const { return reads_; }

private:
    static constexpr Micros forever = INT64_MAX;

    struct Arrival {
        KeyRecord record;
        Micros at = 0;
    };
    struct Resize {
        TerminalSize size;
        Micros at = 0;
    };

    bool closing() const { return now_ >= closeAt_; }
    void takeResizes() {
        while (!resizes_.empty() && resizes_.front().at <= now_) {
            size_ = resizes_.front().size;
            resizes_.pop_front();
            ++generation_;
        }
    }

    Drawing drawing_;
    bool keysFromKeyboard_;
    bool ownsWindow_;
    TerminalSize size_;
    std::uint32_t generation_ = 0;
    std::deque<Arrival> arrivals_;
    std::deque<Resize> resizes_;
    Micros closeAt_ = forever;
    WindowsPicture cells_{};
    std::string vt_;
    std::vector<Write> writes_;
    WindowsCursor cursor_;
    int cursorSets_ = 0;
    int beeps_ = 0;
    bool gone_ = false;
    bool restored_ = false;
    std::string emergencyRestore_;
    Micros now_ = 0;
    std::int64_t slept_ = 0;
    int reads_ = 0;
};

// Key records as a console reports them.
inline KeyRecord typed(char16_t c, std::uint16_t vk = 0, std::uint32_t state = 0) {
    return KeyRecord{true, 1, vk, 0, c, state};
}
inline KeyRecord pressedKey(std::uint16_t vk, std::uint32_t state = 0, char16_t c = 0) {
    return KeyRecord{true, 1, vk, 0, c, state};
}

}  // namespace zuba::testing
