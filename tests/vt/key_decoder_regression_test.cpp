// Inputs that the fuzz targets found to break the console, kept as ordinary
// tests. They show their worst under the sanitizers (the g++ build with
// AddressSanitizer and UndefinedBehaviorSanitizer), where undefined behaviour
// stops the test.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "console/key_queue.hpp"
#include "vt/key_decoder.hpp"

namespace zuba {
namespace {

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A DECRQSS reply "ESC P 1 $ r ... SP q ESC \" whose middle is no cursor
// shape of one or two digits. Anyone can type or paste such bytes; the
// decoder must drop them as the string they are, reading no shape out of
// them, and its reading of the digits must not overflow.
struct LongShapeCase {
    const char* name;
    std::string middle;
};

void PrintTo(const LongShapeCase& c, std::ostream* out) { *out << c.name; }

class ShapeReplyFromTheKeyboard : public ::testing::TestWithParam<LongShapeCase> {};

TEST_P(ShapeReplyFromTheKeyboard, IsDroppedWithoutAShape) {
    KeyDecoder decoder;
    KeyQueue keys;
    decoder.feed(bytesOf("\x1bP1$r" + GetParam().middle + " q\x1b\\"), 0, keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_FALSE(decoder.deadline().has_value());
    EXPECT_FALSE(decoder.replies().cursorShape.has_value());

    // The keys after it come through as ever.
    decoder.feed(bytesOf("1"), 1, keys);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys.pop(), Key::character('1'));
}

INSTANTIATE_TEST_SUITE_P(FuzzRegression, ShapeReplyFromTheKeyboard,
                         ::testing::Values(LongShapeCase{"twenty_nines", std::string(20, '9')},
                                           LongShapeCase{"eleven_digits", "12345678901"},
                                           // The fuzzer's own find: colons and bytes above 127 between the digits.
                                           LongShapeCase{"colons_and_high_bytes",
                                                         "4\xff\xff:::::::::::::::::::\xff.4\xff\xff\xff."},
                                           LongShapeCase{"high_bytes", std::string(30, '\xff')}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zuba
