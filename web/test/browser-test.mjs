// Drives the built page in real browsers, headless: Debian's chromium and
// firefox-esr through puppeteer-core, and WebKit (WebKitGTK's MiniBrowser, the
// engine of Safari) through WebKitWebDriver, under a virtual X server
// (xvfb-run); the page served by python3's static file server on the loopback
// address. Firefox runs once more with JavaScript promise integration turned
// off, so that the page takes its other way of running a program (suspend.js)
// in two engines, and once with WebAssembly turned off, where the page must
// say in words that it cannot run a program. Each case does what a person does
// (types at the terminal key by key, taps on a phone, chooses a file, saves the
// output, comes back offline) and reads what the person would: the terminal's
// text, the file saved, the accessibility tree. A case that a browser cannot
// play is named as skipped, with the reason. A failing case saves a screenshot
// next to the site. With --screenshot, it only takes the README's pictures of
// the page: posavg's example session in Chromium, at a desktop's width and at
// a phone's.
//
//     node test/browser-test.mjs <site folder> [chromium|firefox|webkit|
//       firefox-without-promise-integration|firefox-without-webassembly ...]
//     node test/browser-test.mjs <site folder> --screenshot <file.png> <phone.png>
//
// CONSOLESET_NATIVE, when set, is a folder of the native programs, whose
// output the page's must then equal; without it, a model of the program stands in.
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { Session, startDriver } from './webdriver.mjs';

const [site, ...chosen] = process.argv.slice(2);
const pictures = chosen[0] === '--screenshot' ? chosen.slice(1) : null;
if (!site || (pictures && pictures.length !== 2)) {
  console.error('usage: node test/browser-test.mjs <site folder> [chromium|firefox|webkit|' +
    'firefox-without-promise-integration|firefox-without-webassembly ...]\n' +
    '       node test/browser-test.mjs <site folder> --screenshot <file.png> <phone.png>');
  process.exit(2);
}
const top = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const scratch = mkdtempSync(join(tmpdir(), 'consoleset-page-'));
const downloads = join(scratch, 'downloads');
const firefox = (preferences) => ({
  engine: 'firefox',
  launch: {
    browser: 'firefox',
    executablePath: '/usr/bin/firefox-esr',
    extraPrefsFirefox: {
      'browser.download.dir': downloads,
      'browser.download.folderList': 2,
      'browser.download.useDownloadDir': true,
      'browser.download.always_ask_before_handling_new_types': false,
      ...preferences,
    },
  },
});
const browsers = {
  chromium: {
    engine: 'chromium',
    launch: {
      browser: 'chrome',
      executablePath: '/usr/bin/chromium',
      // No sandbox as root; no connections to the outside, which this machine refuses.
      args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync'],
    },
  },
  firefox: firefox({}),
  webkit: {
    engine: 'webkit',
    driver: '/usr/bin/WebKitWebDriver',
    capabilities: {
      browserName: 'MiniBrowser',
      'webkitgtk:browserOptions': {
        binary: '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
        args: ['--automation'],
      },
    },
  },
  'firefox-without-promise-integration': firefox({ 'javascript.options.wasm_js_promise_integration': false }),
  'firefox-without-webassembly': { ...firefox({ 'javascript.options.wasm': false }), webassembly: false },
};
const phone = {
  viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) ' +
    'Chrome/126.0.0.0 Mobile Safari/537.36',
};

// A free port on the loopback address, then python3's static file server on it.
async function serve(folder) {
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
const server = await serve(site);
const { origin } = server;

const prompt = 'Enter a number: ';
const ended = (name, status = 0) => `[${name} ended with status ${status}; press Enter to run it again]`;

// The terminal's text, scrollback included: its lines, a line that the terminal wrapped joined
// again, without trailing blanks or empty lines at the end.
async function screen(page) {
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

async function until(what, check, seconds = 20) {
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

async function waitForScreen(page, wanted, what, seconds = 20) {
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
async function open(page, name, at = origin) {
  await page.goto(`${at}/index.html#${name}`);
  await run(page, name);
}
async function run(page, name) {
  const start = await page.waitForSelector(`#${name} .start`);
  await start.click();
  await page.waitForSelector(`#${name} .xterm-rows`);
  await until('the terminal', () => page.evaluate(() => Boolean(window.consoleset?.running)));
}

async function typeLine(page, text) {
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
}

async function control(page, key) {
  await page.keyboard.down('Control');
  await page.keyboard.press(key);
  await page.keyboard.up('Control');
}

// Types a session's entries, each after its prompt, and waits for the screen at its end.
async function session(page, name, asked, entries, last) {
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
function expectedOutput(name, input, model) {
  const native = process.env.CONSOLESET_NATIVE;
  return native ? execFileSync(join(native, name), { input, maxBuffer: 1 << 30 }) : model(input);
}

// charkind's output, from its description: each byte that is not white space is answered as a
// letter, a digit or a special character, each answer followed by the next prompt.
function charkindModel(input) {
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
function entriesOf(count, seed) {
  let state = seed;
  return Array.from({ length: count }, () => {
    state = (state * 1103515245 + 12345) % 2147483648;
    const value = (state % 801) - 400;
    return value === -99 ? 99 : value;
  });
}
function posavgModel(entries) {
  const positive = entries.filter((entry) => entry > 0);
  return `Average of positive numbers: ${Math.trunc(positive.reduce((sum, entry) => sum + entry, 0) / positive.length)}`;
}

// Chooses `path` in the file input of the program's section.
async function chooseFile(page, name, path) {
  if (page instanceof Session) {
    await page.chooseFile(`#${name} .file input`, path);
    return;
  }
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click(`#${name} .file input`)]);
  await chooser.accept([path]);
}

// Clicks Save output and returns the file saved.
async function save(page, name) {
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
const sessions = [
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
const cases = [];
const test = (title, run, { only = null, why = '', withoutWebAssembly = false } = {}) =>
  cases.push({ title, run, only, why, withoutWebAssembly });

test('the README\'s example sessions, each program chosen from the list in turn', async (page) => {
  await page.goto(`${origin}/index.html`);
  for (const [name, asked, entries, last] of sessions) {
    await page.click(`#programs a[href="#${name}"]`);
    await until(`${name} to start`, () => page.evaluate((program) => window.consoleset?.running === program &&
      document.getElementById(program).contains(window.consoleset.element), name));
    await session(page, name, asked, entries, last);
  }
});

test('opened at a program\'s address, the page starts nothing before Enter on its button', async (page) => {
  await page.goto(`${origin}/index.html#posavg`);
  await until('the terminal\'s modules fetched ahead', () => page.evaluate(() =>
    document.querySelectorAll('link[rel="modulepreload"]').length > 0));
  const before = await page.evaluate(() => ({
    focused: document.activeElement.textContent, terminal: Boolean(window.consoleset || document.querySelector('.xterm')),
  }));
  if (before.focused !== 'Run posavg' || before.terminal) {
    throw new Error(`before a key was pressed, the focus is on "${before.focused}" and the terminal opened: ${before.terminal}`);
  }
  await axe(page, 'posavg before it ran');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#posavg .xterm-rows');
  await session(page, 'posavg', prompt, ['5', '-99'], 'Average of positive numbers: 5');
});

test('charkind: the README\'s example session, ended by the interrupt key', async (page) => {
  await open(page, 'charkind');
  await waitForScreen(page, 'Enter a character:');
  await typeLine(page, 'a1!');
  await waitForScreen(page, "Enter a character: It's a special character\nEnter a character:");
  await typeLine(page, 'Z');
  await waitForScreen(page, "It's a letter\nEnter a character:");
  await control(page, 'c');
  await waitForScreen(page, (text) => text === ['Enter a character: a1!', "It's a letter",
    "Enter a character: It's a number", "Enter a character: It's a special character", 'Enter a character: Z',
    "It's a letter", 'Enter a character: ^C', '[charkind was ended by the interrupt key; press Enter to run it again]']
    .join('\n'), 'the interrupt');
  // Enter runs it again.
  await page.keyboard.press('Enter');
  await waitForScreen(page, (text) => text === 'Enter a character:', 'a fresh start');
});

test('fibline: the interrupt key ends a line of two billion terms, and the page stays responsive', async (page) => {
  await open(page, 'fibline');
  await waitForScreen(page, prompt.trimEnd());
  await typeLine(page, '2147483647');
  await waitForScreen(page, (text) => text.length > 100000, 'a long line');
  await control(page, 'c');
  await waitForScreen(page, '^C\n[fibline was ended by the interrupt key; press Enter to run it again]');
});

test('posavg: Backspace corrects an entry, and never erases the prompt', async (page) => {
  await open(page, 'posavg');
  await waitForScreen(page, prompt.trimEnd());
  await page.keyboard.type('57');
  for (let n = 0; n < 5; ++n) {
    await page.keyboard.press('Backspace');
  }
  await typeLine(page, '8');
  await waitForScreen(page, `${prompt}8\n${prompt.trimEnd()}`);
  await typeLine(page, '-99');
  await waitForScreen(page, `${prompt}8\n${prompt}-99\nAverage of positive numbers: 8\n${ended('posavg')}`);
});

test('exprcalc: Ctrl-U erases the line typed so far, and Ctrl-W the last word', async (page) => {
  await open(page, 'exprcalc');
  await waitForScreen(page, 'Enter expression:');
  await page.keyboard.type('12');
  await control(page, 'u');
  await typeLine(page, ' 5+5');
  await waitForScreen(page, `Enter expression:  5+5\nResult: 10\n${ended('exprcalc')}`);
  await page.keyboard.press('Enter');
  await waitForScreen(page, (text) => text === 'Enter expression:', 'a fresh start');
  await page.keyboard.type('1+2 99 ');
  await control(page, 'w');
  await typeLine(page, '');
  await waitForScreen(page, `Enter expression: 1+2\nResult: 3\n${ended('exprcalc')}`);
}, { only: ['chromium'], why: 'Ctrl-W closes the tab before the page sees it' });

test('exprcalc: Ctrl-U erases the line typed so far', async (page) => {
  await open(page, 'exprcalc');
  await waitForScreen(page, 'Enter expression:');
  await page.keyboard.type('12');
  await control(page, 'u');
  await typeLine(page, ' 5+5');
  await waitForScreen(page, `Enter expression:  5+5\nResult: 10\n${ended('exprcalc')}`);
}, { only: ['firefox', 'webkit'], why: 'the case with Ctrl-W as well runs here' });

test('posavg: arrow keys, Home, End, Page Up and Down, F1 to F12 and Escape type nothing', async (page) => {
  await open(page, 'posavg');
  await waitForScreen(page, prompt.trimEnd());
  await page.keyboard.type('12');
  await waitForScreen(page, `${prompt}12`);
  const keys = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Home', 'End', 'PageUp', 'PageDown', 'Escape',
    ...Array.from({ length: 12 }, (_, n) => `F${n + 1}`)];
  for (const key of keys) {
    await page.keyboard.press(key);
  }
  await typeLine(page, '3');
  await waitForScreen(page, (text) => text === `${prompt}123\n${prompt.trimEnd()}`, 'the line as typed, 123');
  await typeLine(page, '-99');
  await waitForScreen(page, (text) => text ===
    `${prompt}123\n${prompt}-99\nAverage of positive numbers: 123\n${ended('posavg')}`, 'the average of 123');
});

test('posavg: Ctrl-D on an empty line ends the list', async (page) => {
  await open(page, 'posavg');
  await waitForScreen(page, prompt.trimEnd());
  await typeLine(page, '5');
  await waitForScreen(page, `${prompt}5\n${prompt.trimEnd()}`);
  await typeLine(page, '10');
  await waitForScreen(page, `${prompt}10\n${prompt.trimEnd()}`);
  await control(page, 'd');
  await waitForScreen(page, `${prompt}10\n${prompt}Average of positive numbers: 7\n${ended('posavg')}`);
});

test('posavg: entries typed ahead are read in order, each with its prompt', async (page) => {
  await open(page, 'posavg');
  await waitForScreen(page, prompt.trimEnd());
  await typeLine(page, '5 1');
  await waitForScreen(page, `${prompt}5 1\n${prompt}${prompt.trimEnd()}`);
  await typeLine(page, '-99');
  await waitForScreen(page, `${prompt}5 1\n${prompt}${prompt}-99\nAverage of positive numbers: 3\n${ended('posavg')}`);
});

test('posavg: a paste of a thousand entries gives the result a pipe gives', async (page) => {
  const entries = entriesOf(1000, 12345);
  await open(page, 'posavg');
  await waitForScreen(page, prompt.trimEnd());
  // A paste as xterm.js hands it over: its paste handler turns the clipboard's text into this call.
  // (Firefox gives a page's own clipboard event no text, so the browser's event cannot stand in.)
  await page.evaluate((text) => window.consoleset.terminal.paste(text), `${entries.join('\n')}\n-99\n`);
  await waitForScreen(page, `${posavgModel(entries)}\n${ended('posavg')}`);
});

test('exprcalc: a character above 127 is sent as its UTF-8 bytes', async (page) => {
  await open(page, 'exprcalc');
  await waitForScreen(page, 'Enter expression:');
  await typeLine(page, '\u00e9+1');
  // é is C3 A9: the digits -109 and -135 make -1225, and 1 + -1225 is -1224.
  await waitForScreen(page, `Enter expression: \u00e9+1\nResult: -1224\n${ended('exprcalc')}`);
});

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

// On a phone (Chromium's mobile emulation): the page's own text field takes the line, and
// on-screen keys stand for the keys that a phone's keyboard lacks.
const onPhone = async (page, name) => {
  await page.emulate(phone);
  await open(page, name);
  const fits = await page.evaluate(() => document.documentElement.scrollWidth <= 390);
  if (!fits) {
    throw new Error('the page is wider than the screen');
  }
  await page.tap(`#${name} .terminal`);
  await until('the field to type in', () => page.evaluate((program) =>
    document.activeElement === document.querySelector(`#${program} form.line input`), name));
};

test('phone: a keyboard that composes its words gives the program exactly the line', async (page) => {
  await onPhone(page, 'exprcalc');
  await waitForScreen(page, 'Enter expression:');
  const cdp = await page.createCDPSession();
  // As an on-screen keyboard sends it: composition text set, replaced, shortened, then committed.
  await cdp.send('Input.imeSetComposition', { text: '1', selectionStart: 1, selectionEnd: 1 });
  await cdp.send('Input.imeSetComposition', { text: '1+4', selectionStart: 3, selectionEnd: 3 });
  await cdp.send('Input.imeSetComposition', { text: '1+', selectionStart: 2, selectionEnd: 2 });
  await waitForScreen(page, 'Enter expression: 1+');
  await cdp.send('Input.insertText', { text: '1+5' });
  await page.keyboard.press('Enter');
  await waitForScreen(page, (text) => text === `Enter expression: 1+5\nResult: 6\n${ended('exprcalc')}`, 'the result');
}, { only: ['chromium'], why: "an emulated phone (touch, its screen, a composing keyboard) is Chromium's" });

test('phone: tapping Ctrl-C ends charkind', async (page) => {
  await onPhone(page, 'charkind');
  await waitForScreen(page, 'Enter a character:');
  await page.type('#charkind form.line input', 'a');
  await page.keyboard.press('Enter');
  await waitForScreen(page, "It's a letter\nEnter a character:");
  await page.tap('#charkind button[data-key="interrupt"]');
  await waitForScreen(page, 'Enter a character: ^C\n[charkind was ended by the interrupt key; press Enter to run it again]');
}, { only: ['chromium'], why: "an emulated phone (touch, its screen) is Chromium's" });

const endedByTap = async (page) => {
  await onPhone(page, 'posproduct');
  for (const value of ['6', '7']) {
    await waitForScreen(page, 'Enter a value:');
    await page.type('#posproduct form.line input', value);
    await page.keyboard.press('Enter');
  }
  await waitForScreen(page, 'Enter a value: 7\nEnter a value:');
  await page.tap('#posproduct button[data-key="end"]');
  await waitForScreen(page, `Enter a value: Total product: 42\n${ended('posproduct')}`);
};
test('phone: tapping Ctrl-D ends posproduct\'s list with its result', endedByTap,
  { only: ['chromium'], why: "an emulated phone (touch, its screen) is Chromium's" });
// A phone's browser without promise integration (an iPhone's before Safari 27): Chromium's, with it
// taken away before the page runs.
test('phone: the same without promise integration', async (page) => {
  await page.evaluateOnNewDocument(() => {
    delete WebAssembly.Suspending;
    delete WebAssembly.promising;
  });
  await endedByTap(page);
  if (await page.evaluate(() => window.consoleset.terminal && 'Suspending' in WebAssembly)) {
    throw new Error('the page still had promise integration');
  }
}, { only: ['chromium'], why: "an emulated phone (touch, its screen) is Chromium's" });

// The manual pages: the words man shows (the running head and foot aside), reflowing at a phone's width.
test('every manual page has the words man shows, and reflows at a phone\'s width', async (page) => {
  await page.emulate(phone);
  const words = (text) => text.replace(/[\u2010\u2011\u2212]/g, '-').split(/\s+/).filter(Boolean);
  for (const [name] of [...sessions, ['charkind']]) {
    const page1 = execFileSync('man', ['-l', join(top, name, `${name}.1`)], {
      encoding: 'utf8', env: { ...process.env, MANWIDTH: '1000', LC_ALL: 'C.UTF-8', MAN_KEEP_FORMATTING: '' },
    }).split('\n');
    const body = words(page1.slice(1, -2).join('\n').replace(/-\n\s*/g, ''));
    await page.goto(`${origin}/index.html#${name}`);
    const shown = words(await page.$eval(`#${name} .manual .page`, (element) => element.innerText));
    if (shown.join(' ') !== body.join(' ')) {
      throw new Error(`${name}'s manual page has other words than man shows:\n${shown.join(' ')}\n${body.join(' ')}`);
    }
    const width = await page.evaluate(() => document.documentElement.scrollWidth);
    if (width > 390) {
      throw new Error(`${name}'s section is ${width} pixels wide at 390`);
    }
  }
}, { only: ['chromium'], why: "the phone's width is Chromium's emulation" });

// Every person: axe-core finds nothing against WCAG 2.1 A and AA or its best practices, on the list
// and at a program that ran; a screen reader finds the dialogue in the accessibility tree; Tab
// reaches every control and shows where it is.
// axe-core runs in the page, whatever drives it.
const axeSource = readFileSync(join(top, 'web', 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');
const axe = async (page, where) => {
  await page.evaluate(axeSource);
  const results = await page.evaluate(() => window.axe.run(document,
    { runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'] } }));
  if (results.violations.length > 0) {
    throw new Error(`axe-core finds at ${where}:\n${results.violations.map((violation) =>
      `${violation.id}: ${violation.help} (${violation.nodes.map((node) => node.target.join(' ')).join(', ')})`)
      .join('\n')}`);
  }
};

test('the list of programs marks the programs\' own words, and axe-core finds no violation there', async (page) => {
  await page.goto(`${origin}/index.html`);
  await page.waitForSelector('#programs li');
  const marked = await page.evaluate(() => Object.fromEntries(['posavg', 'exprcalc'].map((name) => [name,
    [...document.querySelector(`#programs a[href="#${name}"]`).parentElement.querySelectorAll('code')]
      .map((code) => code.textContent)])));
  if (!marked.posavg.includes('There are no positive numbers.') || !marked.exprcalc.includes('Error!')) {
    throw new Error(`the list marks as the programs' own words: ${JSON.stringify(marked)}`);
  }
  await axe(page, 'the list');
});

test('a screen reader follows posavg\'s session, and axe-core finds no violation there', async (page, browser) => {
  await open(page, 'posavg');
  await session(page, 'posavg', prompt, ['5', '-3', '10', '-99'], 'Average of positive numbers: 7');
  // puppeteer reads the accessibility tree in Chromium only; elsewhere, the log that it is made from.
  const tree = browser === 'chromium'
    ? JSON.stringify(await page.accessibility.snapshot({ interestingOnly: false }))
    : await page.$eval('#posavg [role="log"]', (log) => (log.closest('[aria-hidden="true"]') ? '' : log.innerText));
  for (const wanted of ['Enter a number: 5', 'Average of positive numbers: 7']) {
    if (!tree.includes(wanted)) {
      throw new Error(`the accessibility tree lacks "${wanted}"`);
    }
  }
  await axe(page, 'posavg after its session');
});

test('a screen reader can read back the last hundred lines of a long dialogue, in order', async (page) => {
  const entries = Array.from({ length: 110 }, (_, n) => String(n + 1));
  await open(page, 'posavg');
  await session(page, 'posavg', prompt, [...entries, '-99'], 'Average of positive numbers: 55');
  const lines = [...entries, '-99'].map((entry) => `${prompt}${entry}`)
    .concat(['Average of positive numbers: 55', ended('posavg')]);
  const logged = await page.evaluate(() => [...document.querySelectorAll('#posavg [role="log"] > *')]
    .map((line) => line.textContent));
  const wanted = lines.slice(-100);
  if (JSON.stringify(logged) !== JSON.stringify(wanted)) {
    throw new Error(`the log holds ${logged.length} lines, from "${logged[0]}" to "${logged.at(-1)}", ` +
      `not the ${wanted.length} from "${wanted[0]}" to "${wanted.at(-1)}"`);
  }
});

test('Tab reaches every control of a program, each showing its focus', async (page) => {
  await open(page, 'posavg');
  await waitForScreen(page, prompt.trimEnd());
  const reached = new Set();
  for (let n = 0; n < 40 && reached.size < 4; ++n) {
    await page.keyboard.press('Tab');
    const focused = await page.evaluate(() => {
      const element = document.activeElement;
      const style = getComputedStyle(element);
      return { name: element.className || element.type || element.tagName, outline: style.outlineStyle,
        shadow: style.boxShadow, section: element.closest('section')?.id };
    });
    if (focused.section !== 'posavg') {
      continue;
    }
    if (focused.outline === 'none' && focused.shadow === 'none') {
      throw new Error(`${focused.name} shows no focus`);
    }
    reached.add(focused.name);
  }
  for (const wanted of ['file', 'save', 'again']) {
    if (![...reached].some((name) => name.includes(wanted))) {
      throw new Error(`Tab never reached ${wanted}; it reached ${[...reached].join(', ')}`);
    }
  }
});

test('the colours follow a dark scheme, and the cursor stays still when less motion is asked for', async (page) => {
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' },
    { name: 'prefers-reduced-motion', value: 'reduce' }]);
  await open(page, 'primecheck');
  const { background, blink } = await page.evaluate(() => ({
    background: window.consoleset.terminal.options.theme.background,
    blink: window.consoleset.terminal.options.cursorBlink,
  }));
  if (background !== 'rgb(0, 0, 0)' || blink) {
    throw new Error(`the terminal's background is ${background}; its cursor blinks: ${blink}`);
  }
}, { only: ['chromium'], why: "puppeteer emulates the colour scheme and reduced motion in Chromium only" });

test('without JavaScript, the list and a program\'s manual page are there to read', async (page) => {
  await page.setJavaScriptEnabled(false);
  await page.goto(`${origin}/index.html#bookavg`);
  const { items, manual } = await page.evaluate(() => ({
    items: document.querySelectorAll('#programs li').length,
    manual: document.querySelector('#bookavg .manual').getBoundingClientRect().height,
  }));
  if (items !== 12 || manual === 0) {
    throw new Error(`${items} programs listed; the manual page is ${manual} pixels high`);
  }
}, { only: ['chromium'], why: "puppeteer turns JavaScript off in Chromium only" });

test('offline after one visit: posavg\'s session, then another program', async (page) => {
  const own = await serve(site);
  try {
    await open(page, 'posavg', own.origin);
    await page.evaluate(() => navigator.serviceWorker.ready);
    // The whole site is kept, with the programs' modules that this browser runs and not the others.
    const [wanted, unwanted] = await page.evaluate(() => (WebAssembly.Suspending
      ? ['/bin/charkind.wasm', '/bin/asyncify/charkind.wasm'] : ['/bin/asyncify/charkind.wasm', '/bin/charkind.wasm']));
    const kept = await until('the whole site kept', () => page.evaluate(async (file) => {
      const names = await caches.keys();
      const urls = names.length === 1 ? (await (await caches.open(names[0])).keys()).map(({ url }) => url) : [];
      return urls.some((url) => url.endsWith(file)) && urls;
    }, wanted));
    if (kept.some((url) => url.endsWith(unwanted))) {
      throw new Error(`the offline copy holds ${unwanted}, which this browser does not run`);
    }
  } finally {
    own.process.kill();
  }
  await page.reload();
  await run(page, 'posavg');
  await session(page, 'posavg', prompt, ['5', '-3', '10', '-99'], 'Average of positive numbers: 7');
  await page.click('#programs a[href="#exprcalc"]');
  await until('exprcalc', () => page.evaluate(() => window.consoleset?.running === 'exprcalc'));
  await session(page, 'exprcalc', 'Enter expression: ', ['12+30'], 'Result: 42');
}, { only: ['chromium', 'firefox'], why: 'MiniBrowser has no service workers when driven by WebDriver' });

test('a program whose module cannot be fetched: its section says so, in place of the terminal', async (page) => {
  await page.setRequestInterception(true);
  page.on('request', (request) => (/\/bin\//.test(request.url())
    ? request.respond({ status: 404, contentType: 'text/plain', body: 'gone' }) : request.continue()));
  await page.goto(`${origin}/index.html`);
  await page.click('#programs a[href="#topdivisor"]');
  const said = await until('the words in its section', () => page.evaluate(() =>
    document.querySelector('#topdivisor .terminal .unable')?.textContent));
  if (!said.startsWith('topdivisor could not be loaded: ') || !said.includes('404')) {
    throw new Error(`its section says "${said}"`);
  }
}, { only: ['chromium', 'firefox'], why: 'WebDriver cannot make a request fail' });

test('without WebAssembly, a program\'s section says so in words, and the page still reads', async (page) => {
  for (const [name, how] of [['posavg', 'opened at its address'], ['exprcalc', 'chosen from the list']]) {
    if (how === 'opened at its address') {
      await page.goto(`${origin}/index.html#${name}`);
    } else {
      await page.click(`#programs a[href="#${name}"]`);
    }
    const said = await until(`the words in ${name}'s section`, () => page.evaluate((program) =>
      document.querySelector(`#${program} .terminal .unable`)?.textContent, name));
    if (!said.includes(`cannot run ${name}`) || !said.includes('WebAssembly')) {
      throw new Error(`${name} ${how}: its section says "${said}"`);
    }
    const { items, manual, terminals } = await page.evaluate((program) => ({
      items: document.querySelectorAll('#programs li').length,
      manual: document.querySelector(`#${program} .manual`).getBoundingClientRect().height,
      terminals: document.querySelectorAll('.xterm').length,
    }), name);
    if (items !== 12 || manual === 0 || terminals > 0) {
      throw new Error(`${name} ${how}: ${items} programs listed, a manual page ${manual} pixels high, ` +
        `${terminals} terminals`);
    }
  }
}, { withoutWebAssembly: true });

if (pictures) {
  const [desktopPicture, phonePicture] = pictures;
  const profile = mkdtempSync(join(tmpdir(), 'consoleset-chromium-'));
  const browser = await puppeteer.launch({ headless: true, userDataDir: profile, ...browsers.chromium.launch });
  try {
    const page = await browser.newPage();
    // Tall enough for the whole page: a full-page shot would resize the terminal as it is taken.
    await page.setViewport({ width: 1100, height: 1110 });
    await open(page, 'posavg');
    await session(page, 'posavg', prompt, ['5', '-3', '10', '-99'], 'Average of positive numbers: 7');
    // The manual page folded, so that the list of programs shows below the terminal.
    await page.click('#posavg .manual summary');
    await page.screenshot({ path: desktopPicture });
    const small = await browser.newPage();
    await small.emulate({ ...phone, viewport: { ...phone.viewport, deviceScaleFactor: 1 } });
    await open(small, 'posavg');
    await small.tap('#posavg .terminal');
    for (const entry of ['5', '-3', '10', '-99']) {
      await small.type('#posavg form.line input', entry);
      await small.keyboard.press('Enter');
    }
    await waitForScreen(small, ended('posavg'));
    await small.screenshot({ path: phonePicture });
  } finally {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
    rmSync(scratch, { recursive: true, force: true });
    server.process.kill();
  }
  process.exit(0);
}

// A browser to run the cases in, each in a page of its own that shares nothing with the others':
// a browser context of puppeteer's, or a WebDriver session of its own.
async function launch(name) {
  const { launch: options, driver: command, capabilities } = browsers[name];
  if (command) {
    mkdirSync(downloads, { recursive: true });
    const driver = await startDriver(command, downloads);
    return {
      newPage: async () => {
        const page = await Session.start(driver.address, capabilities);
        return { page, errors: () => page.errors(), close: () => page.close() };
      },
      close: async () => driver.close(),
    };
  }
  const profile = mkdtempSync(join(tmpdir(), `consoleset-${name}-`));
  const browser = await puppeteer.launch({ headless: true, userDataDir: profile, ...options });
  return {
    newPage: async () => {
      const context = await browser.createBrowserContext();
      if (browsers[name].engine === 'chromium') {
        const cdp = await browser.target().createCDPSession();
        await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads,
          browserContextId: context.id });
      }
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', (error) => errors.push(error.message));
      return { page, errors: async () => errors, close: () => context.close() };
    },
    close: async () => {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

let failures = 0;
for (const name of chosen.length > 0 ? chosen : ['chromium', 'firefox', 'webkit']) {
  const { engine, webassembly = true } = browsers[name];
  const browser = await launch(name);
  try {
    // How long the page takes from its address to the first prompt, and which way it runs a program,
    // for the record.
    if (webassembly) {
      const { page, close } = await browser.newPage();
      const fetched = { page: 0, program: 0 };
      page.on?.('response', (response) => {
        const size = Number(response.headers()['content-length'] ?? 0);
        fetched[/\/bin\//.test(response.url()) ? 'program' : 'page'] += size;
      });
      const start = performance.now();
      await open(page, 'primecheck');
      await waitForScreen(page, prompt.trimEnd());
      const way = await page.evaluate(() => (WebAssembly.Suspending ? 'promise integration' : 'Asyncify'));
      console.log(`${name}: ${Math.round(performance.now() - start)} ms from index.html#primecheck to its prompt, ` +
        `by ${way}${page.on ? `; ${fetched.page} bytes fetched for the page, ${fetched.program} for the program` : ''}`);
      await close();
    }
    for (const { title, run, only, why, withoutWebAssembly } of cases) {
      if (withoutWebAssembly === webassembly || !title.includes(process.env.CONSOLESET_PAGE_CASES ?? '')) {
        continue;
      }
      if (only && !only.includes(engine)) {
        console.log(`skipped ${name}: ${title}: ${why}`);
        continue;
      }
      const { page, errors, close } = await browser.newPage();
      try {
        const start = performance.now();
        await run(page, engine, name);
        const reported = await errors();
        if (reported.length > 0) {
          throw new Error(`the page reported: ${reported.join('; ')}`);
        }
        console.log(`ok      ${name}: ${title} (${((performance.now() - start) / 1000).toFixed(1)} s)`);
      } catch (error) {
        failures += 1;
        const shot = join(site, '..', `failed-${name}-${failures}.png`);
        await page.screenshot({ path: shot }).catch(() => {});
        console.log(`FAILED  ${name}: ${title}\n${error.message}\n(screenshot: ${shot})`);
      } finally {
        await close().catch(() => {});
      }
    }
  } finally {
    await browser.close();
  }
}
server.process.kill();
rmSync(scratch, { recursive: true, force: true });
console.log(failures === 0 ? 'every case passed' : `${failures} cases failed`);
process.exit(failures === 0 ? 0 : 1);
