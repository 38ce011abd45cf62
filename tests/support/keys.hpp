#pragma once

#include <cstdint>
#include <optional>

#include "console/key.hpp"

namespace zuba::testing {

// The PC's keys as the key tests' tables write them: a character by its code
// in code page 437, an extended key by its scan code, and no key at all.
constexpr Key ch(std::uint8_t code) { return Key::character(code); }
constexpr Key ext(std::uint8_t scanCode) { return Key::extended(scanCode); }
constexpr std::optional<Key> none = std::nullopt;

}  // namespace zuba::testing
