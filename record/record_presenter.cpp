#include "record/record_presenter.hpp"

#include <utility>

namespace zuba {

RecordPresenter::RecordPresenter(ScreenIo& io, std::unique_ptr<KeySource> keys, Marks marks)
    : io_(io), keys_(std::move(keys)), marks_(marks) {
    output_.reserve(std::size_t{4} * 1024);
    lastSnapshot_.reserve(std::size_t{4} * 1024);
}

// A snapshot when the player is asked for something: a key or a typed line.
bool RecordPresenter::present(const Screen& screen, CursorLook cursor, Moment moment) {
    if (asksThePlayer(moment)) writeSnapshot(screen, cursor);
    return !gone_;
}

// A stop from the keys' terminal: the record goes on after it.
Wake RecordPresenter::awaitKeys(KeyQueue& keys) {
    const Wake wake = keys_->await(keys, std::nullopt);
    if (wake != Wake::Suspend) return wake;
    io_.suspend();
    return Wake::Ready;
}

void RecordPresenter::end(const Screen& screen, CursorLook place) {
    writeSnapshot(screen, place);
    io_.restore();
}

void RecordPresenter::writeSnapshot(const Screen& screen, CursorLook cursor) {
    if (gone_) return;
    output_.clear();
    appendSnapshot(screen, cursor, output_, marks_);
    if (output_ == lastSnapshot_) return;
    if (!io_.write(output_)) {
        gone_ = true;
        return;
    }
    lastSnapshot_.swap(output_);
}

}  // namespace zuba
