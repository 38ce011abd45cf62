#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace zuba {

// A colour as a terminal reports it when asked (OSC 12 ; ?) and takes it
// back to set it again: "rgb:" and three channels of one to four hex digits
// each, such as xterm's "rgb:0000/0000/0000". Held inline and checked, so
// that only a colour, never other bytes, goes back to the terminal.
class ReportedColour {
public:
    static constexpr std::size_t longest = 18;  // "rgb:" and 4 + 1 + 4 + 1 + 4

    static constexpr std::optional<ReportedColour> parse(std::string_view text) {
        constexpr std::string_view prefix = "rgb:";
        if (!text.starts_with(prefix) || text.size() > longest) return std::nullopt;
        int channels = 1;
        int digits = 0;
        for (const char c : text.substr(prefix.size())) {
            if (c == '/' && digits > 0 && channels < 3) {
                ++channels;
                digits = 0;
            } else if (isHexDigit(c) && digits < 4) {
                ++digits;
            } else {
                return std::nullopt;
            }
        }
        if (channels != 3 || digits == 0) return std::nullopt;
        ReportedColour colour;
        for (const char c : text) colour.chars_[colour.size_++] = c;
        return colour;
    }

    constexpr std::string_view text() const { return {chars_.data(), size_}; }

    friend constexpr bool operator==(const ReportedColour& a, const ReportedColour& b) { return a.text() == b.text(); }

private:
    static constexpr bool isHexDigit(char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    std::array<char, longest> chars_{};
    std::size_t size_ = 0;
};

}  // namespace zuba
