// Micro-benchmarks of the console's hot parts: the renderer's frame, the key
// decoder, and the two answer readers.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/answer.hpp"
#include "console/key_queue.hpp"
#include "console/screen.hpp"
#include "vt/key_decoder.hpp"
#include "vt/renderer.hpp"

namespace {

constexpr std::size_t frameCapacity = 64 * std::size_t{1024};

// The terminal of the whole-program walk: 256 colours, DECSCUSR cursors.
constexpr zuba::TerminalFeatures walkFeatures{zuba::TerminalFeatures::Colours::Palette256,
                                              zuba::TerminalFeatures::Cursor::Decscusr};

// A screen with every cell written: letters and code page 437's own glyphs
// (a-umlaut, o-umlaut, box drawing), in colours that change along each row.
zuba::Screen fullScreen(int variant) {
    constexpr std::array<std::uint8_t, 6> extra = {0x84, 0x94, 0x8E, 0xC4, 0xB3, 0xDB};
    zuba::Screen screen;
    for (int r = 1; r <= zuba::screenRows; ++r) {
        screen.moveCursor(r, 1);
        for (int c = 1; c <= zuba::screenColumns; ++c) {
            const int n = r * 7 + c + variant * 3;
            screen.setColour(static_cast<std::uint8_t>((c / 10 + r + variant) % 15 + 1));
            const std::uint8_t character = n % 11 == 0 ? extra[static_cast<std::size_t>(n / 11) % extra.size()]
                                                       : static_cast<std::uint8_t>('A' + n % 26 + (variant % 2) * 32);
            screen.writeCharacter(character);
        }
    }
    return screen;
}

// Renders the two screens in turn, each frame against the other screen.
void alternateFrames(benchmark::State& state, const zuba::Screen (&screens)[2]) {
    zuba::Renderer renderer(walkFeatures);
    std::string out;
    out.reserve(frameCapacity);
    renderer.frame(screens[1], {}, out);  // the first frame: the queries and the clear
    std::size_t which = 0;
    std::size_t bytes = 0;
    for (auto iteration : state) {
        static_cast<void>(iteration);
        out.clear();
        renderer.frame(screens[which], {}, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        bytes += out.size();
        which ^= 1;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["frame_bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}

// Every cell of the screen changes from one frame to the next.
void rendererWholeScreen(benchmark::State& state) {
    const zuba::Screen screens[2] = {fullScreen(0), fullScreen(1)};
    alternateFrames(state, screens);
}
BENCHMARK(rendererWholeScreen);

// One character of a screen full of text changes from one frame to the next.
void rendererOneCharacter(benchmark::State& state) {
    zuba::Screen screens[2] = {fullScreen(0), fullScreen(0)};
    screens[1].moveCursor(12, 40);
    screens[1].setColour(14);
    screens[1].writeCharacter('#');
    alternateFrames(state, screens);
}
BENCHMARK(rendererOneCharacter);

// What terminals send while someone types and edits: text, UTF-8, arrows,
// function keys in their several encodings, and keys with Shift, Ctrl or Alt.
std::vector<std::uint8_t> mixedStream() {
    constexpr std::string_view pieces[] = {
        "Zuba tiet\xc3\xa4\xc3\xa4 mik\xc3\xa4 on \xc3\x96\xc3\x84 \xc3\x85 ",  // text and UTF-8
        "\x1b[A\x1b[B\x1b[C\x1b[D",                                             // arrows
        "\x1bOA\x1bOD",                                                         // arrows, application mode
        "\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[15~\x1b[17~\x1b[24~",                     // F1 to F4, F5, F6, F12
        "\x1b[[A\x1b[[E",                                                       // the Linux console's F1 and F5
        "\x1b[1;5C\x1b[1;5D\x1b[1;2A\x1b[1;3B",                                 // Ctrl, Shift and Alt arrows
        "\x1b[1;2P\x1b[15;5~\x1b[3;5~\x1b[1;5F",                                // modified function and editing keys
        "\x1b[H\x1b[F\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[Z",  // Home, End, Insert, Delete, pages, back tab
        "\x1bx\0331",                                      // Alt with a letter and a digit
        "1234\r\x7f\x08\t",                                // digits, Enter, Backspace, Tab
    };
    std::vector<std::uint8_t> bytes;
    while (bytes.size() < 4096)
        for (std::string_view piece : pieces) bytes.insert(bytes.end(), piece.begin(), piece.end());
    return bytes;
}

void keyDecoderFeed(benchmark::State& state) {
    const std::vector<std::uint8_t> stream = mixedStream();
    zuba::KeyDecoder decoder;
    zuba::KeyQueue keys;
    std::size_t keysDecoded = 0;
    for (auto iteration : state) {
        static_cast<void>(iteration);
        decoder.feed(stream, 0, keys);
        keysDecoded += keys.size();
        keys.clear();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(stream.size() * state.iterations()));
    state.counters["stream_bytes"] = static_cast<double>(stream.size());
    state.counters["keys_per_stream"] = static_cast<double>(keysDecoded) / static_cast<double>(state.iterations());
}
BENCHMARK(keyDecoderFeed);

// Typed lines as players type them (code page 437: 0x84 is a-umlaut).
constexpr std::string_view textLines[] = {
    "Zuba",
    "  en tied\x84  ",
    "\"Zuba, Z\"",
    "Zuba, Z",
    "1234",
    "",
    "   \"quoted\"   ",
    "a rather longer answer that a player might type on the line",
};

// Reads the lines in turn, one line an iteration.
template <std::size_t N, typename Reader>
void readLines(benchmark::State& state, const std::string_view (&lines)[N], Reader reader) {
    std::size_t i = 0;
    for (auto iteration : state) {
        static_cast<void>(iteration);
        benchmark::DoNotOptimize(reader(lines[i]));
        i = (i + 1) % N;
    }
    state.SetItemsProcessed(state.iterations());
}

void readTextAnswer(benchmark::State& state) { readLines(state, textLines, zuba::readTextAnswer); }
BENCHMARK(readTextAnswer);

constexpr std::string_view numberLines[] = {
    "", "42", "  -17  ", "3.5", "-2.5E2", "1 2 3", "&HFF", "&O17", "32767", "99999", "1.5#", "abc", "1e5", "&H8000",
};

void readNumberAnswer(benchmark::State& state) { readLines(state, numberLines, zuba::readNumberAnswer); }
BENCHMARK(readNumberAnswer);

}  // namespace

BENCHMARK_MAIN();
