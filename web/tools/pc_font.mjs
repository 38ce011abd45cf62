// The PC's text-mode font as bits: each glyph of a TrueType outline font of
// square pixels read at 16 pixels to the em, every pixel lit whose centre
// lies inside the outline. The browser edition's glyphs and its icons are
// made from it at build time, so that no font is fetched at play.
import {readFileSync} from 'node:fs';

export const CELL_WIDTH = 9;
export const CELL_HEIGHT = 16;

function tablesOf(font) {
  const tables = {};
  for (let i = 0; i < font.readUInt16BE(4); ++i) {
    const entry = 12 + 16 * i;
    tables[font.toString('latin1', entry, entry + 4)] = font.readUInt32BE(entry + 8);
  }
  return tables;
}

// The glyph index of each character, from the Windows Unicode map (format 4).
function characterMap(font, cmap) {
  for (let i = 0; i < font.readUInt16BE(cmap + 2); ++i) {
    const record = cmap + 4 + 8 * i;
    if (font.readUInt16BE(record) !== 3 || font.readUInt16BE(record + 2) !== 1) continue;
    const map = cmap + font.readUInt32BE(record + 4);
    const segments = font.readUInt16BE(map + 6) / 2;
    const ends = map + 14;
    const starts = ends + 2 * segments + 2;
    const deltas = starts + 2 * segments;
    const ranges = deltas + 2 * segments;
    return c => {
      for (let s = 0; s < segments; ++s) {
        if (c > font.readUInt16BE(ends + 2 * s)) continue;
        const start = font.readUInt16BE(starts + 2 * s);
        if (c < start) return 0;
        const delta = font.readInt16BE(deltas + 2 * s);
        const range = font.readUInt16BE(ranges + 2 * s);
        if (range === 0) return (c + delta) & 0xffff;
        const glyph = font.readUInt16BE(ranges + 2 * s + range + 2 * (c - start));
        return glyph === 0 ? 0 : (glyph + delta) & 0xffff;
      }
      return 0;
    };
  }
  throw new Error('the font has no Windows Unicode character map');
}

// A simple glyph's contours as lists of points {x, y, on}.
function contoursOf(font, at) {
  const count = font.readInt16BE(at);
  if (count < 0) throw new Error('composite glyphs are not read');
  const ends = [];
  for (let i = 0; i < count; ++i) ends.push(font.readUInt16BE(at + 10 + 2 * i));
  const points = count ? ends[count - 1] + 1 : 0;
  let p = at + 10 + 2 * count;
  p += 2 + font.readUInt16BE(p);  // the hinting instructions, not needed for square pixels
  const flags = [];
  while (flags.length < points) {
    const flag = font[p++];
    flags.push(flag);
    if (flag & 8) for (let r = font[p++]; r > 0; --r) flags.push(flag);
  }
  const coordinates = (shortBit, sameBit) => {
    const values = [];
    let value = 0;
    for (const flag of flags) {
      if (flag & shortBit) value += (flag & sameBit ? 1 : -1) * font[p++];
      else if (!(flag & sameBit)) { value += font.readInt16BE(p); p += 2; }
      values.push(value);
    }
    return values;
  };
  const xs = coordinates(2, 16);
  const ys = coordinates(4, 32);
  const contours = [];
  let first = 0;
  for (const end of ends) {
    const contour = [];
    for (let i = first; i <= end; ++i) contour.push({x: xs[i], y: ys[i], on: (flags[i] & 1) !== 0});
    contours.push(contour);
    first = end + 1;
  }
  return contours;
}

// A contour as straight edges; a quadratic piece is cut into short lines.
function edgesOf(contour) {
  const points = [];
  for (let i = 0; i < contour.length; ++i) {
    const point = contour[i];
    const next = contour[(i + 1) % contour.length];
    points.push(point);
    if (!point.on && !next.on) points.push({x: (point.x + next.x) / 2, y: (point.y + next.y) / 2, on: true});
  }
  const start = points.findIndex(point => point.on);
  const ordered = points.slice(start).concat(points.slice(0, start));
  const edges = [];
  for (let i = 0; i < ordered.length;) {
    const from = ordered[i];
    const next = ordered[(i + 1) % ordered.length];
    if (next.on) {
      edges.push([from, next]);
      ++i;
      continue;
    }
    const to = ordered[(i + 2) % ordered.length];
    let last = from;
    for (let step = 1; step <= 8; ++step) {
      const t = step / 8;
      const point = {x: (1 - t) ** 2 * from.x + 2 * t * (1 - t) * next.x + t * t * to.x,
                     y: (1 - t) ** 2 * from.y + 2 * t * (1 - t) * next.y + t * t * to.y};
      edges.push([last, point]);
      last = point;
    }
    i += 2;
  }
  return edges;
}

// Whether a point lies inside the outline, by the non-zero winding rule.
function inside(edges, x, y) {
  let winding = 0;
  for (const [a, b] of edges) {
    if ((a.y <= y) === (b.y <= y)) continue;
    const crossing = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
    if (crossing > x) winding += b.y > a.y ? 1 : -1;
  }
  return winding !== 0;
}

// Reads a font file; `rowsOf(c)` gives the 16 rows of the character's
// glyph, each row's bits from its left pixel (bit 8) to its right (bit 0).
export function readPcFont(path) {
  const font = readFileSync(path);
  const tables = tablesOf(font);
  const unitsPerEm = font.readUInt16BE(tables.head + 18);
  const longOffsets = font.readInt16BE(tables.head + 50) === 1;
  const ascent = font.readInt16BE(tables.hhea + 4);
  const unitsPerPixel = unitsPerEm / CELL_HEIGHT;
  const glyphOf = characterMap(font, tables.cmap);
  const offsetOf = glyph => longOffsets ? font.readUInt32BE(tables.loca + 4 * glyph)
                                        : 2 * font.readUInt16BE(tables.loca + 2 * glyph);
  return {
    rowsOf(c) {
      const glyph = glyphOf(c);
      if (glyph === 0) throw new Error(`the font has no glyph for U+${c.toString(16).toUpperCase()}`);
      const rows = new Array(CELL_HEIGHT).fill(0);
      const at = offsetOf(glyph);
      if (offsetOf(glyph + 1) === at) return rows;  // a glyph of no outline: a blank
      const edges = contoursOf(font, tables.glyf + at).flatMap(edgesOf);
      for (let y = 0; y < CELL_HEIGHT; ++y)
        for (let x = 0; x < CELL_WIDTH; ++x)
          if (inside(edges, (x + 0.5) * unitsPerPixel, ascent - (y + 0.5) * unitsPerPixel))
            rows[y] |= 1 << (CELL_WIDTH - 1 - x);
      return rows;
    },
  };
}
