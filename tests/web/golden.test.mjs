// Every golden record played through the browser edition with real key
// presses: the page must draw the same screens, in the same order, as the
// game's plain record of the same keys (tests/golden). The game's own pauses
// pass on the page's clock, which the test moves on.
import assert from 'node:assert/strict';
import {readFileSync, readdirSync} from 'node:fs';
import {join, dirname} from 'node:path';
import {fileURLToPath} from 'node:url';
import {test, siteForTests, keyScriptBytes, keyForByte, pressKey, recordedScreens, waitForEnd, waitForDrawn, waitForText,
        reportDelayMs, closingMs} from './harness.mjs';

const golden = join(dirname(fileURLToPath(import.meta.url)), '../golden');
const site = siteForTests();
const reportKeyLine = 'Hit any key to return to system';
// The keys of a record run out only from a pipe: a page's keyboard never
// ends, so a record that ends by its keys running out is no walk for it.
const pipeOnly = new Set(['input_past_end']);

const namesEndingIn = suffix => readdirSync(golden).filter(name => name.endsWith(suffix)).map(name => name.slice(0, -suffix.length)).sort();
const records = namesEndingIn('.keys');

test('every golden record is found: a key script for each record of screens', () => {
  assert.notDeepEqual(records, []);
  assert.deepEqual(records, namesEndingIn('.screens'));
  for (const name of pipeOnly) assert.ok(records.includes(name), `${name} is a record`);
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
      await page.clock.runFor(reportDelayMs);  // the game's rule: keys pressed before the report was seen are not its answer
      await waitForText(page, reportKeyLine);  // read out: the game waits for the report's key
      await pressKey(page, 'x');
    }
    await page.clock.runFor(closingMs);  // the game's own pauses, where the record has them
    await waitForEnd(page);
    assert.equal(await recordedScreens(page), expected);
    assert.deepEqual(problems, []);
    await context.close();
  });
}
