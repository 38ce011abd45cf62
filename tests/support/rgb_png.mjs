// Writes 8-bit RGB pixels as a PNG file, for the harness's Python scripts
// (the screenshots of tests/support/python/pixels.py):
//   node rgb_png.mjs WIDTH HEIGHT OUT.png < PIXELS
// PIXELS holds the image's rows from the top, three bytes a pixel.
import {readFileSync, writeFileSync} from 'node:fs';
import {encodePng} from '../../web/tools/png.mjs';

const [width, height] = process.argv.slice(2, 4).map(Number);
const outPath = process.argv[4];
const pixels = readFileSync(0);
if (pixels.length !== 3 * width * height) throw new Error(`${pixels.length} bytes are no ${width}x${height} RGB pixels`);
writeFileSync(outPath, encodePng(width, height, (x, y) => pixels.subarray(3 * (y * width + x), 3 * (y * width + x + 1))));
