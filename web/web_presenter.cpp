#include "web/web_presenter.hpp"

#include <emscripten.h>

#include "console/screen.hpp"
#include "web/browser_key.hpp"

namespace zuba {

namespace {

// The page reads the cells straight from the wasm memory: two bytes each,
// character then colour, row after row.
static_assert(sizeof(Cell) == 2 && sizeof(Screen::Row) == screenColumns * sizeof(Cell));

// The page's side of the seam, the calls it hands the runtime (page/game.js).
// Keys are queued there as the key events come, each already the PC key as
// the page keeps it, or dropped. `asks` marks a screen the player is asked
// something on: a key, a typed line or the end.
EM_JS(void, page_show, (const void* cells, int cursorLines, int row, int column, int colour, int beeps, bool asks),
      { Module['page']['show'](cells, cursorLines, row, column, colour, beeps, asks); });
EM_JS(void, page_read_screen, (), { Module['page']['readScreen'](); });
EM_JS(void, page_line_starts, (bool number), { Module['page']['lineStarts'](number); });
EM_JS(void, page_line_changed, (), { Module['page']['lineChanged'](); });
EM_JS(void, page_end, (), { Module['page']['end'](); });
EM_JS(int, page_next_key, (), { return Module['page']['nextKey'](); });
EM_ASYNC_JS(void, page_await_key, (), { await Module['page']['awaitKey'](); });
EM_ASYNC_JS(void, page_sleep, (double milliseconds), { await Module['page']['sleep'](milliseconds); });
EM_ASYNC_JS(void, page_park, (), { await new Promise(function(){}); });

}  // namespace

// A screen reader hears the prompt of a typed line with its screen, and then
// the line itself after each edit; every other screen at its wait for a key.
// The page is told whether a typed line takes a number, for a phone's keyboard.
bool WebPresenter::present(const Screen& screen, CursorLook cursor, Moment moment) {
    show(screen, cursor, asksThePlayer(moment) ? Shown::Asking : Shown::Passing);
    switch (moment) {
        case Moment::LineStart: page_line_starts(false); break;
        case Moment::NumberStart: page_line_starts(true); break;
        case Moment::LineKey: page_line_changed(); break;
        case Moment::KeyPoll:
        case Moment::Pause: break;
    }
    lineShown_ = moment == Moment::LineKey;
    return true;
}

Wake WebPresenter::awaitKeys(KeyQueue& keys) {
    if (!lineShown_) page_read_screen();
    page_await_key();
    for (int key = page_next_key(); key >= 0; key = page_next_key()) keys.push(keyOfPageKey(key));
    return Wake::Ready;
}

// The page's queue holds only the key events that came before the game took
// the processor: none can come while this runs.
void WebPresenter::discardWaitingKeys() {
    while (page_next_key() >= 0) {
    }
}

// Keys that come meanwhile wait in the page's queue: a pause reads none.
Wake WebPresenter::sleepFor(Micros duration) {
    page_sleep(static_cast<double>(duration) / 1000.0);
    return Wake::Ready;
}

void WebPresenter::end(const Screen& screen, CursorLook place) {
    show(screen, place, Shown::Asking);
    page_read_screen();
    page_end();
    page_park();
    __builtin_unreachable();
}

void WebPresenter::show(const Screen& screen, CursorLook cursor, Shown shown) {
    page_show(&screen.at(1, 1), litScanLines(cursor.shape), cursor.row, cursor.column, cursor.colour, beepsPending_,
              shown == Shown::Asking);
    beepsPending_ = 0;
}

}  // namespace zuba
