#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "console/terminal_io.hpp"

namespace zuba::testing {

// A terminal for tests, behind the same seam as the real one: scripted input
// arriving at given times, a clock that moves only when the console sleeps or
// waits for a deadline, and everything written kept for inspection.
class FakeTerminal final : public TerminalIo {
public:
    struct Arrival {
        std::string bytes;
        Millis at = 0;  // the input is there from this time on
    };

    FakeTerminal(bool keysFromTerminal, bool screenIsTerminal)
        : keysFromTerminal_(keysFromTerminal), screenIsTerminal_(screenIsTerminal) {}

    // Input that is there at once (or at `at`).
    void type(std::string_view bytes, Millis at = 0) { arrivals_.push_back({std::string(bytes), at}); }
    // After the scripted input the keys run out, as a pipe does.
    void endInputAfterScript() { endOfInput_ = true; }
    void requestStop() { stop_ = true; }

    const std::string& written() const { return written_; }
    void clearWritten() { written_.clear(); }
    int writes() const { return writes_; }
    bool restored() const { return restored_; }
    std::int64_t sleptMicroseconds() const { return slept_; }
    int reads() const { return reads_; }

    bool keysFromTerminal() const override { return keysFromTerminal_; }
    bool screenIsTerminal() const override { return screenIsTerminal_; }

    ReadResult read(std::span<std::uint8_t> buffer, std::optional<Millis> deadline) override {
        ++reads_;
        if (stop_) return {Input::Stop, 0};
        if (!arrivals_.empty()) {
            Arrival& next = arrivals_.front();
            if (deadline && *deadline < next.at) {
                now_ = std::max(now_, *deadline);
                return {Input::Nothing, 0};
            }
            now_ = std::max(now_, next.at);
            const std::size_t count = std::min(buffer.size(), next.bytes.size());
            std::copy_n(next.bytes.begin(), count, buffer.begin());
            next.bytes.erase(0, count);
            if (next.bytes.empty()) arrivals_.pop_front();
            return {Input::Bytes, count};
        }
        if (endOfInput_) return {Input::EndOfInput, 0};
        if (deadline) now_ = std::max(now_, *deadline);
        return {Input::Nothing, 0};
    }

    Millis now() override { return now_; }

    bool write(std::string_view bytes) override {
        if (screenGone_) return false;
        written_ += bytes;
        ++writes_;
        return true;
    }
    void loseScreen() { screenGone_ = true; }

    bool sleepMicroseconds(std::int64_t microseconds) override {
        slept_ += microseconds;
        now_ += microseconds / 1000;
        return !stop_;
    }

    void restore() override { restored_ = true; }

private:
    bool keysFromTerminal_;
    bool screenIsTerminal_;
    std::deque<Arrival> arrivals_;
    bool endOfInput_ = false;
    bool stop_ = false;
    bool screenGone_ = false;
    bool restored_ = false;
    std::string written_;
    int writes_ = 0;
    int reads_ = 0;
    Millis now_ = 0;
    std::int64_t slept_ = 0;
};

}  // namespace zuba::testing
