#include "windows/cell_painter.hpp"

#include <span>

#include "console/text_mode.hpp"
#include "frontend/small_screen_notice.hpp"

namespace zuba {

std::string CellPainter::noticeFor(TerminalSize size) {
    std::string notice;
    appendSmallScreenNotice(size, "console", notice);
    return notice;
}

void CellPainter::invalidate() {
    pictureKnown_ = false;
    cursorShown_.reset();
    noticeShown_.reset();
}

// A console too small for the game keeps the notice at the end.
void CellPainter::paint(const Screen& screen, CursorLook cursor, TerminalSize size, Micros now, Frame frame) {
    const bool last = frame == Frame::Last;
    const bool tooSmall = !fitsTheGame(size);
    blinksCells_ = !tooSmall && !last && hasBlinkingCell(screen);
    if (tooSmall && (last || noticeShown_ == size)) return;
    WindowsCursor windowsCursor = windowsCursorOf(cursor);
    if (tooSmall) {
        composeNotice(noticeFor(size), size, wanted_);
        noticeShown_ = size;
        windowsCursor = WindowsCursor{};
    } else {
        noticeShown_.reset();
        composePicture(screen, last ? BlinkPhase::Shown : blinkPhaseAt(now), wanted_);
    }
    writeChangedRows();
    if (gone_) return;
    if (cursorShown_ != windowsCursor) {
        windows_.setCursor(windowsCursor);
        cursorShown_ = windowsCursor;
    }
    if (tooSmall) return;
    for (; beepsPending_ > 0; --beepsPending_) windows_.beep();
}

void CellPainter::writeChangedRows() {
    for (int r = 1; r <= screenRows; ++r) {
        const WindowsRow& wanted = wanted_[r - 1];
        const RowChange change = pictureKnown_ ? changeIn(shown_[r - 1], wanted) : RowChange{1, screenColumns};
        if (!change.changed()) continue;
        const auto cells = std::span(wanted).subspan(change.first - 1, change.last - change.first + 1);
        if (!windows_.writeCells(r, change.first, cells)) {
            gone_ = true;
            return;
        }
        shown_[r - 1] = wanted;
    }
    pictureKnown_ = true;
}

}  // namespace zuba
