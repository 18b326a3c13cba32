// What a program is, beside its terminal: its source, the table of the variables main keeps for the
// dialogue, read from the running program's memory, and the line of the read it waits in.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { axe, control, open, origin, prompt, test, top, typeLine, until, waitForScreen } from '../harness.mjs';

// The table's variables and rows (each row's values joined by /), and the lines marked in the source.
export const watched = (page, name) => page.evaluate((program) => {
  const box = document.querySelector(`#${program} .variables`);
  return {
    names: [...box.querySelectorAll('th code')].map((cell) => cell.textContent),
    rows: [...box.querySelectorAll('tbody tr')].map((row) => [...row.cells].map((cell) => cell.textContent).join('/')),
    marked: [...document.querySelectorAll(`#${program} .code [aria-current]`)].map((line) => Number(line.dataset.n)),
  };
}, name);

// Waits until the table holds `rows` and the source marks `marked`; gives what it found otherwise.
export async function rowsAre(page, name, rows, marked) {
  let found;
  try {
    await until(`${name}'s rows ${rows.join(', ')}`, async () => {
      found = await watched(page, name);
      return JSON.stringify([found.rows, found.marked]) === JSON.stringify([rows, marked]);
    });
  } catch (error) {
    throw new Error(`${error.message}; the table holds ${found.rows.join(', ')} and the source marks ` +
      `${found.marked.join(', ') || 'nothing'}`);
  }
  return found;
}

const lineOf = (name, words) => readFileSync(join(top, name, 'Main.cpp'), 'utf8').split('\n')
  .findIndex((line) => line.includes(words)) + 1;

test('posavg\'s source, its variables as the dialogue goes, and the read it waits in', async (page) => {
  await open(page, 'posavg');
  await waitForScreen(page, prompt.trimEnd());
  const file = readFileSync(join(top, 'posavg', 'Main.cpp'), 'utf8').replace(/\n$/, '').split('\n');
  const shown = await page.evaluate(() => [...document.querySelectorAll('#posavg .code .l')]
    .map((line) => line.textContent.replace(/\n$/, '')));
  const differs = file.findIndex((line, index) => shown[index] !== line);
  if (shown.length !== file.length || differs >= 0) {
    throw new Error(`the source shows ${shown.length} lines, not the file's ${file.length}; line ${differs + 1} ` +
      `is ${JSON.stringify(shown[differs])}`);
  }
  const read = lineOf('posavg', 'readWhole(input)');
  const { names } = await rowsAre(page, 'posavg', ['0/0/0'], [read]);
  if (names.join() !== 'positiveCount,sum,input') {
    throw new Error(`the table names ${names.join(', ')}`);
  }
  const rows = ['0/0/0'];
  for (const [entry, row] of [['5', '1/5/5'], ['-3', '1/5/-3'], ['10', '2/15/10']]) {
    await typeLine(page, entry);
    rows.push(row);
    await rowsAre(page, 'posavg', rows, [read]);
  }
  await axe(page, 'posavg waiting, with its variables and source');
  await typeLine(page, '-99');
  await rowsAre(page, 'posavg', [...rows, '2/15/-99'], []);
  // A folded block opens with Enter on its first line.
  await page.evaluate(() => document.querySelector('#posavg .code .fold').focus());
  await page.keyboard.press('Enter');
  await until('the block to open', () => page.evaluate(() => {
    const fold = document.querySelector('#posavg .code .fold');
    return fold.getAttribute('aria-expanded') === 'true' && !fold.parentElement.nextElementSibling.hidden;
  }));
  // Ctrl-C ends a run with a last row.
  await page.click('#posavg .again');
  await rowsAre(page, 'posavg', ['0/0/0'], [read]);
  await page.evaluate(() => window.consoleset.focus());
  await typeLine(page, '7');
  await rowsAre(page, 'posavg', ['0/0/0', '1/7/7'], [read]);
  await control(page, 'c');
  await rowsAre(page, 'posavg', ['0/0/0', '1/7/7', '1/7/7'], []);
});

test('bookavg, charkind, exprcalc and primecheck: single precision, characters and truth values as held',
  async (page) => {
    await open(page, 'bookavg');
    await waitForScreen(page, 'Enter book price:');
    // The program sets `price` to 0 before each read.
    // Each entry once the program waits for it: typed ahead, two lines would be read at one wait.
    const read = lineOf('bookavg', 'readSingle(price)');
    const rows = ['0/0/0'];
    await rowsAre(page, 'bookavg', rows, [read]);
    for (const [entry, row] of [['12.5', '12.5/0/1'], ['3.25', '15.75/0/2'], ['0.1', '15.85/0/3'],
      ['16777217', '16777232/0/4']]) {
      await typeLine(page, entry);
      rows.push(row);
      await rowsAre(page, 'bookavg', rows, [read]);
    }
    await typeLine(page, '-99');
    const { names } = await rowsAre(page, 'bookavg', [...rows, '16777232/-99/4'], []);
    if (names.join() !== 'totalPrice,price,numberOfBooks') {
      throw new Error(`the table names ${names.join(', ')}`);
    }

    await page.goto('about:blank');
    await open(page, 'charkind');
    await waitForScreen(page, 'Enter a character:');
    // Each pass sets `letter` to a blank before its read, so it is a blank whenever the program waits.
    const classified = lineOf('charkind', 'readCharacter(letter)');
    const blank = "' ' 32";
    const letters = [blank];
    for (const line of ['a', 'é', 'b c']) {
      await rowsAre(page, 'charkind', letters, [classified]);
      await typeLine(page, line);
      letters.push(blank);
    }
    await rowsAre(page, 'charkind', letters, [classified]);
    // A line handed over by Ctrl-D, without its end, then the end of the input.
    await page.keyboard.type('é');
    await control(page, 'd');
    await rowsAre(page, 'charkind', [...letters, blank], [classified]);
    await control(page, 'd');
    await rowsAre(page, 'charkind', [...letters, blank, blank], []);

    // exprcalc waits inside its word when a piece of it is handed over by Ctrl-D.
    await page.goto('about:blank');
    await open(page, 'exprcalc');
    await waitForScreen(page, 'Enter expression:');
    const first = lineOf('exprcalc', 'std::cin >> std::ws');
    const inWord = lineOf('exprcalc', 'character = std::cin.get()');
    await rowsAre(page, 'exprcalc', ["0/0/0/' ' 32/0"], [first]);
    await page.keyboard.type('7*');
    await control(page, 'd');
    await rowsAre(page, 'exprcalc', ["0/0/0/' ' 32/0", "42/7/0/'*' 42/7"], [inWord]);
    await typeLine(page, '6');
    await rowsAre(page, 'exprcalc', ["0/0/0/' ' 32/0", "42/7/0/'*' 42/7", "10/7/6/'*' 42/6"], []);

    await page.goto('about:blank');
    await open(page, 'primecheck');
    await waitForScreen(page, prompt.trimEnd());
    await typeLine(page, '97');
    const { names: primeNames } = await rowsAre(page, 'primecheck', ['0/true/2', '97/true/10'], []);
    if (primeNames.join() !== 'number,isPrime,i') {
      throw new Error(`the table names ${primeNames.join(', ')}`);
    }
    // Copy variables gives the table as tab-separated text.
    await page.browserContext().overridePermissions(origin, ['clipboard-read', 'clipboard-write',
      'clipboard-sanitized-write']);
    await page.click('#primecheck .variables button');
    const copied = await until('the clipboard', () => page.evaluate(() => navigator.clipboard.readText()));
    if (copied !== 'number\tisPrime\ti\n0\ttrue\t2\n97\ttrue\t10\n') {
      throw new Error(`the clipboard holds ${JSON.stringify(copied)}`);
    }
  }, { only: ['chromium'], why: 'the values are the same bytes in every engine, and a test can read the clipboard ' +
    'in Chromium only' });
