// What the browser test's cases share: the page served on the loopback address,
// reading the terminal's screen, waiting for it, typing at it, the README's
// example sessions, models of two programs' output, files in and out, axe-core,
// and the list of cases each file of cases/ adds to.
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Session } from './webdriver.mjs';

export const top = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const scratch = mkdtempSync(join(tmpdir(), 'consoleset-page-'));
export const downloads = join(scratch, 'downloads');
export const phone = {
  viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) ' +
    'Chrome/126.0.0.0 Mobile Safari/537.36',
};


// A free port on the loopback address, then python3's static file server on it.
export async function serve(folder) {
  const port = await new Promise((resolve) => {
    const probe = createServer().listen(0, '127.0.0.1', () => {
      const { port: free } = probe.address();
      probe.close(() => resolve(free));
    });
  });
  const process = spawn('python3', ['-m', 'http.server', '--bind', '127.0.0.1', '--directory', folder, String(port)],
    { stdio: 'ignore' });
  const origin = `http://127.0.0.1:${port}`;
  for (let tries = 0; ; ++tries) {
    try {
      await fetch(`${origin}/index.html`);
      return { origin, process };
    } catch (error) {
      if (tries > 100) {
        throw error;
      }
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
}

// The folder of the site under test, and its address once served.
export let site = '';
export let origin = '';
export async function serveSite(folder) {
  const server = await serve(folder);
  site = folder;
  origin = server.origin;
  return server;
}

export const prompt = 'Enter a number: ';
export const ended = (name, status = 0) => `[${name} ended with status ${status}; press Enter to run it again]`;

// The terminal's text, scrollback included: its lines, a line that the terminal wrapped joined
// again, without trailing blanks or empty lines at the end.
export async function screen(page) {
  return page.evaluate(() => {
    const buffer = window.consoleset.terminal.buffer.active;
    const lines = [];
    for (let y = 0; y < buffer.length; ++y) {
      const row = buffer.getLine(y);
      if (row.isWrapped && lines.length > 0) {
        lines[lines.length - 1] += row.translateToString();
      } else {
        lines.push(row.translateToString());
      }
    }
    const text = lines.map((line) => line.trimEnd());
    while (text.length > 0 && text[text.length - 1] === '') {
      text.pop();
    }
    return text.join('\n');
  });
}

export async function until(what, check, seconds = 20) {
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    const result = await check();
    if (result) {
      return result;
    }
    if (Date.now() > deadline) {
      throw new Error(`waited ${seconds} s for ${what}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

export async function waitForScreen(page, wanted, what, seconds = 20) {
  let text = '';
  try {
    return await until(what ?? JSON.stringify(wanted), async () => {
      text = await screen(page);
      return (typeof wanted === 'string' ? text.endsWith(wanted) : wanted(text)) && text;
    }, seconds);
  } catch (error) {
    throw new Error(`${error.message}; the terminal shows:\n${text.slice(-2000)}`);
  }
}

// Opens the page at a program's address and runs the program with the button that stands for it.
export async function open(page, name, at = origin) {
  await page.goto(`${at}/index.html#${name}`);
  await run(page, name);
}
export async function run(page, name) {
  const start = await page.waitForSelector(`#${name} .start`);
  await start.click();
  await page.waitForSelector(`#${name} .xterm-rows`);
  await until('the terminal', () => page.evaluate(() => Boolean(window.consoleset?.running)));
}

// Selects the terminal's visible row `row` (from 0) with the mouse, dragged along it from its start to
// its end.
export async function selectRow(page, row) {
  const { left, right, middle } = await page.evaluate((n) => {
    const box = document.querySelectorAll('.xterm-rows > div')[n].getBoundingClientRect();
    return { left: box.left + 1, right: box.right - 2, middle: box.top + box.height / 2 };
  }, row);
  if (page instanceof Session) {
    await page.drag(left, middle, right, middle);
  } else {
    await page.mouse.move(left, middle);
    await page.mouse.down();
    await page.mouse.move(right, middle, { steps: 5 });
    await page.mouse.up();
  }
  await until('the selection', () => page.evaluate(() => window.consoleset.terminal.hasSelection()));
}

export async function typeLine(page, text) {
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
}

export async function control(page, key) {
  await page.keyboard.down('Control');
  await page.keyboard.press(key);
  await page.keyboard.up('Control');
}

// Ctrl-Shift and a letter's key, as the copy and paste keys of many terminals.
export async function controlShift(page, letter) {
  await page.keyboard.down('Control');
  await page.keyboard.down('Shift');
  await page.keyboard.press(`Key${letter.toUpperCase()}`);
  await page.keyboard.up('Shift');
  await page.keyboard.up('Control');
}

// Types a session's entries, each after its prompt, and waits for the screen at its end.
export async function session(page, name, asked, entries, last) {
  let expected = '';
  for (const entry of entries) {
    expected += asked;
    await waitForScreen(page, expected.trimEnd(), `the prompt before ${entry}`);
    await typeLine(page, entry);
    expected += `${entry}\n`;
  }
  expected += `${last}\n${ended(name)}`;
  await waitForScreen(page, (text) => text === expected, expected);
}

// A program's output for `input`: the native program's where CONSOLESET_NATIVE names their folder,
// else a model's.
export function expectedOutput(name, input, model) {
  const native = process.env.CONSOLESET_NATIVE;
  return native ? execFileSync(join(native, name), { input, maxBuffer: 1 << 30 }) : model(input);
}

// charkind's output, from its description: each byte that is not white space is answered as a
// letter, a digit or a special character, each answer followed by the next prompt.
export function charkindModel(input) {
  const promptText = 'Enter a character: ';
  const answers = [promptText];
  for (const byte of input) {
    if (byte === 32 || (byte >= 9 && byte <= 13)) {
      continue;
    }
    const letter = (byte >= 97 && byte <= 122) || (byte >= 65 && byte <= 90);
    const digit = byte >= 48 && byte <= 57;
    answers.push(letter ? "It's a letter\n" : digit ? "It's a number\n" : "It's a special character\n", promptText);
  }
  return Buffer.from(answers.join(''));
}

// Entries one a line, from a seed: numbers from -400 to 400, never the end value.
export function entriesOf(count, seed) {
  let state = seed;
  return Array.from({ length: count }, () => {
    state = (state * 1103515245 + 12345) % 2147483648;
    const value = (state % 801) - 400;
    return value === -99 ? 99 : value;
  });
}
export function posavgModel(entries) {
  const positive = entries.filter((entry) => entry > 0);
  return `Average of positive numbers: ${Math.trunc(positive.reduce((sum, entry) => sum + entry, 0) / positive.length)}`;
}

// Chooses `path` in the file input of the program's section.
export async function chooseFile(page, name, path) {
  if (page instanceof Session) {
    await page.chooseFile(`#${name} .file input`, path);
    return;
  }
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click(`#${name} .file input`)]);
  await chooser.accept([path]);
}

// Clicks Save output and returns the file saved.
export async function save(page, name) {
  const saved = join(downloads, `${name}-output.txt`);
  rmSync(saved, { force: true });
  await page.click(`#${name} .save`);
  await until('the saved file', () => existsSync(saved) && statSync(saved).size > 0 &&
    !existsSync(`${saved}.part`) && !existsSync(`${saved}.crdownload`), 60);
  let size = -1;
  await until('the whole file', async () => {
    await new Promise((resolve) => setTimeout(resolve, 200));
    const now = statSync(saved).size;
    const same = now === size;
    size = now;
    return same;
  }, 60);
  return readFileSync(saved);
}

// The README's example sessions: what is typed after each prompt, and the screen at the end.
export const sessions = [
  ['exprcalc', 'Enter expression: ', ['12+30'], 'Result: 42'],
  ['posavg', prompt, ['5', '-3', '10', '-99'], 'Average of positive numbers: 7'],
  ['posproduct', 'Enter a value: ', ['2', '3', '4', '0'], 'Total product: 24'],
  ['bookavg', 'Enter book price: ', ['2.5', '3', '-99'], 'Price average: 2.75'],
  ['signavg', prompt, [...Array(10).fill('10'), ...Array(10).fill('-10')], 'Positive Average: 5\nNegative Average: -5'],
  ['signcount', prompt, ['1', '-1', '0', ...Array(17).fill('5')], 'Positive: 19\nNegative: 1'],
  ['evencount', prompt, Array.from({ length: 50 }, (_, i) => String(i + 1)), 'Even count: 25'],
  ['primecheck', prompt, ['97'], "It's a prime number"],
  ['topdivisor', prompt, ['100'], 'Greatest divisor: 50'],
  // A result without a line end is followed on the same row by nothing: the end is said below it.
  ['sixthpower', prompt, ['1.5'], 'To the 6th power: 11.3906'],
  ['fibline', prompt, ['5'], '2, 3, 5, 8, 13, 21,'],
];

// Each case: a title, what it does, and, where only some engines can play it, which ones (`only`)
// and why the others cannot (`why`). Without WebAssembly, only the cases that say so run.
export const cases = [];
export const test = (title, run, { only = null, why = '', withoutWebAssembly = false } = {}) =>
  cases.push({ title, run, only, why, withoutWebAssembly });

// axe-core, run in the page whatever drives it: it must find nothing against WCAG 2.1 A and AA or
// its best practices.
const axeSource = readFileSync(join(top, 'web', 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');
export const axe = async (page, where) => {
  await page.evaluate(axeSource);
  const results = await page.evaluate(() => window.axe.run(document,
    { runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'] } }));
  if (results.violations.length > 0) {
    throw new Error(`axe-core finds at ${where}:\n${results.violations.map((violation) =>
      `${violation.id}: ${violation.help} (${violation.nodes.map((node) => node.target.join(' ')).join(', ')})`)
      .join('\n')}`);
  }
};

