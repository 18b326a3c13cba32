// Files in and out: a file chosen or dropped on the terminal is the program's standard input, and
// what it wrote is saved byte for byte, at most 128 MiB of it.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  charkindModel, chooseFile, control, ended, entriesOf, expectedOutput, open, origin, posavgModel, prompt, save,
  scratch, test, typeLine, until, waitForScreen,
} from '../harness.mjs';
import { posavgRows, watched } from './watch.mjs';

test('posavg: a file of a million entries is its input, as a redirection gives it', async (page, engine, browser) => {
  const entries = entriesOf(1000000, 4242);
  const path = join(scratch, 'million.txt');
  writeFileSync(path, `${entries.join('\n')}\n-99\n`);
  const native = expectedOutput('posavg', readFileSync(path), () => Buffer.from(posavgModel(entries)))
    .toString().match(/Average.*/)[0];
  await open(page, 'posavg');
  await waitForScreen(page, prompt.trimEnd());
  const start = performance.now();
  await chooseFile(page, 'posavg', path);
  // Nothing is echoed: the result follows the prompts on the same line.
  await waitForScreen(page, `${prompt}${native}\n${ended('posavg')}`, 'the result', 120);
  console.log(`        ${browser}: ${Math.round(performance.now() - start)} ms for posavg on a file of a million entries`);
  const status = await page.$eval('#posavg .status', (element) => element.textContent);
  if (!status.includes('million.txt')) {
    throw new Error(`the status says ${status}`);
  }
  // The trace's newest 2,000 rows, the last the read of -99, and how many older ones were dropped.
  const rows = posavgRows([...entries, -99]);
  const { rows: shown } = await watched(page, 'posavg');
  if (shown.length !== 2000 || shown.join() !== rows.slice(-2000).join()) {
    const differs = shown.findIndex((row, index) => row !== rows.at(index - shown.length));
    throw new Error(`the table holds ${shown.length} rows; its row ${differs} is ${shown[differs]}, not ` +
      `${rows.at(differs - shown.length)}`);
  }
  // The table follows its newest row.
  const below = await page.$eval('#posavg .variables .rows', (box) => box.scrollHeight - box.scrollTop - box.clientHeight);
  if (below > 8) {
    throw new Error(`the newest row is ${below} px below the table's box`);
  }
  const notice = await page.$eval('#posavg .dropped', (element) => element.hidden ? '' : element.textContent);
  if (!notice.includes(`${(rows.length - 2000).toLocaleString('en')} older rows were dropped`)) {
    throw new Error(`the table says ${JSON.stringify(notice)} of ${rows.length} rows`);
  }
  // Copy variables gives every row the table holds, as it says (the clipboard is read in Chromium only).
  if (engine === 'chromium') {
    await page.browserContext().overridePermissions(origin, ['clipboard-read', 'clipboard-write',
      'clipboard-sanitized-write']);
    await page.click('#posavg .variables .bar button');
    const copied = await until('the clipboard', () => page.evaluate(() => navigator.clipboard.readText()));
    const copiedRows = copied.split('\n').slice(1, -1);
    const says = await page.$eval('#posavg .status', (element) => element.textContent);
    const last = rows.at(-1).replaceAll('*', '').replaceAll('/', '\t');
    if (copiedRows.length !== 2000 || copiedRows.at(-1) !== last || !says.includes('2000 rows')) {
      throw new Error(`Copy variables copied ${copiedRows.length} rows, the last ${JSON.stringify(copiedRows.at(-1))}, ` +
        `and says ${JSON.stringify(says)}`);
    }
  }
  // A run typed after it has a table of its own, with nothing dropped.
  await page.click('#posavg .again');
  await waitForScreen(page, (text) => text === prompt.trimEnd(), 'a fresh start');
  await page.evaluate(() => window.consoleset.focus());
  await typeLine(page, '5');
  await until('the new run\'s rows', async () => (await watched(page, 'posavg')).rows.join() ===
    posavgRows([5]).join());
  const after = await page.$eval('#posavg .dropped', (element) => (element.hidden ? '' : element.textContent));
  if (after !== '') {
    throw new Error(`a typed run after the file says ${JSON.stringify(after)}`);
  }
});

test('charkind: random bytes from a file give the native output, saved byte for byte', async (page) => {
  const bytes = Buffer.alloc(2 << 20);
  let state = 99;
  for (let i = 0; i < bytes.length; ++i) {
    state = (state * 1103515245 + 12345) % 2147483648;
    bytes[i] = state >> 16;
  }
  const path = join(scratch, 'random.bin');
  writeFileSync(path, bytes);
  const expected = expectedOutput('charkind', bytes, charkindModel);
  await open(page, 'charkind');
  await waitForScreen(page, 'Enter a character:');
  await chooseFile(page, 'charkind', path);
  await waitForScreen(page, `Enter a character:\n${ended('charkind')}`, 'the end of the file', 120);
  const saved = await save(page, 'charkind');
  if (Buffer.compare(saved, expected) !== 0) {
    throw new Error(`saved ${saved.length} bytes, not the ${expected.length} expected (or other bytes)`);
  }
});

test('the same file chosen twice runs the program twice', async (page) => {
  const path = join(scratch, 'four.txt');
  writeFileSync(path, '4 4\n');
  await open(page, 'posproduct');
  await waitForScreen(page, 'Enter a value:');
  const fromFile = `${'Enter a value: '.repeat(3)}Total product: 16\n${ended('posproduct')}`;
  await chooseFile(page, 'posproduct', path);
  await waitForScreen(page, (text) => text === fromFile, 'the product of the file\'s entries');
  // Run it again from the keyboard, then choose the same file: the keyboard's run gives way to it.
  await page.click('#posproduct .again');
  await waitForScreen(page, (text) => text === 'Enter a value:', 'a run from the keyboard');
  await chooseFile(page, 'posproduct', path);
  await waitForScreen(page, (text) => text === fromFile, 'the file\'s product once more');
});

test('a dropped file is the input too, and the typing does not mix in', async (page) => {
  await open(page, 'posproduct');
  await waitForScreen(page, 'Enter a value:');
  await page.keyboard.type('7');
  await page.evaluate(() => {
    const data = new DataTransfer();
    data.items.add(new File(['2 3\n4\n'], 'three.txt', { type: 'text/plain' }));
    document.querySelector('#posproduct .terminal').dispatchEvent(new DragEvent('drop', { dataTransfer: data,
      bubbles: true, cancelable: true }));
  });
  // The end of the file ends the list as 0 does.
  await waitForScreen(page, (text) => text === `${'Enter a value: '.repeat(4)}Total product: 24\n${ended('posproduct')}`,
    'the product of the file\'s entries');
});

test('fibline: what is saved of a huge output is said, and nothing hangs', async (page) => {
  await open(page, 'fibline');
  await waitForScreen(page, prompt.trimEnd());
  await typeLine(page, '2147483647');
  await until('more output than is kept', () => page.evaluate(() => window.consoleset.output.written > 130 << 20), 120);
  await control(page, 'c');
  await waitForScreen(page, '[fibline was ended by the interrupt key; press Enter to run it again]');
  const saved = await save(page, 'fibline');
  const status = await page.$eval('#fibline .status', (element) => element.textContent);
  if (saved.length !== 128 << 20 || !saved.toString('latin1', 0, 40).startsWith('Enter a number: 2, 3, 5, 8') ||
      !status.includes('Saved the first 128.0 MiB')) {
    throw new Error(`saved ${saved.length} bytes; the status says: ${status}`);
  }
}, { only: ['chromium'], why: 'the limit is the page\'s own, the same in every engine, and one long run proves it' });
