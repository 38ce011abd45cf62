#include "vt/vt_screen.hpp"

#include "console/text_mode.hpp"
#include "frontend/small_screen_notice.hpp"
#include "vt/control_sequences.hpp"

namespace zuba {

VtScreen::VtScreen(const TerminalFeatures& features, Renderer::Queries queries, std::string_view screenName)
    : renderer_(features, queries), screenName_(screenName) {
    notice_.reserve(256);
}

// The notice is worded once for each size it is shown at.
void VtScreen::draw(const Screen& screen, CursorLook cursor, TerminalSize size, Micros now, Painter::Frame frame,
                    std::string& out) {
    renderer_.modes().noteSize(size);
    const bool last = frame == Painter::Frame::Last;
    const bool tooSmall = !fitsTheGame(size);
    if (renderer_.emulatesBlink()) renderer_.setBlinkPhase(last ? BlinkPhase::Shown : blinkPhaseAt(now));
    blinksCells_ = renderer_.emulatesBlink() && !tooSmall && !last && hasBlinkingCell(screen);
    if (tooSmall) {
        if (!renderer_.showsNotice()) {
            notice_.clear();
            appendSmallScreenNotice(size, screenName_, notice_);
        }
        renderer_.notice(notice_, size, out);
    } else {
        renderer_.frame(screen, cursor, out);
        out.append(beepsPending_, '\a');
    }
    beepsPending_ = 0;
    if (last) {
        renderer_.leave(cursor, out);
        renderer_.modes().restoreSize(out);
        if (renderer_.drawsOnAlternateScreen()) printLast(screen, cursor, size, out);
    }
}

// What the alternate screen showed, the game or the notice, stays on the
// terminal's own screen once the run has left it.
void VtScreen::printLast(const Screen& screen, CursorLook cursor, TerminalSize size, std::string& out) {
    if (fitsTheGame(size))
        renderer_.printPicture(screen, cursor, out);
    else
        renderer_.printNotice(notice_, size, out);
}

void VtScreen::appendSuspendRestore(CursorLook place, std::string& out) { renderer_.leave(place, out); }

bool VtScreen::appendEmergencyRestore(std::string& out) {
    if (renderer_.modes().version() == modesVersion_) return false;
    modesVersion_ = renderer_.modes().version();
    out += control::synchronizedEnd;  // a frame may be cut off halfway
    renderer_.modes().appendUndone(out);
    return true;
}

}  // namespace zuba
