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
// a phone's, and posavg stopped at a breakpoint, with its trace table and its
// source.
//
//     node test/browser-test.mjs <site folder> [chromium|firefox|webkit|
//       firefox-without-promise-integration|firefox-without-webassembly ...]
//     node test/browser-test.mjs <site folder> --screenshot <file.png> <phone.png> <watching.png> <predicting.png>
//
// CONSOLESET_NATIVE, when set, is a folder of the native programs, whose
// output the page's must then equal; without it, a model of the program stands in.
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';
import { Session, startDriver } from './webdriver.mjs';
import {
  cases, downloads, ended, open, origin, phone, prompt, scratch, serveSite, session, typeLine, until, waitForScreen,
} from './harness.mjs';
import './cases/terminal.mjs';
import './cases/files.mjs';
import './cases/links.mjs';
import './cases/phone.mjs';
import './cases/everyone.mjs';
import './cases/offline.mjs';
import './cases/unable.mjs';
import { lineIs, lineOf } from './cases/watch.mjs';
import './cases/stepping.mjs';
import './cases/learner.mjs';
import './cases/taking-part.mjs';
import './cases/changing.mjs';

const [site, ...chosen] = process.argv.slice(2);
const pictures = chosen[0] === '--screenshot' ? chosen.slice(1) : null;
if (!site || (pictures && pictures.length !== 5)) {
  console.error('usage: node test/browser-test.mjs <site folder> [chromium|firefox|webkit|' +
    'firefox-without-promise-integration|firefox-without-webassembly ...]\n' +
    '       node test/browser-test.mjs <site folder> --screenshot <file.png> <phone.png> <watching.png> ' +
    '<predicting.png> <changing.png>');
  process.exit(2);
}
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

const server = await serveSite(site);

if (pictures) {
  const [desktopPicture, phonePicture, watchingPicture, predictingPicture, changingPicture] = pictures;
  const profile = mkdtempSync(join(tmpdir(), 'consoleset-chromium-'));
  const browser = await puppeteer.launch({ headless: true, userDataDir: profile, ...browsers.chromium.launch });
  try {
    const page = await browser.newPage();
    // Tall enough for the whole page: a full-page shot would resize the terminal as it is taken.
    await page.setViewport({ width: 1100, height: 1110 });
    await open(page, 'posavg');
    await session(page, 'posavg', prompt, ['5', '-3', '10', '-99'], 'Average of positive numbers: 7');
    await until('the rows', () => page.evaluate(() =>
      document.querySelectorAll('#posavg .variables tbody tr').length === 11));
    // The source and the manual page folded, so that the list of programs shows below the terminal.
    await page.click('#posavg .source summary');
    await page.click('#posavg .manual summary');
    await page.screenshot({ path: desktopPicture });
    // posavg stopped at a breakpoint on the line that adds to the sum, at a laptop's size: its terminal,
    // its trace table with a row chosen, and its source with the line about to run and the row's line.
    const watching = await browser.newPage();
    await watching.setViewport({ width: 1280, height: 800 });
    await open(watching, 'posavg');
    const added = lineIs('posavg', 'sum = wrappingAdd(sum, input);');
    await watching.click(`#posavg .stop-at[data-n="${added}"]`);
    await watching.evaluate(() => window.consoleset.focus());
    for (const entry of ['5', '-3', '10']) {
      await typeLine(watching, entry);
      if (entry !== '-3') {
        await until('the stop', () => watching.evaluate(() =>
          document.querySelector('#posavg .stepping .stopped').textContent.startsWith('Stopped')));
      }
      if (entry === '5') {
        await watching.keyboard.press('F8');
      }
    }
    await until('the rows', () => watching.evaluate(() =>
      document.querySelectorAll('#posavg .variables tbody tr').length === 9));
    await watching.click('#posavg .variables tbody tr:nth-child(7) td');
    await watching.evaluate(() => document.activeElement.blur());
    await watching.screenshot({ path: watchingPicture });
    // posavg predicted: its first entry read and tested, the count then predicted wrong and checked.
    const predicting = await browser.newPage();
    await predicting.setViewport({ width: 1280, height: 800 });
    await open(predicting, 'posavg');
    await waitForScreen(predicting, prompt.trimEnd());
    await predicting.click('#posavg .stepping .predict');
    await predicting.click('#posavg .stepping .step');
    await predicting.evaluate(() => window.consoleset.focus());
    await typeLine(predicting, '5');
    const asked = (line) => until(`the question about line ${line}`, () => predicting.evaluate((number) =>
      document.querySelector('#posavg .prediction .question').textContent.startsWith(`Line ${number} ran`),
    line));
    const answer = async (field, value) => {
      await predicting.evaluate((at, text) => {
        document.querySelectorAll('#posavg .prediction input')[at].value = text;
      }, field, value);
      await predicting.click('#posavg .prediction .check');
    };
    await asked(lineOf('posavg', 'readWhole(input)'));
    await answer(2, '5');
    await predicting.click('#posavg .stepping .step');
    await asked(lineIs('posavg', 'if (input > 0) {'));
    await predicting.click('#posavg .prediction .nothing');
    await predicting.click('#posavg .stepping .step');
    await asked(lineOf('posavg', 'positiveCount = wrappingAdd(positiveCount, 1);'));
    await answer(0, '5');
    await predicting.evaluate(() => document.activeElement.blur());
    await predicting.screenshot({ path: predictingPicture });
    // posavg changed to say how many entries it read, run on four: the new column in its table, and the
    // editor at the lines that count and say it.
    const changing = await browser.newPage();
    await changing.setViewport({ width: 1280, height: 800 });
    await changing.goto(`${origin}/index.html#posavg`);
    await changing.waitForSelector('#posavg .start-changing');
    const original = readFileSync(join(site, 'source', 'posavg.cpp'), 'utf8');
    await changing.evaluate((text) => localStorage.setItem('consoleset:changed:posavg', text), original
      .replace('    int input = 0;\n', '    int input = 0;\n    int entryCount = 0;\n')
      .replace('        if (input > 0) {\n', '        entryCount = wrappingAdd(entryCount, 1);\n        if (input > 0) {\n')
      .replace('    if (!std::cout.flush()) {', '    std::cout << "Entries read: " << entryCount << \'\\n\';\n' +
        '    if (!std::cout.flush()) {'));
    await changing.reload();
    await (await changing.waitForSelector('#posavg .start')).click();
    await changing.waitForSelector('#posavg .xterm-rows');
    await waitForScreen(changing, prompt.trimEnd(), 'the changed posavg', 300);
    for (const entry of ['5', '-3', '8', '-99']) {
      await typeLine(changing, entry);
    }
    await waitForScreen(changing, ended('posavg'));
    await changing.evaluate(async () => {
      const scroller = document.querySelector('#posavg .cm-scroller');
      for (let tries = 0; tries < 50; ++tries) {
        const line = [...document.querySelectorAll('#posavg .cm-line')].find((each) =>
          each.textContent.includes('entryCount = wrappingAdd'));
        if (line) {
          scroller.scrollTop += line.getBoundingClientRect().top - scroller.getBoundingClientRect().top - 40;
          return;
        }
        scroller.scrollTop += scroller.clientHeight / 2;
        await new Promise((resolve) => requestAnimationFrame(resolve));
      }
    });
    await changing.evaluate(() => document.activeElement.blur());
    await changing.screenshot({ path: changingPicture });
    await changing.evaluate(() => localStorage.clear()); // the pictures after it show the original
    const small = await browser.newPage();
    await small.emulate({ ...phone, viewport: { ...phone.viewport, deviceScaleFactor: 1 } });
    await open(small, 'posavg');
    await small.tap('#posavg .terminal');
    for (const entry of ['5', '-3', '10', '-99']) {
      await small.type('#posavg form.line input', entry);
      await small.keyboard.press('Enter');
    }
    await waitForScreen(small, ended('posavg'));
    await until('the rows', () => small.evaluate(() =>
      document.querySelectorAll('#posavg .variables tbody tr').length === 11));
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
    // A driver serves one session at a time: each page has a driver of its own.
    mkdirSync(downloads, { recursive: true });
    return {
      newPage: async () => {
        const driver = await startDriver(command, downloads);
        const page = await Session.start(driver.address, capabilities).catch((error) => {
          driver.close();
          throw error;
        });
        return { page, errors: () => page.errors(), close: () => page.close().finally(() => driver.close()) };
      },
      close: async () => {},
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
    // for the record of a whole run.
    if (webassembly && !process.env.CONSOLESET_PAGE_CASES) {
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
      // Pages of a new browser of the same kind, for a case that hands something from one person's page
      // to another's: a browser context, or WebDriver session, of their own.
      const others = [];
      const another = async () => {
        const other = await browser.newPage();
        others.push(other);
        return other.page;
      };
      try {
        const start = performance.now();
        await run(page, engine, name, another);
        const reported = [...await errors(), ...(await Promise.all(others.map((other) => other.errors()))).flat()];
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
        await Promise.all(others.map((other) => other.close().catch(() => {})));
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

