#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

namespace zuba::fuzz {

// The generated input, taken from the front a byte or a run of bytes at a
// time; once it is used up every byte reads as 0 and every run as empty.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : rest_(data, size) {}

    bool empty() const { return rest_.empty(); }
    std::size_t left() const { return rest_.size(); }

    std::uint8_t byte() {
        if (rest_.empty()) return 0;
        const std::uint8_t b = rest_.front();
        rest_ = rest_.subspan(1);
        return b;
    }

    std::span<const std::uint8_t> bytes(std::size_t wanted) {
        const std::size_t count = wanted < rest_.size() ? wanted : rest_.size();
        const std::span<const std::uint8_t> taken = rest_.first(count);
        rest_ = rest_.subspan(count);
        return taken;
    }

    std::span<const std::uint8_t> all() { return bytes(rest_.size()); }

private:
    std::span<const std::uint8_t> rest_;
};

// A broken invariant is a crash, so that libFuzzer keeps the input that broke it.
[[noreturn]] inline void broken(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
    std::abort();
}

}  // namespace zuba::fuzz

#define ZUBA_REQUIRE(condition) \
    ((condition) ? static_cast<void>(0) : ::zuba::fuzz::broken(#condition, __FILE__, __LINE__))
