// A learner changes a program and runs the changed version: compiled in the page, with its own
// trace table and stepping; a compile error shown at its line, running nothing; the change kept.
import { axe, control, origin, prompt, serve, site, test, typeLine, until, waitForScreen } from '../harness.mjs';
import { Session } from '../webdriver.mjs';
import { fragmentOf } from '../../linkformat.js';

// A click at a point of the window, whatever drives the browser.
const clickAt = (page, { x, y }) => (page instanceof Session ? page.drag(x, y, x, y) : page.mouse.click(x, y));
import { lineIs, watched } from './watch.mjs';

// The compiler comes from the page's own server the first time, 26 MB gzipped, and compiles for a
// few seconds; an engine under a busy machine takes longer.
const compiling = 180;

// The editor's lines as the learner sees them, and which line is marked as the one about to run.
const editorLines = (page, name) => page.evaluate((program) => {
  const lines = [...document.querySelectorAll(`#${program} .cm-content .cm-line`)];
  return {
    marked: lines.filter((line) => line.getAttribute('aria-current') === 'true').map((line) => line.textContent),
  };
}, name);

const versionSaid = (page, name) => page.evaluate((program) =>
  document.querySelector(`#${program} .changing .version`).textContent, name);
async function barSays(page, words, seconds = 20) {
  let found = '';
  try {
    await until(JSON.stringify(words), async () => (found = await versionSaid(page, 'posavg')) === words, seconds);
  } catch (error) {
    throw new Error(`${error.message}; the bar says ${JSON.stringify(found)}`);
  }
}

// posavg's page with nothing kept from before, its editor opened by "Change this program".
async function changePosavg(page, at = origin) {
  await page.goto(`${at}/index.html#posavg`);
  await page.waitForSelector('#posavg .start-changing');
  await page.evaluate(() => localStorage.clear());
  await page.reload();
  await page.waitForSelector('#posavg .start');
  await (await page.waitForSelector('#posavg .start-changing')).click();
  await page.waitForSelector('#posavg .cm-content');
}

// Waits for the prompt of the version compiled; says what the page said where it does not come.
async function prompted(page) {
  await page.waitForSelector('#posavg .xterm-rows');
  try {
    await waitForScreen(page, prompt.trimEnd(), 'the changed posavg\'s prompt', compiling);
  } catch (error) {
    throw new Error(`${error.message}; the status says ${JSON.stringify(await status(page, 'posavg'))}, the bar ` +
      `${JSON.stringify(await versionSaid(page, 'posavg'))}`);
  }
}

const status = (page, name) => page.evaluate((program) =>
  document.querySelector(`#${program} .controls .status`).textContent, name);

// Puts the caret at the end of the first line of the editor whose text is `words`, blanks aside, by a
// click at the line and End, as a person would.
// The editor draws only the lines near its view: it is scrolled down from the top until the line shows.
async function clickAfter(page, name, words) {
  const box = await page.evaluate(async (program, wanted) => {
    const scroller = document.querySelector(`#${program} .cm-scroller`);
    scroller.scrollTop = 0;
    for (;;) {
      await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 20)));
      const line = [...document.querySelectorAll(`#${program} .cm-content .cm-line`)]
        .find((each) => each.textContent.trim() === wanted);
      if (line) {
        // In the middle of the editor's box, scrolled to the lines' start (where the gutters, which
        // stay in view, would cover the text were it scrolled sideways), the box itself in view; and
        // where it shows once the scrolling is over.
        scroller.scrollTop += line.getBoundingClientRect().top - scroller.getBoundingClientRect().top -
          scroller.clientHeight / 2;
        scroller.scrollLeft = 0;
        scroller.scrollIntoView({ block: 'nearest' });
        let last = null;
        for (;;) {
          await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 20)));
          const { left, top, height } = line.getBoundingClientRect();
          if (last?.top === top) {
            return { x: Math.round(left + 4), y: Math.round(top + height / 2) };
          }
          last = { top };
        }
      }
      if (scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight) {
        return null;
      }
      scroller.scrollTop += scroller.clientHeight / 2;
    }
  }, name, words);
  if (!box) {
    throw new Error(`the editor shows no line ${words}`);
  }
  await clickAt(page, box);
  await page.keyboard.press('End');
}

// A line typed after the editor's first line whose text is `words`, or `down` lines below that one.
async function insertAfter(page, words, text, down = 0) {
  await clickAfter(page, 'posavg', words);
  for (let moved = 0; moved < down; ++moved) {
    await page.keyboard.press('ArrowDown');
  }
  await page.keyboard.press('End');
  await page.keyboard.press('Enter');
  await page.keyboard.type(text);
}

// posavg changed as a learner would to count every entry it reads: a variable, a line that counts,
// and a line of the answer; each typed at the line it follows.
async function countEntries(page) {
  await insertAfter(page, 'int input = 0;', 'int entryCount = 0;');
  await insertAfter(page, 'if (!readWhole(input)) {', 'entryCount = wrappingAdd(entryCount, 1);', 2);
  await insertAfter(page, 'std::cout << "There are no positive numbers." << \'\\n\';',
    'std::cout << "Entries read: " << entryCount << \'\\n\';', 1);
}

// The line of the changed posavg that counts an entry: after the three of the original above it.
const counting = () => lineIs('posavg', 'return false;', lineIs('posavg', 'if (!readWhole(input)) {')) + 3;

test('changing: posavg changed to count its entries compiles in the page, runs with a column for the new ' +
  'variable, says it runs the changed version, and stops at a breakpoint on the new line', async (page) => {
  await changePosavg(page);
  await until('the editor focused', () => page.evaluate(() =>
    document.activeElement?.classList.contains('cm-content')));
  await countEntries(page);
  await barSays(page, 'Your version: 3 lines differ from the original. The terminal runs the original until you ' +
    'run it again.');
  // What differs, on request: the three lines put in, each where it went.
  await page.click('#posavg .what-differs');
  const shown = await page.evaluate(() => ({
    headings: [...document.querySelectorAll('#posavg .differences h3')].map((heading) => heading.textContent),
    put: [...document.querySelectorAll('#posavg .differences ins')].map((line) =>
      line.textContent.replace(/^\+\s+/, '+ ').trim()),
    out: document.querySelectorAll('#posavg .differences del').length,
  }));
  const declared = lineIs('posavg', 'int input = 0;');
  if (shown.headings.length !== 3 || shown.headings[0] !== `Put in after line ${declared} of the original, as ` +
    `your line ${declared + 1}` || shown.out !== 0 || shown.put[0] !== '+ int entryCount = 0;' ||
    shown.put[1] !== '+ entryCount = wrappingAdd(entryCount, 1);') {
    throw new Error(`what differs shows ${JSON.stringify(shown)}`);
  }
  await axe(page, 'posavg changed, with what differs shown');
  await page.click('#posavg .start');
  await prompted(page);
  await until('the bar saying it runs the change', async () => (await versionSaid(page, 'posavg')) ===
    'The terminal runs your version: 3 lines differ from the original.');
  for (const entry of ['5', '-3', '8', '-99']) {
    await typeLine(page, entry);
  }
  await waitForScreen(page, 'Average of positive numbers: 6\nEntries read: 4\n[posavg ended with status 0; ' +
    'press Enter to run it again]');
  // The new column: empty before its declaration, then 0, and one more at each entry, marked where it
  // changes.
  let table = null;
  const counted = () => table.rows.filter((row) => row.split('/')[4].endsWith('*')).map((row) => row.split('/')[4]);
  try {
    await until('entryCount counting to 4', async () => {
      table = await watched(page, 'posavg');
      return JSON.stringify(counted()) === JSON.stringify(['0*', '1*', '2*', '3*', '4*']);
    });
  } catch (error) {
    throw new Error(`${error.message}: the rows are ${table.rows.join(', ')}`);
  }
  if (JSON.stringify(table.names) !== JSON.stringify(['line', 'positiveCount', 'sum', 'input', 'entryCount']) ||
    table.rows[0].split('/')[4] !== '') {
    throw new Error(`the table's columns are ${table.names.join(', ')}, its first row ${table.rows[0]}`);
  }
  // A breakpoint on the new line, by a click at its number; Continue stops there, before each entry
  // is counted.
  const line = counting();
  await page.evaluate((number) => {
    const gutter = [...document.querySelectorAll('#posavg .cm-lineNumbers .cm-gutterElement')]
      .find((each) => each.textContent === String(number));
    gutter.scrollIntoView({ block: 'center' });
  }, line);
  const at = await page.evaluate((number) => {
    const gutter = [...document.querySelectorAll('#posavg .cm-lineNumbers .cm-gutterElement')]
      .find((each) => each.textContent === String(number));
    const { left, top, width, height } = gutter.getBoundingClientRect();
    return { x: left + width / 2, y: top + height / 2 };
  }, line);
  await clickAt(page, at);
  await page.click('#posavg .stepping .continue');
  await waitForScreen(page, prompt.trimEnd());
  await page.evaluate(() => window.consoleset.focus());
  await typeLine(page, '7');
  await until(`the stop at line ${line}`, async () => (await page.evaluate(() =>
    document.querySelector('#posavg .stepping .stopped').textContent)).startsWith(`Stopped at line ${line}`));
  const { marked } = await editorLines(page, 'posavg');
  if (JSON.stringify(marked.map((text) => text.trim())) !== JSON.stringify(['entryCount = wrappingAdd(entryCount, 1);'])) {
    throw new Error(`the editor marks ${JSON.stringify(marked)}`);
  }
  await axe(page, 'posavg changed and stopped in the editor');
  // Kept across a reload: the editor opens with the change, and says the terminal runs the original
  // until the version is run.
  await page.reload();
  await page.waitForSelector('#posavg .cm-content');
  await until('the bar after the reload', async () => (await versionSaid(page, 'posavg')) ===
    'Your version: 3 lines differ from the original. The terminal runs the original until you run it again.');
  // Run as soon as it shows, after a reload again: the change runs, though its editor may not be open yet.
  await page.reload();
  await (await page.waitForSelector('#posavg .start')).click();
  await prompted(page);
  await typeLine(page, '-99');
  await waitForScreen(page, 'There are no positive numbers.\nEntries read: 1\n[posavg ended with status 0; ' +
    'press Enter to run it again]');
});

test('changing: a misspelt name in posavg gives clang\'s message at its line, in the editor and in words, ' +
  'and runs nothing; mended, the version runs', async (page) => {
  await changePosavg(page);
  await clickAfter(page, 'posavg', 'sum = wrappingAdd(sum, input);');
  for (let back = 0; back < 'sum, input);'.length; ++back) {
    await page.keyboard.press('ArrowLeft');
  }
  await page.keyboard.type('s'); // summ
  await page.click('#posavg .start');
  const line = lineIs('posavg', 'sum = wrappingAdd(sum, input);');
  try {
    await until('the compiler\'s message', async () => (await status(page, 'posavg')).startsWith(
      `posavg was not run: the compiler refused your version: line ${line}: use of undeclared identifier 'ssum'`),
    compiling);
  } catch (error) {
    throw new Error(`${error.message}; the status says ${JSON.stringify(await status(page, 'posavg'))}, the bar ` +
      `${JSON.stringify(await versionSaid(page, 'posavg'))}`);
  }
  const shown = await page.evaluate(() => ({
    marker: document.querySelectorAll('#posavg .cm-lint-marker-error').length,
    terminal: Boolean(window.consoleset?.running),
  }));
  if (shown.marker !== 1 || shown.terminal) {
    throw new Error(`after the error, ${shown.marker} markers in the gutter, and a program ${shown.terminal
      ? 'runs' : 'does not run'}`);
  }
  await axe(page, 'a compile error shown');
  await clickAfter(page, 'posavg', 'sum = wrappingAdd(ssum, input);');
  for (let back = 0; back < 'sum, input);'.length; ++back) {
    await page.keyboard.press('ArrowLeft');
  }
  await page.keyboard.press('Backspace');
  await page.click('#posavg .again');
  await prompted(page);
});

test('changing: a loop that never ends, put in posavg before its read, leaves the page answering: Step stops ' +
  'it at the loop, and the interrupt key ends it', async (page) => {
  await changePosavg(page);
  await insertAfter(page, 'write("Enter a number: ");', 'while (true) {}');
  await page.click('#posavg .start');
  await page.waitForSelector('#posavg .xterm-rows');
  await barSays(page, 'The terminal runs your version: 1 line differs from the original.', compiling);
  // The page answers while the loop runs (a deadline only against a page that never does), and its
  // line, the one after the prompt's, is where Step stops it.
  const answered = await Promise.race([page.evaluate(() => new Promise((resolve) => {
    setTimeout(() => resolve(true), 100);
  })), new Promise((resolve) => {
    setTimeout(() => resolve(false), 30_000);
  })]);
  if (!answered) {
    throw new Error('the page does not answer while the loop runs');
  }
  const loop = lineIs('posavg', 'write("Enter a number: ");') + 1;
  await page.click('#posavg .stepping .step');
  await until(`the stop at line ${loop}`, async () => (await page.evaluate(() =>
    document.querySelector('#posavg .stepping .stopped').textContent)).startsWith(`Stopped at line ${loop}`),
  compiling);
  await page.click('#posavg .stepping .continue');
  await page.evaluate(() => window.consoleset.focus());
  await control(page, 'c');
  await waitForScreen(page, '[posavg was ended by the interrupt key; press Enter to run it again]');
});

test('changing: a division by zero put in posavg ends its run with words that name it and its line, the ' +
  'table kept', async (page) => {
  await changePosavg(page);
  await insertAfter(page, 'sum = wrappingAdd(sum, input);', 'sum = sum / (input - 5);');
  await page.click('#posavg .start');
  await prompted(page);
  await typeLine(page, '5');
  const line = lineIs('posavg', 'sum = wrappingAdd(sum, input);') + 1;
  let said = '';
  try {
    await until('the trap said', async () => (said = await status(page, 'posavg')) ===
      `posavg stopped at line ${line}: division by zero`);
  } catch (error) {
    throw new Error(`${error.message}; the status says ${JSON.stringify(said)}`);
  }
  // The rows up to the line that trapped: the entry read, counted and added.
  let rows = [];
  try {
    await until('the rows before the trap', async () => {
      ({ rows } = await watched(page, 'posavg'));
      return rows.slice(3).join(', ') === `${line - 6}/0/0/5*, ${line - 2}/1*/0/5, ${line - 1}/1/5*/5`;
    });
  } catch (error) {
    throw new Error(`${error.message}: the table after the trap holds ${rows.join(', ')}`);
  }
});

test('changing: a link to a dialogue with a changed posavg, opened in another browser, shows the change, runs ' +
  'nothing until asked, and replays the dialogue on the changed version', async (page, _, __, another) => {
  await changePosavg(page);
  await countEntries(page);
  await page.click('#posavg .start');
  await prompted(page);
  for (const entry of ['5', '-3', '8', '-99']) {
    await typeLine(page, entry);
  }
  const end = 'Average of positive numbers: 6\nEntries read: 4\n[posavg ended with status 0; press Enter to run it again]';
  await waitForScreen(page, end);
  await page.click('#posavg .share');
  const link = await until('the link', () => page.$eval('#posavg .link input', (field) => field.value));
  if (!link.startsWith(`${origin}/index.html#posavg:3:`)) {
    throw new Error(`the link is ${link}`);
  }
  const other = await another();
  await other.goto(link);
  const button = await other.waitForSelector('#posavg .start');
  await other.waitForSelector('#posavg .cm-content');
  await barSays(other, 'Your version: 3 lines differ from the original. The terminal runs the original until you ' +
    'run it again.');
  const before = await other.evaluate(() => ({
    words: document.querySelector('#posavg .start').textContent, terminal: Boolean(window.consoleset),
    counting: [...document.querySelectorAll('#posavg .cm-line')].some((line) =>
      line.textContent.trim() === 'int entryCount = 0;'),
  }));
  if (before.words !== 'Run posavg with the shared input' || before.terminal || !before.counting) {
    throw new Error(`before it was asked: ${JSON.stringify(before)}`);
  }
  await button.click();
  await other.waitForSelector('#posavg .xterm-rows');
  await waitForScreen(other, end, 'the shared dialogue replayed on the changed version', compiling);
});

test('changing: the compiler is fetched only once a changed program runs: neither at the first paint, nor by ' +
  'the service worker, nor when the editor opens', async (page) => {
  await changePosavg(page);
  await page.click('#posavg .start');
  await page.waitForSelector('#posavg .xterm-rows');
  await waitForScreen(page, prompt.trimEnd());
  const kept = await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    const names = await caches.keys();
    const files = [];
    for (const name of names) {
      files.push(...(await (await caches.open(name)).keys()).map((request) => new URL(request.url).pathname));
    }
    return { names, files };
  });
  const compiler = kept.files.filter((file) => /\/vendor\/(clang|binaryen)\//.test(file));
  if (kept.names.some((name) => name.startsWith('consoleset-compiler-')) || compiler.length > 0) {
    throw new Error(`before a changed program ran, the browser keeps ${kept.names.join(', ')}: ${compiler.join(', ')}`);
  }
});

test('changing: once a changed program has run, changing and running work offline', async (page) => {
  const own = await serve(site);
  try {
    await changePosavg(page, own.origin);
    await countEntries(page);
    await page.click('#posavg .start');
    await prompted(page);
    // The compiler kept whole: its files, as they came, in a cache of their own.
    await until('the compiler kept', () => page.evaluate(async () => {
      const name = (await caches.keys()).find((each) => each.startsWith('consoleset-compiler-'));
      const kept = name ? (await (await caches.open(name)).keys()).map(({ url }) => new URL(url).pathname) : [];
      return ['llvm.core.wasm.gz', 'llvm.core2.wasm.gz', 'llvm.core3.wasm.gz', 'llvm.core4.wasm.gz',
        'llvm-resources.tar.gz', 'bundle.js'].every((file) => kept.includes(`/vendor/clang/${file}`));
    }), compiling);
    await page.evaluate(() => navigator.serviceWorker.ready);
  } finally {
    own.process.kill();
  }
  // The network gone: the page, the change kept, and a further change compiled and run.
  await page.reload();
  await page.waitForSelector('#posavg .cm-content');
  await insertAfter(page, 'int entryCount = 0;', 'int unused = 0;');
  await page.click('#posavg .start');
  await prompted(page);
  await barSays(page, 'The terminal runs your version: 4 lines differ from the original.');
  for (const entry of ['5', '-99']) {
    await typeLine(page, entry);
  }
  await waitForScreen(page, 'Average of positive numbers: 5\nEntries read: 2\n[posavg ended with status 0; ' +
    'press Enter to run it again]');
}, { only: ['chromium', 'firefox'], why: 'MiniBrowser has no service workers when driven by WebDriver' });

test('changing: a version the table cannot follow still runs, and the table says in words why it shows nothing',
  async (page) => {
    await changePosavg(page);
    await insertAfter(page, 'int input = 0;', 'while (false) ;');
    await page.click('#posavg .start');
    await prompted(page);
    const line = lineIs('posavg', 'int input = 0;') + 1;
    const said = await until('the table\'s words', () => page.evaluate(() =>
      document.querySelector('#posavg .variables .unfit')?.textContent));
    if (said !== `The table cannot follow this version of posavg, which runs without it: line ${line}: a loop's ` +
      'body of the dialogue is not in braces.') {
      throw new Error(`the table says ${JSON.stringify(said)}`);
    }
    await typeLine(page, '-99');
    await waitForScreen(page, 'There are no positive numbers.\n[posavg ended with status 0; press Enter to run it again]');
  });

test('changing: a version over 256 KiB is refused in words, runs nothing, and is kept as it was', async (page) => {
  await page.goto(`${origin}/index.html#posavg`);
  await page.waitForSelector('#posavg .start-changing');
  const original = await page.evaluate(async () => (await fetch('source/posavg.cpp')).text());
  const large = `${original}// ${'x'.repeat(256 * 1024)}\n`;
  await page.evaluate((text) => {
    localStorage.clear();
    localStorage.setItem('consoleset:changed:posavg', text);
  }, large);
  await page.reload();
  await page.waitForSelector('#posavg .cm-content');
  await page.click('#posavg .start');
  await until('the refusal', async () => (await status(page, 'posavg')) === 'posavg was not run: your version is over ' +
    '256 KiB, more than the page compiles. Nothing of it is lost.');
  const after = await page.evaluate(() => ({
    kept: localStorage.getItem('consoleset:changed:posavg'), running: Boolean(window.consoleset?.running),
  }));
  if (after.kept !== large || after.running) {
    throw new Error(`after the refusal, ${after.kept?.length} characters kept and a program ${after.running
      ? 'runs' : 'does not run'}`);
  }
});

test('changing: a link to a dialogue of the original replays on the original, though a change is kept, and the ' +
  'change stays kept', async (page) => {
  await changePosavg(page);
  await countEntries(page);
  await barSays(page, 'Your version: 3 lines differ from the original. The terminal runs the original until you ' +
    'run it again.');
  const kept = await page.evaluate(() => localStorage.getItem('consoleset:changed:posavg'));
  await page.goto(`${origin}/index.html?again#${await fragmentOf('posavg', '5\n-99\n')}`);
  await (await page.waitForSelector('#posavg .start')).click();
  await page.waitForSelector('#posavg .xterm-rows');
  await waitForScreen(page, 'Average of positive numbers: 5\n[posavg ended with status 0; press Enter to run it again]',
    'the original\'s dialogue', compiling);
  await barSays(page, 'The terminal runs the original; this is the original.');
  if (await page.evaluate(() => localStorage.getItem('consoleset:changed:posavg')) !== kept) {
    throw new Error('the change kept was lost');
  }
});
