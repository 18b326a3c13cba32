// What a person does at a terminal leaves the page: a selection copied with the copy keys, which
// leave the program running; the dialogue copied as text; a link that replays the dialogue in
// another browser, with its prompts between the entries; and a link that cannot be read, said so.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  chooseFile, control, controlShift, ended, open, origin, prompt, scratch, screen, selectRow, session, test, typeLine,
  until, waitForScreen,
} from '../harness.mjs';
import { posavgRows, rowsAre } from './watch.mjs';

const character = 'Enter a character: ';
const clipboard = ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write'];
const readClipboard = (page) => page.evaluate(() => navigator.clipboard.readText());

test('copying: with text selected, Ctrl-C copies it and leaves the program running', async (page, engine) => {
  if (engine === 'chromium') {
    await page.browserContext().overridePermissions(origin, clipboard);
  }
  await open(page, 'charkind');
  await waitForScreen(page, character.trimEnd());
  await typeLine(page, 'a');
  await waitForScreen(page, `${character}a\nIt's a letter\n${character.trimEnd()}`);
  await selectRow(page, 0);
  await control(page, 'c');
  if (engine === 'chromium') {
    const copied = await until('the clipboard', () => readClipboard(page));
    if (copied !== `${character}a`) {
      throw new Error(`the clipboard holds ${JSON.stringify(copied)}`);
    }
  }
  const state = await page.evaluate(() => ({ running: window.consoleset.running,
    selected: window.consoleset.terminal.hasSelection() }));
  if (state.running !== 'charkind' || state.selected) {
    throw new Error(`after the copy, the program running is ${state.running}; text selected: ${state.selected}`);
  }
  await typeLine(page, '7');
  await waitForScreen(page, (text) => text === `${character}a\nIt's a letter\n${character}7\nIt's a number\n` +
    character.trimEnd(), 'the program to answer on');
  // Ctrl-Shift-C, a terminal's copy key, never interrupts, even with nothing selected.
  await controlShift(page, 'c');
  await typeLine(page, 'b');
  await waitForScreen(page, (text) => text === `${character}a\nIt's a letter\n${character}7\nIt's a number\n` +
    `${character}b\nIt's a letter\n${character.trimEnd()}`, 'the program to answer after Ctrl-Shift-C');
  // Nothing selected: Ctrl-C is the interrupt key again.
  await control(page, 'c');
  await waitForScreen(page, `${character}^C\n[charkind was ended by the interrupt key; press Enter to run it again]`);
});

test('pasting: Ctrl-V and Ctrl-Shift-V paste into the line as typing does', async (page) => {
  await page.browserContext().overridePermissions(origin, clipboard);
  await open(page, 'posavg');
  await waitForScreen(page, prompt.trimEnd());
  await page.evaluate(() => navigator.clipboard.writeText('12'));
  await control(page, 'v');
  await waitForScreen(page, `${prompt}12`);
  await typeLine(page, '');
  await waitForScreen(page, `${prompt}12\n${prompt.trimEnd()}`);
  await page.evaluate(() => navigator.clipboard.writeText('4\n-99\n'));
  await page.keyboard.down('Control');
  await page.keyboard.down('Shift');
  await page.keyboard.press('KeyV');
  await page.keyboard.up('Shift');
  await page.keyboard.up('Control');
  // Pasted at once, the second line is typed ahead, as at a console: echoed before its prompt.
  await waitForScreen(page, (text) => text === `${prompt}12\n${prompt}4\n-99\n${prompt}` +
    `Average of positive numbers: 8\n${ended('posavg')}`, 'the average of the typed and the pasted');
}, { only: ['chromium'], why: 'a test can put text on the clipboard in Chromium only' });

test('Copy dialogue copies the terminal\'s text of the run as plain lines', async (page) => {
  await page.browserContext().overridePermissions(origin, clipboard);
  await open(page, 'posavg');
  await session(page, 'posavg', prompt, ['5', '-3', '10', '-99'], 'Average of positive numbers: 7');
  await page.click('#posavg .copy');
  const copied = await until('the clipboard', () => readClipboard(page));
  if (copied !== `${await screen(page)}\n`) {
    throw new Error(`the clipboard holds ${JSON.stringify(copied)}`);
  }
}, { only: ['chromium'], why: 'a test can read the clipboard in Chromium only' });

test('Copy dialogue gives each line whole where the terminal wrapped it', async (page) => {
  await page.browserContext().overridePermissions(origin, clipboard);
  await open(page, 'posavg');
  await waitForScreen(page, prompt.trimEnd());
  // A line typed past the terminal's width, with blanks where it wraps, and then twelve prompts side by side.
  const width = await page.evaluate(() => window.consoleset.terminal.cols);
  const line = `3${' '.repeat(width - prompt.length)}9${' 6'.repeat(10)} -99`;
  await typeLine(page, line);
  const wanted = `${prompt}${line}\n${prompt.repeat(12)}Average of positive numbers: 6\n${ended('posavg')}`;
  await waitForScreen(page, (text) => text === wanted, wanted);
  await page.click('#posavg .copy');
  const copied = await until('the clipboard', () => readClipboard(page));
  if (copied !== `${wanted}\n`) {
    throw new Error(`the clipboard holds ${JSON.stringify(copied)}`);
  }
}, { only: ['chromium'], why: 'a test can read the clipboard in Chromium only' });

// Makes a link to the dialogue at the page's terminal, and opens it in another browser, where the
// program runs only once the person asks; resolves with that browser's page, once the program ran.
async function replayed(page, another, name) {
  await page.click(`#${name} .share`);
  const link = await until('the link', () => page.$eval(`#${name} .link input`, (field) => field.value));
  if (!link.startsWith(`${origin}/index.html#${name}:1:`)) {
    throw new Error(`the link is ${link}`);
  }
  const other = await another();
  await other.goto(link);
  const button = await other.waitForSelector(`#${name} .start`);
  const before = await other.evaluate((program) => ({
    words: document.querySelector(`#${program} .start`).textContent, terminal: Boolean(window.consoleset),
  }), name);
  if (before.words !== `Run ${name} with the shared input` || before.terminal) {
    throw new Error(`before it was asked, the button says "${before.words}" and a terminal opened: ${before.terminal}`);
  }
  await button.click();
  await until('the terminal', () => other.evaluate(() => Boolean(window.consoleset?.running ||
    window.consoleset?.ended)));
  return { other, link };
}

test('a link replays posavg\'s dialogue in another browser, its prompts between the entries', async (page, _, __,
  another) => {
  await open(page, 'posavg');
  await session(page, 'posavg', prompt, ['5', '-3', '10', '-99'], 'Average of positive numbers: 7');
  const shown = await screen(page);
  const { rows } = await rowsAre(page, 'posavg', posavgRows([5, -3, 10, -99]), []);
  const { other } = await replayed(page, another, 'posavg');
  await waitForScreen(other, (text) => text === shown, 'the same screen as the one shared');
  // The replayed program waited as often, and held the same values each time.
  await rowsAre(other, 'posavg', rows, []);
  // The person can go on: Enter runs it again.
  await other.keyboard.press('Enter');
  await waitForScreen(other, (text) => text === prompt.trimEnd(), 'a fresh start');
});

test('a link replays charkind\'s dialogue ended by the interrupt key', async (page, _, __, another) => {
  await open(page, 'charkind');
  await waitForScreen(page, character.trimEnd());
  await typeLine(page, 'a1!');
  await waitForScreen(page, `It's a special character\n${character.trimEnd()}`);
  await typeLine(page, '\u00e9');
  await waitForScreen(page, `It's a special character\n${character}It's a special character\n${character.trimEnd()}`);
  await control(page, 'c');
  await waitForScreen(page, '[charkind was ended by the interrupt key; press Enter to run it again]');
  const shown = await screen(page);
  const { other } = await replayed(page, another, 'charkind');
  await waitForScreen(other, (text) => text === shown, 'the same screen as the one shared');
});

test('a link holds a dialogue of 8 KB of typed prices, and gives bookavg\'s result again', async (page, _, browser,
  another) => {
  await open(page, 'bookavg');
  await waitForScreen(page, 'Enter book price:');
  let state = 7;
  const prices = Array.from({ length: 1400 }, () => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return `${state % 1000}.${String(state % 97).padStart(2, '0')}`;
  });
  const typed = `${prices.join('\n')}\n-99\n`;
  if (typed.length < 8192) {
    throw new Error(`only ${typed.length} bytes typed`);
  }
  // Typed as a paste, which the terminal takes as typing.
  await page.evaluate((text) => window.consoleset.terminal.paste(text), typed);
  const result = (await waitForScreen(page, ended('bookavg'), 'the result', 60)).match(/Price average: .*/)[0];
  const { other, link } = await replayed(page, another, 'bookavg');
  await waitForScreen(other, `${result}\n${ended('bookavg')}`, 'the same result', 120);
  console.log(`        ${browser}: a link of ${link.length} characters for ${typed.length} bytes typed`);
});

test('a link cut short, or with a character changed, says it cannot be read and runs nothing', async (page, _,
  __, another) => {
  await open(page, 'posproduct');
  await session(page, 'posproduct', 'Enter a value: ', ['6', '7', '0'], 'Total product: 42');
  await page.click('#posproduct .share');
  const link = await until('the link', () => page.$eval('#posproduct .link input', (field) => field.value));
  const data = link.slice(link.lastIndexOf(':') + 1);
  const last = data.at(-1) === 'A' ? 'B' : 'A';
  const changed = `${data.slice(0, 3)}${data[3] === 'x' ? 'y' : 'x'}${data.slice(4)}`;
  for (const [what, broken] of [['cut short', link.slice(0, -3)], ['a character changed', link.replace(data, changed)],
    ['its last character changed', link.slice(0, -1) + last],
    ['of another version', link.replace('#posproduct:1:', '#posproduct:9:')]]) {
    const other = await another();
    await other.goto(broken);
    const said = await until(`the words for a link ${what}`, () => other.evaluate(() =>
      document.querySelector('#posproduct .terminal .unable')?.textContent));
    const ran = await other.evaluate(() => Boolean(window.consoleset) || document.querySelectorAll('.xterm').length);
    if (!said.startsWith('This link to a dialogue of posproduct cannot be read') || !said.includes('Nothing was run')
        || ran) {
      throw new Error(`a link ${what}: its section says "${said}"; a terminal opened: ${ran}`);
    }
  }
});

test('a run that read a file cannot be linked, and says why', async (page) => {
  const path = join(scratch, 'two.txt');
  writeFileSync(path, '2 3\n');
  await open(page, 'posproduct');
  await waitForScreen(page, 'Enter a value:');
  await chooseFile(page, 'posproduct', path);
  await waitForScreen(page, ended('posproduct'));
  await page.click('#posproduct .share');
  const said = await until('the words', () => page.$eval('#posproduct .status', (status) =>
    status.textContent.includes('link') && status.textContent));
  const shown = await page.$eval('#posproduct .link', (link) => !link.hidden);
  if (!said.includes('read a file, which a link cannot hold') || shown) {
    throw new Error(`the status says "${said}"; a link is shown: ${shown}`);
  }
});
