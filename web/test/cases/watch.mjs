// What a program is, beside its terminal: its source, the table of the variables main keeps for the
// dialogue, read from the running program's memory, and the line of the read it waits in.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { axe, control, open, origin, prompt, test, top, typeLine, until, waitForScreen } from '../harness.mjs';

// The table's columns and rows (each row's line and values joined by /, a value marked as changed
// followed by *), and the lines marked in the source.
export const watched = (page, name) => page.evaluate((program) => {
  const box = document.querySelector(`#${program} .variables`);
  return {
    names: [...box.querySelectorAll('thead th code')].map((cell) => cell.textContent),
    rows: [...box.querySelectorAll('tbody tr')].map((row) => [...row.cells].map((cell) =>
      (cell.classList.contains('changed') ? `${cell.querySelector('strong').textContent}*` : cell.textContent))
      .join('/')),
    marked: [...document.querySelectorAll(`#${program} .code [aria-current="true"]`)].map((line) => Number(line.dataset.n)),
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

export const lineOf = (name, words) => {
  const line = readFileSync(join(top, name, 'Main.cpp'), 'utf8').split('\n').findIndex((each) => each.includes(words)) + 1;
  if (line === 0) {
    throw new Error(`${name} has no line with ${words}`);
  }
  return line;
};

// The first line of program `name`'s Main.cpp after line `after` that is `statement`, blanks around it
// aside.
export const lineIs = (name, statement, after = 0) => {
  const line = readFileSync(join(top, name, 'Main.cpp'), 'utf8').split('\n')
    .findIndex((each, index) => index >= after && each.trim() === statement) + 1;
  if (line === 0) {
    throw new Error(`${name} has no line ${statement}`);
  }
  return line;
};

// posavg's rows, as its description has them: the three declarations, then for each entry its read
// and, when it is positive, the count and the sum, each on its own line.
export function posavgRows(entries) {
  const [count, sum, input, read, counted, added] = ['int positiveCount = 0;', 'int sum = 0;', 'int input = 0;',
    'readWhole(input)', 'positiveCount = wrappingAdd(positiveCount, 1);', 'sum = wrappingAdd(sum, input);']
    .map((words) => lineOf('posavg', words));
  const rows = [`${count}/0*//`, `${sum}/0/0*/`, `${input}/0/0/0*`];
  let [positives, total] = [0, 0];
  let last = 0;
  for (const entry of entries) {
    if (entry !== last) { // the same entry again changes nothing
      rows.push(`${read}/${positives}/${total}/${entry}*`);
    }
    last = entry;
    if (entry > 0) {
      positives += 1;
      rows.push(`${counted}/${positives}*/${total}/${entry}`);
      total = (total + entry) | 0;
      rows.push(`${added}/${positives}/${total}*/${entry}`);
    }
  }
  return rows;
}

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
  const { names } = await rowsAre(page, 'posavg', posavgRows([]), [read]);
  if (names.join() !== 'line,positiveCount,sum,input') {
    throw new Error(`the table names ${names.join(', ')}`);
  }
  const entries = [];
  for (const entry of [5, -3, 10]) {
    await typeLine(page, String(entry));
    entries.push(entry);
    await rowsAre(page, 'posavg', posavgRows(entries), [read]);
  }
  await axe(page, 'posavg waiting, with its variables and source');
  await typeLine(page, '-99');
  await rowsAre(page, 'posavg', posavgRows([...entries, -99]), []);
  // A folded block opens with Enter on its first line.
  await page.evaluate(() => document.querySelector('#posavg .code .fold').focus());
  await page.keyboard.press('Enter');
  await until('the block to open', () => page.evaluate(() => {
    const fold = document.querySelector('#posavg .code .fold');
    return fold.getAttribute('aria-expanded') === 'true' && !fold.parentElement.nextElementSibling.hidden;
  }));
  // Ctrl-C ends a run with a last row.
  await page.click('#posavg .again');
  await rowsAre(page, 'posavg', posavgRows([]), [read]);
  await page.evaluate(() => window.consoleset.focus());
  await typeLine(page, '7');
  await rowsAre(page, 'posavg', posavgRows([7]), [read]);
  await control(page, 'c');
  await rowsAre(page, 'posavg', posavgRows([7]), []);
});

test('signavg: each entry on the read\'s line, and 0 again on the line that clears it', async (page) => {
  await open(page, 'signavg');
  await waitForScreen(page, prompt.trimEnd());
  const [clear, read, header, positive, negative] = ['input = 0; //', 'readWhole(input)', 'for (i = 0;',
    'positiveSum = wrappingAdd(positiveSum, input);', 'negativeSum = wrappingAdd(negativeSum, input);']
    .map((words) => lineOf('signavg', words));
  const declared = ['int positiveSum = 0;', 'int negativeSum = 0;', 'int i = 0;', 'int input = 0;']
    .map((words) => lineOf('signavg', words));
  const rows = [`${declared[0]}/0*///`, `${declared[1]}/0/0*//`, `${declared[2]}/0/0/0*/`, `${declared[3]}/0/0/0/0*`];
  await rowsAre(page, 'signavg', rows, [read]);
  await typeLine(page, '7');
  rows.push(`${read}/0/0/0/7*`, `${positive}/7*/0/0/7`, `${header}/7/0/1*/7`, `${clear}/7/0/1/0*`);
  await rowsAre(page, 'signavg', rows, [read]);
  await typeLine(page, '-3');
  rows.push(`${read}/7/0/1/-3*`, `${negative}/7/-3*/1/-3`, `${header}/7/-3/2*/-3`, `${clear}/7/-3/2/0*`);
  await rowsAre(page, 'signavg', rows, [read]);
});

// primecheck's 97: its declarations, the read, and each divisor tried on the loop's header, in order.
async function primecheckRows(page) {
  await open(page, 'primecheck');
  await waitForScreen(page, prompt.trimEnd());
  await typeLine(page, '97');
  const [number, isPrime, divisor, read, header] = ['int number = 0;', 'bool isPrime = true;', 'int i = 2;',
    'readWhole(number)', 'for (i = 2;'].map((words) => lineOf('primecheck', words));
  const rows = [`${number}/0*//`, `${isPrime}/0/true*/`, `${divisor}/0/true/2*`, `${read}/97*/true/2`,
    ...[3, 4, 5, 6, 7, 8, 9, 10].map((tried) => `${header}/97/true/${tried}*`)];
  const { names } = await rowsAre(page, 'primecheck', rows, []);
  if (names.join() !== 'line,number,isPrime,i') {
    throw new Error(`the table names ${names.join(', ')}`);
  }
  return rows;
}

test('primecheck: each divisor its loop tries, row by row, and Copy variables gives them', async (page, engine) => {
  const primeRows = await primecheckRows(page);
  if (engine !== 'chromium') {
    return; // a test can read the clipboard in Chromium only
  }
  // Copy variables gives the table as tab-separated text.
  await page.browserContext().overridePermissions(origin, ['clipboard-read', 'clipboard-write',
    'clipboard-sanitized-write']);
  await page.click('#primecheck .variables button');
  const copied = await until('the clipboard', () => page.evaluate(() => navigator.clipboard.readText()));
  const wanted = ['line\tnumber\tisPrime\ti', ...primeRows.map((row) => row.replaceAll('*', '').replaceAll('/', '\t'))]
    .map((row) => `${row}\n`).join('');
  if (copied !== wanted) {
    throw new Error(`the clipboard holds ${JSON.stringify(copied)}`);
  }
});

test('bookavg, charkind and exprcalc: single precision and characters as held',
  async (page) => {
    await open(page, 'bookavg');
    await waitForScreen(page, 'Enter book price:');
    // The program sets `price` to 0 before each read, and each price is added in single precision.
    {
      const [total, price, books, read, added, counted] = ['float totalPrice = 0;', 'float price = 0;',
        'int numberOfBooks = 0;', 'readSingle(price)', 'totalPrice += price;',
        'numberOfBooks = wrappingAdd(numberOfBooks, 1);'].map((words) => lineOf('bookavg', words));
      const cleared = lineIs('bookavg', 'price = 0;');
      const rows = [`${total}/0*//`, `${price}/0/0*/`, `${books}/0/0/0*`];
      await rowsAre(page, 'bookavg', rows, [read]);
      for (const [entry, sum, count] of [['12.5', '12.5', 1], ['3.25', '15.75', 2], ['4.25', '20', 3],
        ['0.1', '20.1', 4], ['16777217', '16777236', 5]]) {
        const before = rows.at(-1).split('/');
        const held = entry === '16777217' ? '16777216' : entry;
        // The next pass sets `price` to 0 again before it waits.
        rows.push(`${read}/${before[1]}/${held}*/${count - 1}`, `${added}/${sum}*/${held}/${count - 1}`,
          `${counted}/${sum}/${held}/${count}*`, `${cleared}/${sum}/0*/${count}`);
        await typeLine(page, entry);
        await rowsAre(page, 'bookavg', rows, [read]);
      }
      await typeLine(page, '-99');
      const { names } = await rowsAre(page, 'bookavg', [...rows, `${read}/16777236/-99*/5`], []);
      if (names.join() !== 'line,totalPrice,price,numberOfBooks') {
        throw new Error(`the table names ${names.join(', ')}`);
      }
    }

    await page.goto('about:blank');
    await open(page, 'charkind');
    await waitForScreen(page, 'Enter a character:');
    {
      // Each character on the read's line, and the blank that the next pass sets on its own.
      const [declared, read] = ["signed char letter = ' ';", 'readCharacter(letter)'].map((words) => lineOf('charkind', words));
      const blanked = lineIs('charkind', "letter = ' ';");
      const blank = "' ' 32";
      const letters = [`${declared}/${blank}*`];
      const classified = (...codes) => codes.flatMap((code) => [`${read}/${code}*`, `${blanked}/${blank}*`]);
      await rowsAre(page, 'charkind', letters, [read]);
      for (const [line, codes] of [['a', ["'a' 97"]], ['é', ['-61', '-87']], ['b c', ["'b' 98", "'c' 99"]]]) {
        await typeLine(page, line);
        letters.push(...classified(...codes));
        await rowsAre(page, 'charkind', letters, [read]);
      }
      // A line handed over by Ctrl-D, without its end, then the end of the input, which changes nothing.
      await page.keyboard.type('é');
      await control(page, 'd');
      letters.push(...classified('-61', '-87'));
      await rowsAre(page, 'charkind', letters, [read]);
      await control(page, 'd');
      await rowsAre(page, 'charkind', letters, []);
    }

    // exprcalc waits inside its word when a piece of it is handed over by Ctrl-D.
    await page.goto('about:blank');
    await open(page, 'exprcalc');
    await waitForScreen(page, 'Enter expression:');
    {
      const first = lineOf('exprcalc', 'std::cin >> std::ws');
      const header = lineOf('exprcalc', 'character = std::cin.get()');
      const [digitLine, firstLine, secondLine, operatorLine] = ["digit = static_cast<signed char>(character) - '0';",
        'firstNumber = wrappingAdd(', 'secondNumber = wrappingAdd(', 'opertor = static_cast<char>(character);']
        .map((words) => lineOf('exprcalc', words));
      const declared = ['int character = 0;', 'int firstNumber = 0;', 'int secondNumber = 0;', "char opertor = ' ';",
        'int digit = 0;'].map((words) => lineOf('exprcalc', words));
      // `character` holds each byte as cin.get() gives it, and is shown as the characters are.
      const nul = "'\\0' 0";
      const rows = [`${declared[0]}/${nul}*////`, `${declared[1]}/${nul}/0*///`, `${declared[2]}/${nul}/0/0*//`,
        `${declared[3]}/${nul}/0/0/' ' 32*/`, `${declared[4]}/${nul}/0/0/' ' 32/0*`];
      await rowsAre(page, 'exprcalc', rows, [first]);
      await page.keyboard.type('7+');
      await control(page, 'd');
      rows.push(`${header}/'7' 55*/0/0/' ' 32/0`, `${digitLine}/'7' 55/0/0/' ' 32/7*`, `${firstLine}/'7' 55/7*/0/' ' 32/7`,
        `${header}/'+' 43*/7/0/' ' 32/7`, `${operatorLine}/'+' 43/7/0/'+' 43*/7`);
      await rowsAre(page, 'exprcalc', rows, [header]);
      await typeLine(page, '6');
      rows.push(`${header}/'6' 54*/7/0/'+' 43/7`, `${digitLine}/'6' 54/7/0/'+' 43/6*`,
        `${secondLine}/'6' 54/7/6*/'+' 43/6`, `${header}/'\\n' 10*/7/6/'+' 43/6`);
      await rowsAre(page, 'exprcalc', rows, []);
    }

  }, { only: ['chromium'], why: 'the values are the same bytes in every engine' });
