#include "web/web_presenter.hpp"

#include <emscripten.h>

#include "console/screen.hpp"

namespace zuba {

namespace {

// The page reads the cells straight from the wasm memory: two bytes each,
// character then colour, row after row.
static_assert(sizeof(Cell) == 2 && sizeof(Screen::Row) == screenColumns * sizeof(Cell));

// The moment the page is told of; the end is the last one.
constexpr int endMoment = 4;

// The page's side of the seam, in page.js. Keys are queued there as the key
// events come, each already the PC key (kind * 256 + code) or dropped.
EM_JS(void, page_show, (const void* cells, int shape, int row, int column, int colour, int beeps, int moment),
      { zubaShow(cells, shape, row, column, colour, beeps, moment); });
EM_JS(int, page_next_key, (), { return zubaNextKey(); });
EM_ASYNC_JS(void, page_await_key, (), { await zubaAwaitKey(); });
EM_ASYNC_JS(void, page_sleep, (double milliseconds), { await zubaSleep(milliseconds); });
EM_ASYNC_JS(void, page_park, (), { await new Promise(function(){}); });

}  // namespace

bool WebPresenter::present(const Screen& screen, CursorLook cursor, Moment moment) {
    show(screen, cursor, static_cast<int>(moment));
    return true;
}

WebPresenter::Wake WebPresenter::awaitKeys(KeyQueue& keys) {
    page_await_key();
    for (int key = page_next_key(); key >= 0; key = page_next_key())
        keys.push({static_cast<Key::Kind>(key >> 8), static_cast<std::uint8_t>(key & 0xff)});
    return Wake::Ready;
}

// The page's queue holds only the key events that came before the game took
// the processor: none can come while this runs.
void WebPresenter::discardWaitingKeys() {
    while (page_next_key() >= 0) {
    }
}

// Keys that come meanwhile wait in the page's queue: a pause reads none.
WebPresenter::Wake WebPresenter::sleepFor(Micros duration) {
    page_sleep(static_cast<double>(duration) / 1000.0);
    return Wake::Ready;
}

void WebPresenter::end(const Screen& screen, CursorLook place) {
    show(screen, place, endMoment);
    page_park();
    __builtin_unreachable();
}

void WebPresenter::show(const Screen& screen, CursorLook cursor, int moment) {
    page_show(&screen.at(1, 1), static_cast<int>(cursor.shape), cursor.row, cursor.column, cursor.colour, beepsPending_,
              moment);
    beepsPending_ = 0;
}

}  // namespace zuba
