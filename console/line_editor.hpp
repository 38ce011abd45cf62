#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/key.hpp"
#include "console/screen.hpp"

namespace zuba {

// The typed line as a step machine: start() where the prompt ended, then one
// key at a time through feed() until it answers Done or Break. It keeps the
// echo on the screen model up to date itself, wrapping and scrolling like
// printed text, and leaves the screen's cursor at the editing position.
class LineEditor {
public:
    static constexpr std::size_t maxLength = 255;

    enum class Mode : std::uint8_t { Overwrite, Insert };
    enum class Outcome : std::uint8_t { Editing, Done, Break };

    struct Step {
        Outcome outcome = Outcome::Editing;
        bool beep = false;  // the key was refused
    };

    // Begins an empty line in overwrite mode at the screen's cursor.
    void start(Screen& screen);
    Step feed(Key key, Screen& screen);

    // Puts the cursor after the last character, as a finished or broken line needs.
    void moveToEnd(Screen& screen);

    std::string_view text() const { return {reinterpret_cast<const char*>(text_.data()), length_}; }
    std::size_t position() const { return position_; }
    Mode mode() const { return mode_; }

private:
    Step controlKey(std::uint8_t code, Screen& screen);
    Step extendedKey(std::uint8_t scanCode);
    Step tab();
    bool putCharacter(std::uint8_t character);
    void erase(std::size_t from, std::size_t count);
    void backspace();
    void wordLeft();
    void wordRight();
    void markChanged(std::size_t from) { changedFrom_ = std::min(changedFrom_, from); }

    // Brings the echo up to date from changedFrom_ on and places the cursor.
    void redraw(Screen& screen);
    bool mustScrollFor(int cellOffset) const;
    void placeCursor(Screen& screen) const;
    int offsetOf(std::size_t index) const { return startOffset_ + static_cast<int>(index); }

    static constexpr std::size_t unchanged = maxLength + 1;

    std::array<std::uint8_t, maxLength> text_{};
    std::size_t length_ = 0;
    std::size_t position_ = 0;  // 0 is before the first character, length_ after the last
    Mode mode_ = Mode::Overwrite;
    int startOffset_ = 0;                  // cell of the first character, counted from row 1, column 1
    int promptRow_ = 1;                    // the row on which the line began, moved up by scrolling
    bool startedPastEdge_ = false;         // the prompt left the cursor in column 81
    std::size_t shownLength_ = 0;          // how many cells the echo covers on the screen
    std::size_t changedFrom_ = unchanged;  // first character whose cell is out of date
};

}  // namespace zuba
