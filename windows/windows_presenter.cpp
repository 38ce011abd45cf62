#include "windows/windows_presenter.hpp"

#include <span>
#include <utility>

#include "console/small_screen_notice.hpp"
#include "console/text_mode.hpp"

namespace zuba {

namespace {

// A console that interprets VT sequences shows the PC's colours in the form
// it tells. It is asked nothing; the game blinks its text at the PC's rate
// itself, as a console blinks at a pace of its own or not at all; its
// cursor takes the underline and block shapes of DECSCUSR; its window's
// size is the player's.
constexpr TerminalFeatures vtConsole(TerminalFeatures::Colours colours) {
    return {
        .colours = colours,
        .cursor = TerminalFeatures::Cursor::Decscusr,
        .blink = TerminalFeatures::Blink::Emulated,
        .window = TerminalFeatures::Window::LeftAlone,
    };
}

bool sameCells(const Screen& a, const Screen& b) {
    for (int r = 1; r <= screenRows; ++r)
        if (a.row(r) != b.row(r)) return false;
    return true;
}

}  // namespace

WindowsPresenter::WindowsPresenter(ConsoleIo& console, std::unique_ptr<KeySource> keys)
    : ScreenPresenter(console.keysFromConsole() ? KeysFrom::Screen : KeysFrom::Stream),
      console_(console),
      keys_(std::move(keys)),
      vt_(vtConsole(console.vtColours()), Renderer::Queries::None, "console"),
      generation_(console.generation()) {
    output_.reserve(std::size_t{16} * 1024);
}

std::string WindowsPresenter::noticeFor(TerminalSize size) {
    std::string notice;
    appendSmallScreenNotice(size, "console", notice);
    return notice;
}

bool WindowsPresenter::present(const Screen& screen, CursorLook cursor, Moment /*moment*/) {
    keysAtPresent_ = keysTaken();
    presented_ = screen;
    screen_ = &screen;
    cursor_ = cursor;
    draw(VtScreen::Frame::Ongoing);
    return !gone_;
}

void WindowsPresenter::beep() {
    if (console_.drawing() == ConsoleIo::Drawing::Vt)
        vt_.beep();
    else
        ++beepsPending_;
}

// A window that closes with the game keeps its last screen until a key is
// pressed, unless that screen was shown already when the run's last key came
// (the report's "Hit any key to return to system"); keys pressed before the
// end do not close it.
void WindowsPresenter::end(const Screen& screen, CursorLook place) {
    screen_ = &screen;
    cursor_ = place;
    draw(VtScreen::Frame::Last);
    const bool lastScreenSeen = keysTaken() > keysAtPresent_ && sameCells(presented_, screen);
    if (console_.ownsWindow() && console_.keysFromConsole() && !toldToStop() && !lastScreenSeen && !gone_)
        awaitKeyToClose();
    console_.restore();
}

void WindowsPresenter::awaitKeyToClose() {
    KeyQueue pressed;
    keys_->discardWaiting();
    while (pressed.empty())
        if (keys_->await(pressed, std::nullopt) != Wake::Ready) break;
}

void WindowsPresenter::draw(VtScreen::Frame frame) {
    if (gone_ || screen_ == nullptr) return;
    const std::uint32_t generation = console_.generation();
    if (generation != generation_) {
        vt_.invalidate();
        pictureKnown_ = false;
        cursorShown_.reset();
        noticeShown_.reset();
        generation_ = generation;
    }
    if (console_.drawing() == ConsoleIo::Drawing::Vt)
        drawVt(frame);
    else
        drawCells(frame);
}

void WindowsPresenter::drawVt(VtScreen::Frame frame) {
    output_.clear();
    vt_.draw(*screen_, cursor_, console_.size(), console_.now(), frame, output_);
    blinksCells(vt_.blinksCells());
    if (!output_.empty() && !console_.writeVt(output_)) gone_ = true;
    output_.clear();
    if (vt_.appendEmergencyRestore(output_)) console_.prepareEmergencyRestore(output_);
}

// A console too small for the game keeps the notice at the end.
void WindowsPresenter::drawCells(VtScreen::Frame frame) {
    const bool last = frame == VtScreen::Frame::Last;
    const TerminalSize size = console_.size();
    const bool tooSmall = !fitsTheGame(size);
    blinksCells(!tooSmall && !last && hasBlinkingCell(*screen_));
    if (tooSmall && (last || noticeShown_ == size)) return;
    ConsoleCursor cursor = consoleCursorOf(cursor_);
    if (tooSmall) {
        composeNotice(noticeFor(size), size, wanted_);
        noticeShown_ = size;
        cursor = ConsoleCursor{};
    } else {
        noticeShown_.reset();
        composePicture(*screen_, last || blinkShownAt(console_.now()), wanted_);
    }
    writeChangedRows();
    if (gone_) return;
    if (cursorShown_ != cursor) {
        console_.setCursor(cursor);
        cursorShown_ = cursor;
    }
    if (tooSmall) return;
    for (; beepsPending_ > 0; --beepsPending_) console_.beep();
}

void WindowsPresenter::writeChangedRows() {
    for (int r = 1; r <= screenRows; ++r) {
        const ConsoleRow& wanted = wanted_[r - 1];
        const RowChange change = pictureKnown_ ? changeIn(shown_[r - 1], wanted) : RowChange{1, screenColumns};
        if (!change.changed()) continue;
        const auto cells = std::span(wanted).subspan(change.first - 1, change.last - change.first + 1);
        if (!console_.writeCells(r, change.first, cells)) {
            gone_ = true;
            return;
        }
        shown_[r - 1] = wanted;
    }
    pictureKnown_ = true;
}

}  // namespace zuba
