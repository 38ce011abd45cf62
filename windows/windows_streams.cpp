/*
 * Serves redirected standard input and output. A detached thread reads input ahead into a buffer
 * shared under a lock, and read hands those bytes out, waiting on the buffer's event together with
 * the system's wake event, so that a stop request can end a wait for input. Output goes straight
 * to the standard handle, with no thread or buffer between.
 */
#include "windows/windows_streams.hpp"

#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace zuba {

// The bytes of a pipe or a file, read ahead by a thread of their own up to a
// bound, and waited for together with the wake event.
struct WindowsStreams::Pipe {
    static constexpr std::size_t capacity = 64 * 1024;
    HANDLE input = nullptr;
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // manual-reset: bytes wait, or the end came
    std::mutex lock;
    std::condition_variable room;
    std::string bytes;  // read and not yet taken
    bool ended = false;

    void readAhead() {
        char chunk[4096];
        for (;;) {
            {
                std::unique_lock<std::mutex> held(lock);
                // The bound is checked before a chunk is read, so the buffer can pass it by almost
                // one chunk: 65535 bytes held and 4096 more make 69631, still within what the
                // constructor reserves.
                room.wait(held, [&] { return bytes.size() < capacity; });
            }
            // The lock is not held here: ReadFile may block for long, and read must still be able
            // to take bytes or see a stop.
            DWORD got = 0;
            const bool read = ReadFile(input, chunk, sizeof chunk, &got, nullptr) != FALSE;
            const std::lock_guard<std::mutex> held(lock);
            if (!read || got == 0) {
                ended = true;
                SetEvent(ready);
                return;
            }
            bytes.append(chunk, got);
            SetEvent(ready);
        }
    }
};

WindowsStreams::WindowsStreams(SystemApi& system) : system_(system), output_(GetStdHandle(STD_OUTPUT_HANDLE)) {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    // A console handle also leaves pipe_ empty, and read then reports the end of input at once.
    if (input == nullptr || input == INVALID_HANDLE_VALUE || GetConsoleMode(input, &mode)) return;
    pipe_ = std::make_shared<Pipe>();
    pipe_->input = input;
    pipe_->bytes.reserve(Pipe::capacity + 4096);
    std::thread([pipe = pipe_] { pipe->readAhead(); }).detach();
}

KeyStream::ReadResult WindowsStreams::read(std::span<std::uint8_t> buffer, std::optional<Micros> deadline) {
    if (!pipe_) return {Wake::EndOfInput, 0};
    for (;;) {
        if (system_.stopRequested()) return {Wake::Stop, 0};
        {
            const std::lock_guard<std::mutex> held(pipe_->lock);
            if (!pipe_->bytes.empty()) {
                const std::size_t count = std::min(buffer.size(), pipe_->bytes.size());
                std::memcpy(buffer.data(), pipe_->bytes.data(), count);
                pipe_->bytes.erase(0, count);
                // Reset under the lock that guards the append, so no new bytes lose their signal.
                // After the end the event stays set.
                if (pipe_->bytes.empty() && !pipe_->ended) ResetEvent(pipe_->ready);
                pipe_->room.notify_one();
                return {Wake::Ready, count};
            }
            // Tested only once the buffer is empty, so the last bytes are delivered before the end
            // is reported.
            if (pipe_->ended) return {Wake::EndOfInput, 0};
        }
        HANDLE handles[2] = {system_.wakeEvent(), pipe_->ready};
        const DWORD woken = WaitForMultipleObjects(2, handles, FALSE, system_.millisUntil(deadline));
        // A passed deadline is Ready with no bytes, not an end.
        if (woken == WAIT_TIMEOUT) return {Wake::Ready, 0};
        if (woken == WAIT_FAILED) return {Wake::EndOfInput, 0};
    }
}

// What the reading thread has read ahead and not yet handed over.
std::size_t WindowsStreams::waitingBytes() {
    if (!pipe_) return 0;
    const std::lock_guard<std::mutex> held(pipe_->lock);
    return pipe_->bytes.size();
}

bool WindowsStreams::write(std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!WriteFile(output_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written == 0)
            return false;
        // WriteFile may take only part of the bytes; the rest goes round again.
        bytes.remove_prefix(written);
    }
    return true;
}

}  // namespace zuba
