#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/terminal_io.hpp"

namespace zuba::testing {

// A terminal for tests, behind the same seam as the real one: scripted input
// and changes of size arriving at given times, a clock that moves only when
// the console sleeps or waits for a deadline, and everything written kept
// for inspection. Asked to take another size (CSI 8 ; rows ; columns t), it
// keeps the request and, where it is told to, takes that size at once.
class FakeTerminal final : public TerminalIo {
public:
    // Where the keys come from: the terminal, whose bytes are decoded, or a
    // pipe, a byte a key.
    enum class Keys : std::uint8_t { FromTerminal, FromPipe };

    FakeTerminal(Keys keys, ScreenKind screen) : keysFromTerminal_(keys == Keys::FromTerminal), screen_(screen) {}

    // Input that is there from `atMillis` on.
    void type(std::string_view bytes, std::int64_t atMillis = 0) {
        arrivals_.push_back({std::string(bytes), atMillis * 1000});
    }
    // After the scripted input the keys run out, as a pipe does.
    void endInputAfterScript() { endOfInput_ = true; }
    // After the scripted input, a producer faster than its reader: `total`
    // bytes of `pattern` over and over, of which `waiting` can be read at
    // any moment, as from a pipe that a writer keeps full.
    void produce(std::string_view pattern, std::size_t total, std::size_t waiting) {
        producer_ = {std::string(pattern), total, waiting};
    }
    void requestStop() { stop_ = true; }
    // The next wait or sleep is told to suspend the run.
    void requestSuspend() { suspendNext_ = true; }
    void resize(TerminalSize size) {
        size_ = size;
        ++generation_;
    }
    // A new size from `atMillis` on, which wakes a wait or a sleep then, as
    // a player dragging the window's edge does.
    void resize(TerminalSize size, std::int64_t atMillis) { resizes_.push_back({size, atMillis * 1000}); }
    void takeAskedSizes() { takesAskedSizes_ = true; }
    const std::vector<TerminalSize>& sizesAsked() const { return sizesAsked_; }
    void loseScreen() { screenGone_ = true; }

    const std::string& written() const { return written_; }
    void clearWritten() { written_.clear(); }
    int writes() const { return writes_; }
    bool restored() const { return restored_; }
    int suspends() const { return suspends_; }
    std::int64_t sleptMicroseconds() const { return slept_; }
    int reads() const { return reads_; }
    std::size_t bytesRead() const { return bytesRead_; }
    bool inputLeft() const { return !arrivals_.empty(); }

    bool keysFromTerminal() const override { return keysFromTerminal_; }
    ScreenKind screenKind() const override { return screen_; }
    TerminalSize size() override { return size_; }
    std::uint32_t generation() override { return generation_; }
    bool tellsNewSizes() const override { return true; }

    ReadResult read(std::span<std::uint8_t> buffer, std::optional<Micros> deadline) override {
        ++reads_;
        if (stop_) return {Wake::Stop, 0};
        if (suspendNext_) {
            suspendNext_ = false;
            return {Wake::Suspend, 0};
        }
        if (resizeComesFirst(deadline)) return {Wake::Ready, 0};
        if (!arrivals_.empty()) {
            Arrival& next = arrivals_.front();
            if (deadline && *deadline < next.at) {
                now_ = std::max(now_, *deadline);
                return {Wake::Ready, 0};
            }
            now_ = std::max(now_, next.at);
            const std::size_t count = std::min(buffer.size(), next.bytes.size());
            std::copy_n(next.bytes.begin(), count, buffer.begin());
            next.bytes.erase(0, count);
            if (next.bytes.empty()) arrivals_.pop_front();
            bytesRead_ += count;
            return {Wake::Ready, count};
        }
        if (producer_.left() > 0) {
            const std::size_t count = std::min(buffer.size(), producer_.left());
            for (std::size_t i = 0; i < count; ++i)
                buffer[i] =
                    static_cast<std::uint8_t>(producer_.pattern[producer_.produced++ % producer_.pattern.size()]);
            bytesRead_ += count;
            return {Wake::Ready, count};
        }
        if (endOfInput_) return {Wake::EndOfInput, 0};
        if (deadline) now_ = std::max(now_, *deadline);
        return {Wake::Ready, 0};
    }

    std::size_t waitingBytes() override {
        std::size_t count = 0;
        for (const Arrival& arrival : arrivals_) {
            if (arrival.at > now_) return count;
            count += arrival.bytes.size();
        }
        return count + std::min(producer_.waiting, producer_.left());
    }

    Micros now() override { return now_; }

    bool write(std::string_view bytes) override {
        if (screenGone_) return false;
        written_ += bytes;
        ++writes_;
        noteSizesAsked(bytes);
        return true;
    }

    Wake sleepUntil(Micros deadline) override {
        if (stop_) return Wake::Stop;
        if (suspendNext_) {
            suspendNext_ = false;
            return Wake::Suspend;
        }
        if (resizeComesFirst(deadline)) return Wake::Ready;
        // A console that sleeps on with nothing left to come would hang the test.
        constexpr Micros aDay = 86'400'000'000;
        if (deadline > aDay) throw std::runtime_error("the console slept past a day of the fake clock");
        if (deadline > now_) {
            slept_ += deadline - now_;
            now_ = deadline;
        }
        return Wake::Ready;
    }

    void suspend() override {
        ++suspends_;
        ++generation_;
    }
    void restore() override { restored_ = true; }
    void prepareEmergencyRestore(std::string_view bytes) override { emergencyRestore_ = bytes; }
    const std::string& emergencyRestore() const { return emergencyRestore_; }

private:
    struct Resize {
        TerminalSize size;
        Micros at = 0;
    };

    // The next change of size, where it comes before the next input and the
    // deadline: the clock moves on to it and it is taken, as a wake-up.
    bool resizeComesFirst(std::optional<Micros> deadline) {
        if (resizes_.empty()) return false;
        const Micros at = resizes_.front().at;
        if ((deadline && *deadline < at) || (!arrivals_.empty() && arrivals_.front().at <= at)) return false;
        now_ = std::max(now_, at);
        resize(resizes_.front().size);
        resizes_.pop_front();
        return true;
    }

    void noteSizesAsked(std::string_view bytes) {
        constexpr std::string_view request = "\x1b[8;";
        for (std::size_t at = bytes.find(request); at != std::string_view::npos; at = bytes.find(request, at + 1)) {
            int numbers[2] = {0, 0};
            std::size_t i = at + request.size();
            for (int& n : numbers) {
                while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9') n = n * 10 + (bytes[i++] - '0');
                ++i;  // past ';' and then 't'
            }
            if (i > bytes.size() || bytes[i - 1] != 't') continue;
            sizesAsked_.push_back({numbers[0], numbers[1]});
            if (takesAskedSizes_) resize(sizesAsked_.back());
        }
    }

    struct Arrival {
        std::string bytes;
        Micros at = 0;
    };
    struct Producer {
        std::string pattern;
        std::size_t total = 0;
        std::size_t waiting = 0;
        std::size_t produced = 0;
        std::size_t left() const { return total - produced; }
    };

    bool keysFromTerminal_;
    ScreenKind screen_;
    TerminalSize size_;
    std::uint32_t generation_ = 0;
    std::deque<Arrival> arrivals_;
    Producer producer_;
    std::deque<Resize> resizes_;
    std::vector<TerminalSize> sizesAsked_;
    bool takesAskedSizes_ = false;
    bool endOfInput_ = false;
    bool stop_ = false;
    bool suspendNext_ = false;
    bool screenGone_ = false;
    bool restored_ = false;
    int suspends_ = 0;
    std::string written_;
    std::string emergencyRestore_;
    int writes_ = 0;
    int reads_ = 0;
    std::size_t bytesRead_ = 0;
    Micros now_ = 0;
    std::int64_t slept_ = 0;
};

}  // namespace zuba::testing
