// Writes the C++ table of the page's glyphs: the 16 rows of bits of each
// code page 437 code as the PC's font draws it. The characters are read from
// the game's own code page table, and written beside the rows, so that the
// compiler checks the two agree.
//   node glyphs.mjs FONT.ttf console/cp437.hpp OUT.hpp
import {readFileSync, writeFileSync} from 'node:fs';
import {readPcFont} from './pc_font.mjs';

const [fontPath, tablePath, outPath] = process.argv.slice(2);

// The code page's characters, in the order of the C++ table `unicode`.
function codePage(source) {
  const table = source.slice(source.indexOf('unicode = {'), source.indexOf('};', source.indexOf('unicode = {')));
  const characters = [...table.matchAll(/U'(\\u[0-9A-Fa-f]{4}|\\.|[^\\'])'/g)].map(([, c]) =>
    c.startsWith('\\u') ? parseInt(c.slice(2), 16) : c.at(-1).codePointAt(0));
  if (characters.length !== 256) throw new Error(`${tablePath}: ${characters.length} characters, not 256`);
  return characters;
}

const characters = codePage(readFileSync(tablePath, 'utf8'));
const font = readPcFont(fontPath);
const hex = value => '0x' + value.toString(16).padStart(4, '0');
const lines = characters.map((c, code) => `    /* ${code.toString().padStart(3)} */ ${font.rowsOf(c).map(hex).join(', ')},`);
writeFileSync(outPath, `// Made at build time by web/tools/glyphs.mjs from the PC's font; not edited by hand.
#pragma once

#include <array>
#include <cstdint>

namespace zuba::pc_font {

// The character each glyph was read for: the code page's, code by code.
inline constexpr std::array<char32_t, 256> characters = {${characters.map(c => `0x${c.toString(16)}`).join(', ')}};

// Sixteen rows a glyph, each of nine bits from the left pixel (bit 8) to the right.
inline constexpr std::array<std::uint16_t, 256 * 16> rows = {
${lines.join('\n')}
};

}  // namespace zuba::pc_font
`);
