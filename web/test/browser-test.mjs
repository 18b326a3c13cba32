// Drives the built page in real browsers, headless: Debian's chromium and
// firefox-esr through puppeteer-core, the page served by python3's static file
// server on the loopback address. Each case types at the terminal key by key and
// reads the terminal's text, as a person would. A failing case saves a
// screenshot next to the site. With --screenshot, it only takes the README's
// picture of the page: posavg's example session in Chromium.
//
//     node test/browser-test.mjs <site folder> [chromium|firefox ...]
//     node test/browser-test.mjs <site folder> --screenshot <file.png>
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';

const [site, ...chosen] = process.argv.slice(2);
const picture = chosen[0] === '--screenshot' ? chosen[1] : null;
if (!site || (chosen[0] === '--screenshot' && !picture)) {
  console.error('usage: node test/browser-test.mjs <site folder> [chromium|firefox ...]\n' +
    '       node test/browser-test.mjs <site folder> --screenshot <file.png>');
  process.exit(2);
}
const browsers = {
  chromium: {
    browser: 'chrome',
    executablePath: '/usr/bin/chromium',
    // No sandbox as root; no connections to the outside, which this machine refuses.
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  },
  firefox: { browser: 'firefox', executablePath: '/usr/bin/firefox-esr' },
};

// A free port on the loopback address, then python3's static file server on it.
const port = await new Promise((resolve) => {
  const probe = createServer().listen(0, '127.0.0.1', () => {
    const { port: free } = probe.address();
    probe.close(() => resolve(free));
  });
});
const server = spawn('python3', ['-m', 'http.server', '--bind', '127.0.0.1', '--directory', site, String(port)],
  { stdio: 'ignore' });
const origin = `http://127.0.0.1:${port}`;
for (let tries = 0; ; ++tries) {
  try {
    await fetch(`${origin}/index.html`);
    break;
  } catch (error) {
    if (tries > 100) {
      throw error;
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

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

async function waitForScreen(page, wanted, what) {
  const deadline = Date.now() + 20000;
  for (;;) {
    const text = await screen(page);
    if (typeof wanted === 'string' ? text.endsWith(wanted) : wanted(text)) {
      return text;
    }
    if (Date.now() > deadline) {
      throw new Error(`waited for ${what ?? JSON.stringify(wanted)}; the terminal shows:\n${text}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

async function open(page, name) {
  await page.goto(`${origin}/index.html#${name}`);
  await page.waitForSelector('.xterm-rows');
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
  ['sixthpower', prompt, ['1.5'], null, 'To the 6th power: 11.3906'],
  ['fibline', prompt, ['5'], null, '2, 3, 5, 8, 13, 21, '],
];

const cases = [];
for (const [name, asked, entries, result, unended] of sessions) {
  cases.push([`${name}: the README's example session`, async (page) => {
    await open(page, name);
    let expected = '';
    for (const entry of entries) {
      expected += asked;
      await waitForScreen(page, expected.trimEnd(), `the prompt before ${entry}`);
      await typeLine(page, entry);
      expected += `${entry}\n`;
    }
    // A result without a line end is followed on the same row by nothing: the end is said below it.
    expected += result !== null ? `${result}\n${ended(name)}` : `${unended.trimEnd()}\n${ended(name)}`;
    await waitForScreen(page, (text) => text === expected, expected);
  }]);
}

cases.push(['charkind: the README\'s example session, ended by the interrupt key', async (page) => {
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
}]);

cases.push(['fibline: the interrupt key ends a line of two billion terms, and the page stays responsive', async (page) => {
  await open(page, 'fibline');
  await waitForScreen(page, prompt.trimEnd());
  await typeLine(page, '2147483647');
  await waitForScreen(page, (text) => text.length > 100000, 'a long line');
  await control(page, 'c');
  await waitForScreen(page, '^C\n[fibline was ended by the interrupt key; press Enter to run it again]');
}]);

cases.push(['posavg: Backspace corrects an entry, and never erases the prompt', async (page) => {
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
}]);

cases.push(['posavg: Ctrl-D on an empty line ends the list', async (page) => {
  await open(page, 'posavg');
  await waitForScreen(page, prompt.trimEnd());
  await typeLine(page, '5');
  await waitForScreen(page, `${prompt}5\n${prompt.trimEnd()}`);
  await typeLine(page, '10');
  await waitForScreen(page, `${prompt}10\n${prompt.trimEnd()}`);
  await control(page, 'd');
  await waitForScreen(page, `${prompt}10\n${prompt}Average of positive numbers: 7\n${ended('posavg')}`);
}]);

cases.push(['posavg: entries typed ahead are read in order, each with its prompt', async (page) => {
  await open(page, 'posavg');
  await waitForScreen(page, prompt.trimEnd());
  await typeLine(page, '5 1');
  await waitForScreen(page, `${prompt}5 1\n${prompt}${prompt.trimEnd()}`);
  await typeLine(page, '-99');
  await waitForScreen(page, `${prompt}5 1\n${prompt}${prompt}-99\nAverage of positive numbers: 3\n${ended('posavg')}`);
}]);

cases.push(['posavg: a paste of a thousand entries gives the result a pipe gives', async (page) => {
  let seed = 12345;
  const entries = Array.from({ length: 1000 }, () => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return (seed % 801) - 400 === -99 ? 99 : (seed % 801) - 400;
  });
  const positive = entries.filter((entry) => entry > 0);
  const average = Math.trunc(positive.reduce((sum, entry) => sum + entry, 0) / positive.length);
  await open(page, 'posavg');
  await waitForScreen(page, prompt.trimEnd());
  // A paste as xterm.js hands it over: its paste handler turns the clipboard's text into this call.
  // (Firefox gives a page's own clipboard event no text, so the browser's event cannot stand in.)
  await page.evaluate((text) => window.consoleset.terminal.paste(text), `${entries.join('\n')}\n-99\n`);
  await waitForScreen(page, `Average of positive numbers: ${average}\n${ended('posavg')}`);
}]);

cases.push(['exprcalc: a character above 127 is sent as its UTF-8 bytes', async (page) => {
  await open(page, 'exprcalc');
  await waitForScreen(page, 'Enter expression:');
  await typeLine(page, '\u00e9+1');
  // é is C3 A9: the digits -109 and -135 make -1225, and 1 + -1225 is -1224.
  await waitForScreen(page, `Enter expression: \u00e9+1\nResult: -1224\n${ended('exprcalc')}`);
}]);

cases.push(['primecheck: at a phone\'s width', async (page) => {
  await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true });
  await open(page, 'primecheck');
  await waitForScreen(page, prompt.trimEnd());
  const fits = await page.$eval('.xterm-screen', (element) => element.getBoundingClientRect().right <= 390);
  if (!fits) {
    throw new Error('the terminal is wider than the screen');
  }
  await typeLine(page, '97');
  await waitForScreen(page, `${prompt}97\nIt's a prime number\n${ended('primecheck')}`);
}]);

if (picture) {
  const profile = mkdtempSync(join(tmpdir(), 'consoleset-chromium-'));
  const browser = await puppeteer.launch({ headless: true, userDataDir: profile, ...browsers.chromium });
  try {
    const page = await browser.newPage();
    // Tall enough for the whole page: a full-page shot would resize the terminal as it is taken.
    await page.setViewport({ width: 1100, height: 1110 });
    const [, session] = cases.find(([title]) => title === "posavg: the README's example session");
    await session(page);
    // The manual page folded, so that the list of programs shows below the terminal.
    await page.click('#manual summary');
    await page.screenshot({ path: picture });
  } finally {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
    server.kill();
  }
  process.exit(0);
}

let failures = 0;
for (const name of chosen.length > 0 ? chosen : Object.keys(browsers)) {
  const profile = mkdtempSync(join(tmpdir(), `consoleset-${name}-`));
  const browser = await puppeteer.launch({ headless: true, userDataDir: profile, ...browsers[name] });
  try {
    // How long the page takes from its address to the first prompt, and what it fetches, for the record.
    const page = await browser.newPage();
    const fetched = { page: 0, program: 0 };
    page.on('response', (response) => {
      const size = Number(response.headers()['content-length'] ?? 0);
      fetched[/\/(bin|man)\//.test(response.url()) ? 'program' : 'page'] += size;
    });
    const start = performance.now();
    await open(page, 'primecheck');
    await waitForScreen(page, prompt.trimEnd());
    console.log(`${name}: ${Math.round(performance.now() - start)} ms from index.html#primecheck to its prompt; ` +
      `${fetched.page} bytes fetched for the page, ${fetched.program} for the program and its manual page`);
    await page.close();
    for (const [title, test] of cases) {
      const tab = await browser.newPage();
      try {
        await test(tab);
        console.log(`ok      ${name}: ${title}`);
      } catch (error) {
        failures += 1;
        const shot = join(site, '..', `failed-${name}-${failures}.png`);
        await tab.screenshot({ path: shot }).catch(() => {});
        console.log(`FAILED  ${name}: ${title}\n${error.message}\n(screenshot: ${shot})`);
      } finally {
        await tab.close();
      }
    }
  } finally {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  }
}
server.kill();
console.log(failures === 0 ? 'every case passed' : `${failures} cases failed`);
process.exit(failures === 0 ? 0 : 1);
