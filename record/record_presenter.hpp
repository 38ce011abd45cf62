#pragma once

#include <memory>
#include <string>

#include "console/presenter.hpp"
#include "frontend/key_source.hpp"
#include "frontend/screen_io.hpp"
#include "record/snapshot.hpp"

namespace zuba {

// The game written down as a record, for a screen that is a file, a pipe
// or a terminal that cannot place the cursor: a snapshot of the screen each
// time the game starts to wait for the player, and once at the end,
// whenever it differs from the one before. A file or a pipe gets the
// snapshots with their marks of colour and cursor, a terminal as plain
// text. Pauses take no time and a failure report waits for no key. The
// record is written to the screen's I/O; its keys come from
// the source it is given.
class RecordPresenter final : public Presenter {
public:
    RecordPresenter(ScreenIo& io, std::unique_ptr<KeySource> keys, Marks marks);

    bool present(const Screen& screen, CursorLook cursor, Moment moment) override;
    void beep() override {}
    bool showsGame() override { return true; }
    Wake awaitKeys(KeyQueue& keys) override;
    void discardWaitingKeys() override { keys_->discardWaiting(); }
    Wake awaitViewChange(KeyQueue& /*keys*/) override { return Wake::Ready; }
    Wake sleepFor(Micros /*duration*/) override { return Wake::Ready; }
    bool asksForReportKey() const override { return false; }
    void end(const Screen& screen, CursorLook place) override;

private:
    void writeSnapshot(const Screen& screen, CursorLook cursor);

    ScreenIo& io_;
    std::unique_ptr<KeySource> keys_;
    Marks marks_;
    std::string output_;        // the snapshot being put together, reused
    std::string lastSnapshot_;  // the last snapshot written
    bool gone_ = false;         // writing the record failed: nothing more is written
};

}  // namespace zuba
