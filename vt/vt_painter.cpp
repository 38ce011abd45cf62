#include "vt/vt_painter.hpp"

namespace zuba {

namespace {

// How long the end of a run waits at most for the answers to the queries of
// the start, so that they do not reach the shell after the game.
constexpr Micros replyWaitMicroseconds = 200'000;

}  // namespace

VtPainter::VtPainter(ScreenIo& screen, const TerminalFeatures& features, std::string_view screenName, KeyInput* replies)
    : screen_(screen),
      replies_(replies),
      vt_(features, replies != nullptr ? Renderer::Queries::Asked : Renderer::Queries::None, screenName) {
    output_.reserve(std::size_t{16} * 1024);
}

void VtPainter::paint(const Screen& screen, CursorLook cursor, TerminalSize size, Micros now, Frame frame) {
    takeReplies();
    output_.clear();
    const int queryRounds = vt_.renderer().modes().queryRounds();
    vt_.draw(screen, cursor, size, now, frame, output_);
    begun_ = true;
    send();
    if (vt_.renderer().modes().queryRounds() != queryRounds && replies_ != nullptr) replies_->expectReplies();
    prepareEmergencyRestore();
}

void VtPainter::suspend(CursorLook place) {
    if (!begun_) return;
    takeReplies();
    output_.clear();
    vt_.appendSuspendRestore(place, output_);
    send();
    prepareEmergencyRestore();
}

// Keys that come meanwhile go unused, as at any end.
void VtPainter::finish() {
    if (begun_ && replies_ != nullptr) replies_->awaitReplies(screen_.now() + replyWaitMicroseconds);
}

void VtPainter::takeReplies() {
    if (replies_ == nullptr) return;
    const KeyDecoder::Replies& replies = replies_->replies();
    TerminalModes& modes = vt_.renderer().modes();
    if (replies.keyboardProtocol && !keyboardProtocolTaken_) {
        replies_->useKeyboardProtocol();
        modes.useKeyboardProtocol();
        keyboardProtocolTaken_ = true;
    }
    if (replies.controlStrings) modes.useControlStrings();
    if (replies.cursorShape) modes.rememberCursorShape(*replies.cursorShape);
    if (replies.cursorColour) modes.rememberCursorColour(*replies.cursorColour);
}

void VtPainter::prepareEmergencyRestore() {
    output_.clear();
    if (vt_.appendEmergencyRestore(output_)) screen_.prepareEmergencyRestore(output_);
}

void VtPainter::send() {
    if (output_.empty() || gone_) return;
    if (!screen_.write(output_)) gone_ = true;
}

}  // namespace zuba
