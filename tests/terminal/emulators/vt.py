"""A small interpreter of what the game and a shell send to a terminal.

It rebuilds the text grid, the cursor, its shape and visibility, and the
colours asked for by OSC 12 from a recorded session, so that the harness reads
a typed line exactly instead of reading pixels. It knows the few sequences the
game sends and skips the rest whole.
"""

import re

ROWS = 25
COLUMNS = 80

_CSI = re.compile(r"\x1b\[([\x30-\x3f]*)([\x20-\x2f]*)([\x40-\x7e])")
_STRING = re.compile(r"\x1b([P\]_^X])(.*?)(\x07|\x1b\\)", re.S)


class Replay:
    def __init__(self):
        self.grid = [[" "] * COLUMNS for _ in range(ROWS)]
        self.row = 1
        self.column = 1
        self.wrap_pending = False
        self.autowrap = True
        self.cursor_visible = True
        self.cursor_shape = 0  # the last DECSCUSR parameter
        self.cursor_colour = None  # the last OSC 12 colour, as (r, g, b)
        self.beeps = 0

    def text(self, row, first=1, last=COLUMNS):
        return "".join(self.grid[row - 1][first - 1 : last])

    def feed(self, data):
        i = 0
        while i < len(data):
            c = data[i]
            if c == "\x1b":
                i = self._escape(data, i)
            elif c == "\a":
                self.beeps += 1
                i += 1
            elif c == "\r":
                self.column, self.wrap_pending = 1, False
                i += 1
            elif c == "\n":
                self._line_feed()
                i += 1
            elif c == "\b":
                self.column, self.wrap_pending = max(1, self.column - 1), False
                i += 1
            elif ord(c) < 0x20:
                i += 1
            else:
                self._put(c)
                i += 1

    def _line_feed(self):
        self.wrap_pending = False
        if self.row < ROWS:
            self.row += 1
        else:
            self.grid = self.grid[1:] + [[" "] * COLUMNS]

    def _put(self, c):
        if self.wrap_pending and self.autowrap:
            self.column = 1
            self._line_feed()
        self.grid[self.row - 1][self.column - 1] = c
        if self.column < COLUMNS:
            self.column += 1
        else:
            self.wrap_pending = True

    def _escape(self, data, i):
        m = _CSI.match(data, i)
        if m:
            self._csi(m.group(1), m.group(2), m.group(3))
            return m.end()
        m = _STRING.match(data, i)
        if m:
            if m.group(1) == "]":
                self._osc(m.group(2))
            return m.end()
        if data.startswith("\x1b[", i) or data.startswith("\x1b]", i) or data.startswith("\x1bP", i):
            return len(data)  # cut off at the end of the record
        return i + 2

    def _osc(self, body):
        number, _, value = body.partition(";")
        if number == "12":
            self.cursor_colour = parse_colour(value)

    def _csi(self, params, intermediates, final):
        numbers = [int(p) if p.isdigit() else 0 for p in params.lstrip("?<>=").split(";")] if params else []
        first = numbers[0] if numbers else 0
        by = max(first, 1)
        self.wrap_pending = self.wrap_pending and final == "m"
        if intermediates == " " and final == "q":
            self.cursor_shape = first
        elif intermediates:
            pass
        elif params.startswith("?") and final in "hl":
            on = final == "h"
            if 25 in numbers:
                self.cursor_visible = on
            if 7 in numbers:
                self.autowrap = on
        elif params[:1] in ("<", ">", "=", "?"):
            pass
        elif final in "Hf":
            self.row = min(max(first, 1), ROWS)
            self.column = min(max(numbers[1] if len(numbers) > 1 else 1, 1), COLUMNS)
        elif final == "A":
            self.row = max(1, self.row - by)
        elif final == "B":
            self.row = min(ROWS, self.row + by)
        elif final == "C":
            self.column = min(COLUMNS, self.column + by)
        elif final == "D":
            self.column = max(1, self.column - by)
        elif final == "G":
            self.column = min(max(first, 1), COLUMNS)
        elif final == "d":
            self.row = min(max(first, 1), ROWS)
        elif final == "K":
            self._erase_in_row(first)
        elif final == "J":
            self._erase_in_display(first)

    def _erase_in_row(self, mode):
        row = self.grid[self.row - 1]
        span = {0: range(self.column - 1, COLUMNS), 1: range(0, self.column), 2: range(COLUMNS)}
        for c in span.get(mode, ()):
            row[c] = " "

    def _erase_in_display(self, mode):
        if mode == 0:
            self._erase_in_row(0)
            for r in range(self.row, ROWS):
                self.grid[r] = [" "] * COLUMNS
        elif mode == 1:
            self._erase_in_row(1)
            for r in range(0, self.row - 1):
                self.grid[r] = [" "] * COLUMNS
        else:
            self.grid = [[" "] * COLUMNS for _ in range(ROWS)]


def parse_colour(value):
    """An X colour as OSC 12 carries it: #rgb, #rrggbb or rgb:r/g/b of 1 to 4 hex digits."""
    value = value.strip()
    m = re.fullmatch(r"#([0-9a-fA-F]{6})", value)
    if m:
        return tuple(int(m.group(1)[k : k + 2], 16) for k in (0, 2, 4))
    m = re.fullmatch(r"rgb:([0-9a-fA-F]{1,4})/([0-9a-fA-F]{1,4})/([0-9a-fA-F]{1,4})", value)
    if m:
        return tuple(int(h, 16) * 255 // (16 ** len(h) - 1) for h in m.groups())
    return None


def replay(data):
    screen = Replay()
    screen.feed(data)
    return screen
