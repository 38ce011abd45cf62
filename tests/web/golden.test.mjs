// Every golden record played through the browser edition with real key
// presses: the page must draw the same screens, in the same order, as the
// game's plain record of the same keys (tests/golden).
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {readFileSync, readdirSync} from 'node:fs';
import {join, dirname} from 'node:path';
import {fileURLToPath} from 'node:url';
import {siteForTests, keyScriptBytes, keyForByte, pressKey, recordedScreens, waitForEnd, waitForDrawn} from './harness.mjs';

const golden = join(dirname(fileURLToPath(import.meta.url)), '../golden');
const site = siteForTests('golden');
const reportKeyLine = 'Hit any key to return to system';
// The keys of a record run out only from a pipe: a page's keyboard never
// ends, so a record that ends by its keys running out is no walk for it.
const pipeOnly = new Set(['input_past_end']);

const records = readdirSync(golden).filter(name => name.endsWith('.keys')).map(name => name.slice(0, -5));

test('the golden records are found', () => {
  assert.ok(records.length >= 8, `records: ${records}`);
});

for (const record of records.filter(name => !pipeOnly.has(name))) {
  test(`golden record ${record} in the browser`, async () => {
    let expected = readFileSync(join(golden, record + '.screens'), 'utf8');
    const keys = keyScriptBytes(readFileSync(join(golden, record + '.keys'), 'utf8')).map(keyForByte);
    // With a person at the keyboard, a break shows the report's line and
    // waits for one more key, where the record from a pipe just ends.
    const breaks = expected.endsWith('*Break*\n\f\n');
    if (breaks) expected = expected.replace(/\*Break\*\n\f\n$/, `*Break*\n${reportKeyLine}\n\f\n`);
    const {context, page, problems} = await site.open();
    for (const key of keys) await pressKey(page, key);
    if (breaks) {
      await waitForDrawn(page, reportKeyLine);
      await page.waitForTimeout(700);  // keys pressed before the report was seen are not its answer
      await pressKey(page, 'x');
    }
    await waitForEnd(page);
    assert.equal(await recordedScreens(page), expected);
    assert.deepEqual(problems, []);
    await context.close();
  });
}
