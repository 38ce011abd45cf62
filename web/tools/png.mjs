// PNG files of 8-bit pixels, as small tools need them written: RGB, or
// numbers in a palette.
import {deflateSync} from 'node:zlib';

const crcTable = Array.from({length: 256}, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

// The file of an image of the colour type `colourType`, whose pixels of
// `channels` bytes each `bytes(x, y)` returns, with the chunks `before` its data.
function encode(width, height, colourType, channels, bytes, before = []) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;  // bits a channel
  header[9] = colourType;
  const raw = Buffer.alloc(height * (1 + channels * width));
  for (let y = 0; y < height; ++y) {
    const row = y * (1 + channels * width);
    for (let x = 0; x < width; ++x) raw.set(bytes(x, y), row + 1 + channels * x);
  }
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
                        ...before, chunk('IDAT', deflateSync(raw, {level: 9})), chunk('IEND', Buffer.alloc(0))]);
}

// `pixel(x, y)` gives [r, g, b].
export function encodePng(width, height, pixel) {
  return encode(width, height, 2, 3, pixel);
}

// `palette` is a list of [r, g, b], and `index(x, y)` a pixel's number in it.
export function encodePalettePng(width, height, palette, index) {
  return encode(width, height, 3, 1, (x, y) => [index(x, y)], [chunk('PLTE', Buffer.from(palette.flat()))]);
}
