#pragma once

#include <string>

#include "console/presenter.hpp"
#include "console/terminal_io.hpp"
#include "record/snapshot.hpp"
#include "terminal/key_input.hpp"

namespace zuba {

// The game written down as a record, for a screen that is a file, a pipe
// or a terminal that cannot place the cursor: a snapshot of the screen each
// time the game starts to wait for the player, and once at the end,
// whenever it differs from the one before. A file or a pipe gets the
// snapshots with their marks of colour and cursor, a terminal as plain
// text. Pauses take no time and a failure report waits for no key.
class RecordPresenter final : public Presenter {
public:
    RecordPresenter(TerminalIo& io, Marks marks);

    bool present(const Screen& screen, CursorLook cursor, Moment moment) override;
    void beep() override {}
    bool showsGame() override { return true; }
    Wake awaitKeys(KeyQueue& keys) override;
    void discardWaitingKeys() override { input_.discardWaiting(); }
    Wake awaitViewChange(KeyQueue& /*keys*/) override { return Wake::Ready; }
    Wake sleepFor(Micros /*duration*/) override { return Wake::Ready; }
    bool asksForReportKey() const override { return false; }
    void end(const Screen& screen, CursorLook place) override;

private:
    void writeSnapshot(const Screen& screen, CursorLook cursor);

    TerminalIo& io_;
    KeyInput input_;
    Marks marks_;
    std::string output_;        // the snapshot being put together, reused
    std::string lastSnapshot_;  // the last snapshot written
    bool gone_ = false;         // writing the record failed: nothing more is written
};

}  // namespace zuba
