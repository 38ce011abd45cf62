#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "console/key.hpp"

namespace zuba {

// Keys pressed and not yet taken, oldest first. It grows as needed and never
// drops a key by itself; only the failure paths empty it on purpose. Storage
// is reused, so taking and adding keys does not allocate once it has grown.
class KeyQueue {
public:
    KeyQueue() : ring_(initialCapacity) {}

    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }

    void push(Key key) {
        if (size_ == ring_.size()) grow();
        ring_[(head_ + size_) % ring_.size()] = key;
        ++size_;
    }

    std::optional<Key> pop() {
        if (size_ == 0) return std::nullopt;
        const Key key = ring_[head_];
        head_ = (head_ + 1) % ring_.size();
        --size_;
        return key;
    }

    void clear() {
        head_ = 0;
        size_ = 0;
    }

private:
    static constexpr std::size_t initialCapacity = 256;

    void grow() {
        std::vector<Key> bigger(ring_.size() * 2);
        for (std::size_t i = 0; i < size_; ++i) bigger[i] = ring_[(head_ + i) % ring_.size()];
        ring_ = std::move(bigger);
        head_ = 0;
    }

    std::vector<Key> ring_;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
};

}  // namespace zuba
