#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// Code page 437, the character set of the PC's text display. Every text of the
// game is held in it; the terminal speaks UTF-8, so characters are turned into
// Unicode on their way out and back into code page 437 on their way in.
namespace zuba::cp437 {

// The Unicode character of each code page 437 glyph. Code 0 shows as a blank.
inline constexpr std::array<char32_t, 256> unicode = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022', U'\u25D8', U'\u25CB',
    U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C', U'\u25BA', U'\u25C4', U'\u2195', U'\u203C',
    U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8', U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194',
    U'\u25B2', U'\u25BC', U' ',      U'!',      U'"',      U'#',      U'$',      U'%',      U'&',      U'\'',
    U'(',      U')',      U'*',      U'+',      U',',      U'-',      U'.',      U'/',      U'0',      U'1',
    U'2',      U'3',      U'4',      U'5',      U'6',      U'7',      U'8',      U'9',      U':',      U';',
    U'<',      U'=',      U'>',      U'?',      U'@',      U'A',      U'B',      U'C',      U'D',      U'E',
    U'F',      U'G',      U'H',      U'I',      U'J',      U'K',      U'L',      U'M',      U'N',      U'O',
    U'P',      U'Q',      U'R',      U'S',      U'T',      U'U',      U'V',      U'W',      U'X',      U'Y',
    U'Z',      U'[',      U'\\',     U']',      U'^',      U'_',      U'`',      U'a',      U'b',      U'c',
    U'd',      U'e',      U'f',      U'g',      U'h',      U'i',      U'j',      U'k',      U'l',      U'm',
    U'n',      U'o',      U'p',      U'q',      U'r',      U's',      U't',      U'u',      U'v',      U'w',
    U'x',      U'y',      U'z',      U'{',      U'|',      U'}',      U'~',      U'\u2302', U'\u00C7', U'\u00FC',
    U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7', U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF',
    U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5', U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2',
    U'\u00FB', U'\u00F9', U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA', U'\u00BF', U'\u2310',
    U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB', U'\u2591', U'\u2592', U'\u2593', U'\u2502',
    U'\u2524', U'\u2561', U'\u2562', U'\u2556', U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C',
    U'\u255B', U'\u2510', U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567', U'\u2568', U'\u2564',
    U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B', U'\u256A', U'\u2518', U'\u250C', U'\u2588',
    U'\u2584', U'\u258C', U'\u2590', U'\u2580', U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3',
    U'\u00B5', U'\u03C4', U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248', U'\u00B0', U'\u2219',
    U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};

// The C0 control characters and DEL, numbered alike in ASCII and Unicode: in
// a text or a typed character they would be a command or a control key, not a glyph.
constexpr bool isControlCharacter(char32_t c) { return c < 0x20 || c == 0x7F; }

// The code page 437 code of a Unicode character typed or written in the
// source; none for a character that the code page lacks. The control
// characters 1 to 31 are not looked up here: as bytes they are control keys.
constexpr std::optional<std::uint8_t> fromUnicode(char32_t c) {
    if (c >= 0x20 && c < 0x7F) return static_cast<std::uint8_t>(c);
    if (c < 0x20) return std::nullopt;
    for (std::size_t code = 1; code < unicode.size(); ++code) {
        if (code == 0x20) code = 0x7F;
        if (unicode[code] == c) return static_cast<std::uint8_t>(code);
    }
    return std::nullopt;
}

// A glyph as the UTF-8 bytes that the terminal is sent.
struct Utf8Glyph {
    std::array<char, 3> bytes{};
    std::uint8_t size = 0;
    constexpr std::string_view view() const { return {bytes.data(), size}; }
};

constexpr Utf8Glyph encodeUtf8(char32_t c) {
    Utf8Glyph g;
    if (c < 0x80) {
        g.bytes[0] = static_cast<char>(c);
        g.size = 1;
    } else if (c < 0x800) {
        g.bytes[0] = static_cast<char>(0xC0 | (c >> 6));
        g.bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
        g.size = 2;
    } else {  // code page 437 has nothing beyond the basic plane
        g.bytes[0] = static_cast<char>(0xE0 | (c >> 12));
        g.bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        g.bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
        g.size = 3;
    }
    return g;
}

inline constexpr std::array<Utf8Glyph, 256> utf8Glyphs = [] {
    std::array<Utf8Glyph, 256> glyphs{};
    for (std::size_t code = 0; code < glyphs.size(); ++code) glyphs[code] = encodeUtf8(unicode[code]);
    return glyphs;
}();

constexpr std::string_view glyph(std::uint8_t code) { return utf8Glyphs[code].view(); }

// Compile-time conversion of the UTF-8 literals in the source into code page
// 437. A character that the code page lacks, or broken UTF-8, stops the build.
template <std::size_t N>
struct Utf8Literal {
    char chars[N]{};
    consteval Utf8Literal(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) chars[i] = s[i];
    }
    consteval std::size_t bytes() const { return N - 1; }
};

struct DecodedUtf8 {
    char32_t character;
    std::size_t length;
};

// The first character of `s` (at least one byte available); none where its
// bytes are no UTF-8.
constexpr std::optional<DecodedUtf8> decodeUtf8(const char* s, std::size_t available) {
    const auto lead = static_cast<unsigned char>(s[0]);
    if (lead < 0x80) return DecodedUtf8{lead, 1};
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || length > available) return std::nullopt;
    char32_t c = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(s[i]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (next & 0x3F);
    }
    return DecodedUtf8{c, length};
}

constexpr DecodedUtf8 decodeLiteralChar(const char* s, std::size_t available) {
    const std::optional<DecodedUtf8> decoded = decodeUtf8(s, available);
    if (!decoded) throw "broken UTF-8 in a game text";
    return *decoded;
}

template <Utf8Literal S>
constexpr std::size_t convertedLength() {
    std::size_t count = 0;
    for (std::size_t i = 0; i < S.bytes(); i += decodeLiteralChar(S.chars + i, S.bytes() - i).length) ++count;
    return count;
}

template <Utf8Literal S>
struct Converted {
    static constexpr std::array<char, convertedLength<S>()> text = [] {
        std::array<char, convertedLength<S>()> out{};
        std::size_t n = 0;
        for (std::size_t i = 0; i < S.bytes();) {
            const DecodedUtf8 d = decodeLiteralChar(S.chars + i, S.bytes() - i);
            const auto code = fromUnicode(d.character);
            if (!code) throw "a game text holds a character that code page 437 lacks";
            out[n++] = static_cast<char>(*code);
            i += d.length;
        }
        return out;
    }();
};

template <Utf8Literal S>
consteval std::string_view convert() {
    return {Converted<S>::text.data(), Converted<S>::text.size()};
}

}  // namespace zuba::cp437
