#include "terminal/terminal_presenter.hpp"

namespace zuba {

namespace {

// How long the end of a run waits at most for the answers to the queries of
// the start, so that they do not reach the shell after the game.
constexpr Micros replyWaitMicroseconds = 200'000;

}  // namespace

// The terminal is asked about itself only where its answers can be read,
// that is where the keys come from it too; elsewhere they would reach the shell.
TerminalPresenter::TerminalPresenter(TerminalIo& io, const TerminalFeatures& features)
    : ScreenPresenter(io.keysFromTerminal() ? KeysFrom::Screen : KeysFrom::Stream),
      io_(io),
      input_(io, keyHostOf(features)),
      vt_(features, input_.fromTerminal() ? Renderer::Queries::Asked : Renderer::Queries::None, "terminal"),
      generation_(io.generation()) {
    output_.reserve(std::size_t{16} * 1024);
}

bool TerminalPresenter::present(const Screen& screen, CursorLook cursor, Moment /*moment*/) {
    screen_ = &screen;
    cursor_ = cursor;
    draw(VtScreen::Frame::Ongoing);
    return !gone_;
}

// The answers to the start's queries are read before the end, so that they
// never reach the shell; keys that come meanwhile go unused, as at any end.
void TerminalPresenter::end(const Screen& screen, CursorLook place) {
    screen_ = &screen;
    cursor_ = place;
    if (begun_ && input_.fromTerminal() && !gone_) {
        input_.awaitReplies(io_.now() + replyWaitMicroseconds);
        takeReplies();
    }
    draw(VtScreen::Frame::Last);
    io_.restore();
}

// The first frame carries the queries about the terminal.
void TerminalPresenter::draw(VtScreen::Frame frame) {
    if (gone_ || screen_ == nullptr) return;
    output_.clear();
    const std::uint32_t generation = io_.generation();
    if (generation != generation_) {
        vt_.invalidate();
        generation_ = generation;
    }
    vt_.draw(*screen_, cursor_, io_.size(), io_.now(), frame, output_);
    blinksCells(vt_.blinksCells());
    const bool first = !begun_;
    begun_ = true;
    send();
    if (first && input_.fromTerminal()) input_.expectReplies();
    prepareEmergencyRestore();
}

void TerminalPresenter::takeReplies() {
    const KeyDecoder::Replies& replies = input_.replies();
    TerminalModes& modes = vt_.renderer().modes();
    if (replies.keyboardProtocol && !keyboardProtocolTaken_) {
        input_.useKeyboardProtocol();
        modes.useKeyboardProtocol();
        keyboardProtocolTaken_ = true;
    }
    if (replies.cursorShape) modes.rememberCursorShape(*replies.cursorShape);
    if (replies.cursorColour) modes.rememberCursorColour(*replies.cursorColour);
}

// The terminal is given back while the game is stopped and the whole screen
// drawn again when it goes on.
void TerminalPresenter::suspend() {
    if (begun_ && !gone_) {
        output_.clear();
        vt_.giveBack(cursor_, output_);
        send();
        prepareEmergencyRestore();
    }
    io_.suspend();
}

void TerminalPresenter::prepareEmergencyRestore() {
    output_.clear();
    if (vt_.appendEmergencyRestore(output_)) io_.prepareEmergencyRestore(output_);
}

void TerminalPresenter::send() {
    if (output_.empty() || gone_) return;
    if (!io_.write(output_)) gone_ = true;
}

}  // namespace zuba
