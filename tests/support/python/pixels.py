"""Screenshots of the X server read as pixels, and the text grid found in them.

The grid is located from the title screen's own text rather than from the
window, since every terminal puts its own borders, padding, menus and
scrollbars around the cells.
"""

import struct
import subprocess
from collections import Counter
from pathlib import Path

COLUMNS = 80  # the game's screen, whose cells a grid holds
BLACK = (0, 0, 0)
# Writes RGB pixels as a PNG file, by the PNG writer of the browser edition's build tools.
PNG_WRITER = Path(__file__).resolve().parents[1] / "rgb_png.mjs"


class Image:
    """An XWD image of a 24-bit TrueColor screen, as xwd -root writes it."""

    def __init__(self, data):
        fields = struct.unpack(">25I", data[:100])
        header_size, width, height = fields[0], fields[4], fields[5]
        byte_order, bits_per_pixel, bytes_per_line, colours = fields[7], fields[11], fields[12], fields[19]
        if bits_per_pixel not in (24, 32):
            raise ValueError(f"screenshot has {bits_per_pixel} bits per pixel, 24 or 32 expected")
        self.width, self.height = width, height
        self._bytes = bits_per_pixel // 8
        self._stride = bytes_per_line
        self._pixels = data[header_size + colours * 12 :]
        self._little = byte_order == 0

    def at(self, x, y):
        offset = y * self._stride + x * self._bytes
        if self._little:
            return (self._pixels[offset + 2], self._pixels[offset + 1], self._pixels[offset])
        skip = self._bytes - 3
        return tuple(self._pixels[offset + skip : offset + skip + 3])

    def rgb(self):
        """The image's pixels, three bytes each, row by row from the top."""
        rows = bytearray()
        for y in range(self.height):
            n = self._bytes
            line = self._pixels[y * self._stride : y * self._stride + self.width * n]
            rgb = bytearray(self.width * 3)
            if self._little:
                rgb[0::3], rgb[1::3], rgb[2::3] = line[2::n], line[1::n], line[0::n]
            else:
                rgb[0::3], rgb[1::3], rgb[2::3] = line[n - 3 :: n], line[n - 2 :: n], line[n - 1 :: n]
            rows += rgb
        return bytes(rows)

    def write_png(self, path):
        """The image as a PNG file, to be looked at by a person."""
        subprocess.run(["node", str(PNG_WRITER), str(self.width), str(self.height), str(path)], input=self.rgb(),
                       check=True, timeout=60)

    def region(self, x0, y0, x1, y1):
        """The pixels of the rectangle [x0, x1) x [y0, y1), clipped to the image."""
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.width, int(x1)), min(self.height, int(y1))
        return [(x, y, self.at(x, y)) for y in range(y0, y1) for x in range(x0, x1)]


def hex_colour(colour):
    return "%02X%02X%02X" % colour


def near(a, b, tolerance=48):
    return max(abs(p - q) for p, q in zip(a, b)) <= tolerance


def bluish(colour):
    r, g, b = colour
    return b >= 60 and b > r + 40 and b > g + 40


class Grid:
    """Where the cells are: the left and top edge of cell (1, 1) and a cell's size."""

    def __init__(self, x0, y0, width, height):
        self.x0, self.y0, self.width, self.height = x0, y0, width, height

    def cell(self, row, column):
        """The inside of a cell, a pixel in from either side so that neighbours do not bleed in."""
        left = self.x0 + (column - 1) * self.width
        top = self.y0 + (row - 1) * self.height
        return (left + 1, top, left + self.width - 1, top + self.height)

    def rows(self, first, last):
        """Rows first to last, all 80 columns, three pixels in from the grid's edges."""
        return (
            self.x0 + 3,
            self.y0 + (first - 1) * self.height + 3,
            self.x0 + COLUMNS * self.width - 3,
            self.y0 + last * self.height - 3,
        )

    def __str__(self):
        return f"cells {self.width:.2f}x{self.height:.2f} px from ({self.x0:.1f}, {self.y0:.1f})"


def find_grid(image):
    """The grid from the title: rows 5, 6 and 8 hold blue text from column 5 on.

    Row 5 starts with a capital T and row 8 with a capital P, whose tops both
    lie on the cap height, so their distance is exactly three rows. Row 5 runs
    from the T in column 5 to the 0 in column 28: 24 cells, less the two
    glyphs' side bearings (about a sixth of a cell together).
    """
    rows = {}
    for y in range(image.height):
        xs = [x for x in range(image.width) if bluish(image.at(x, y))]
        if xs:
            rows[y] = (min(xs), max(xs))
    bands = []
    for y in sorted(rows):
        if bands and y - bands[-1][-1] <= 1:
            bands[-1].append(y)
        else:
            bands.append([y])
    # Row 6's and row 8's bands may touch row 5's descenders: keep bands of some height.
    bands = [b for b in bands if len(b) >= 4]
    if len(bands) != 3:
        return None
    row5, _, row8 = bands
    height = (row8[0] - row5[0]) / 3
    left = min(rows[y][0] for y in row5)
    right = max(rows[y][1] for y in row5)
    width = (right - left + 1) / (24 - 1 / 6)
    # Terminals lay cells out on whole pixels.
    if abs(width - round(width)) < 0.2:
        width = round(width)
    if abs(height - round(height)) < 0.2:
        height = round(height)
    x0 = left - 4 * width
    # DejaVu Sans Mono's cap height lies about a sixth of the line below its top.
    y0 = row5[0] - (4 + 1 / 6) * height
    return Grid(x0, y0, width, height)


def dominant(pixels, keep):
    """The most common colour among the pixels that `keep` accepts, with its count."""
    counts = Counter(c for _, _, c in pixels if keep(c))
    return counts.most_common(1)[0] if counts else (None, 0)


def cursor_region(grid, row, column):
    x0, y0, x1, y1 = grid.cell(row, column)
    return x0, y0, x1, y1 + grid.height * 0.15


def cursor_in_cell(image, grid, row, column, colours):
    """How a cursor of one of `colours` shows in a cell that holds no glyph.

    Answers "block", "underline", "other" (cursor pixels of another shape) or
    "none", with the share of the cell's rows that hold cursor pixels. The
    cell is looked at a little below its bottom too, where an underline lies
    if the grid's top is a pixel or two off.
    """
    x0, y0, x1, y1 = cursor_region(grid, row, column)
    pixels = image.region(x0, y0, x1, y1)
    hits = [(x, y) for x, y, c in pixels if any(near(c, k) for k in colours)]
    if len(hits) < max(3, grid.width // 2):
        return "none", 0.0
    rows_hit = {y for _, y in hits}
    share = len(rows_hit) / max(1, int(grid.height))
    fill = len(hits) / max(1, len(pixels))
    if share >= 0.6 and fill >= 0.45:
        return "block", share
    if share <= 0.35 and max(rows_hit) >= y0 + grid.height * 0.6:
        return "underline", share
    return "other", share


def differs_from_next_cell(image, grid, row, column):
    """How many pixels of a cell differ from the same pixels of the blank cell after it.

    Both cells have the same background, whatever colours the terminal gives
    it, so what differs is the cursor, outline or bar. The cell is looked at
    two pixels below its bottom too, for an underline below a grid that is
    a little off.
    """
    x0, y0, x1, y1 = grid.cell(row, column)
    shift = int(round(grid.width))
    differ = 0
    for x, y, colour in image.region(x0, y0, x1, y1 + 2):
        if x + shift < image.width and not near(colour, image.at(x + shift, y)):
            differ += 1
    return differ


def own_cursor(image, grid, row, column):
    """The terminal's own cursor in a blank cell: its shape and colour, from
    the pixels that differ from the blank cell after it; None when the cell
    shows none (a blinking cursor caught dark, or no cursor at all)."""
    x0, y0, x1, y1 = grid.cell(row, column)
    shift = int(round(grid.width))
    differing = [c for x, y, c in image.region(x0, y0, x1, y1 + 2)
                 if x + shift < image.width and not near(c, image.at(x + shift, y))]
    if len(differing) < grid.width:
        return None
    colour = Counter(differing).most_common(1)[0][0]
    shape, _ = cursor_in_cell(image, grid, row, column, [colour])
    return shape, colour
