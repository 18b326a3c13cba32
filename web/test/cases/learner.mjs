// Stepping as a learner meets it: the keyboard stays where the person put it, what the program wrote
// shows at every stop, a stop is in view on a phone, a shared link's dialogue can be stepped, the end
// is said however the program was let go, and the screen reader hears what the eye sees.
import {
  axe, ended, open, origin, phone, prompt, session, test, typeLine, until, waitForScreen,
} from '../harness.mjs';
import { posavgLines } from './stepping.mjs';
import { posavgRows, rowsAre } from './watch.mjs';

// What the stepping bar says.
const said = (page, name) => page.evaluate((program) =>
  document.querySelector(`#${program} .stepping .stopped`).textContent, name);

async function saysSo(page, name, words) {
  let found = '';
  try {
    await until(JSON.stringify(words), async () => (found = await said(page, name)) === words);
  } catch (error) {
    throw new Error(`${error.message}; the page says ${JSON.stringify(found)}`);
  }
}

// Where the keyboard is: 'terminal', or the words that name the control that has the focus.
const focused = (page) => page.evaluate(() => {
  const active = document.activeElement;
  if (active?.closest('.xterm')) {
    return 'terminal';
  }
  return active?.getAttribute('aria-label') ?? active?.textContent.trim() ?? '';
});

async function focusIs(page, wanted, when) {
  const found = await focused(page);
  if (found !== wanted) {
    throw new Error(`${when}, the focus is on ${JSON.stringify(found)}, not ${JSON.stringify(wanted)}`);
  }
}

// Presses Tab (or Shift-Tab, `back`) until the focus is on `wanted`, as a person who has only the
// keyboard does.
async function tabTo(page, wanted, back = false) {
  for (let presses = 0; presses < 60; ++presses) {
    if (await focused(page) === wanted) {
      return;
    }
    if (back) {
      await page.keyboard.down('Shift');
    }
    await page.keyboard.press('Tab');
    if (back) {
      await page.keyboard.up('Shift');
    }
  }
  throw new Error(`Tab never reaches ${wanted}`);
}

// The words a screen reader gets from an element: its text, without what is hidden from it.
const spoken = (page, selector) => page.evaluate((chosen) => {
  const words = (node) => {
    if (node.nodeType === Node.TEXT_NODE) {
      return node.textContent;
    }
    if (node.nodeType !== Node.ELEMENT_NODE || node.getAttribute('aria-hidden') === 'true' ||
      getComputedStyle(node).display === 'none' || getComputedStyle(node).visibility === 'hidden') {
      return '';
    }
    return [...node.childNodes].map(words).join('');
  };
  const element = document.querySelector(chosen);
  return element ? words(element) : null;
}, selector);

test('learner: by the keyboard alone, Step steps posavg through its first entry, the focus staying on it; the ' +
  'prompt shows at the stop after its write', async (page) => {
  const { declared: [declared], prompted, read, tested, counted } = posavgLines();
  await page.goto(`${origin}/index.html#posavg`);
  await page.waitForSelector('#posavg .stepping .step');
  await page.waitForSelector('#posavg .stop-at');
  // Every line where it can stop is a toggle, unpressed, that says what it does, before any run.
  const toggles = await page.evaluate(() => [...document.querySelectorAll('#posavg .stop-at')].filter((button) =>
    button.getAttribute('aria-pressed') !== 'false' || button.title !== `Stop at line ${button.dataset.n}`)
    .map((button) => button.dataset.n));
  if (toggles.length > 0) {
    throw new Error(`the breakpoints at lines ${toggles.join(', ')} are no unpressed toggles named for their line`);
  }
  // A fold, opened, is named by its line, no longer by what it hid.
  const fold = await page.evaluate(() => {
    const button = document.querySelector('#posavg .code .fold');
    button.click();
    const name = button.getAttribute('aria-label') ?? button.textContent.trim();
    button.click();
    return name;
  });
  if (/\d+ lines$/.test(fold)) {
    throw new Error(`an opened fold is named ${JSON.stringify(fold)}`);
  }
  await until('the focus on Run posavg', async () => await focused(page) === 'Run posavg');
  await tabTo(page, 'Step');
  await page.keyboard.press('Enter');
  await saysSo(page, 'posavg', `Stopped at line ${declared}`);
  await focusIs(page, 'Step', 'once Enter on Step has started posavg');
  // Enter on Step, line by line, to the line after the prompt's: the prompt is on the screen.
  for (let steps = 0; steps < 20 && !(await said(page, 'posavg')).startsWith(`Stopped at line ${read}:`); ++steps) {
    await page.keyboard.press('Enter');
    await until('the next stop', async () => (await said(page, 'posavg')).startsWith('Stopped at line'));
    if ((await said(page, 'posavg')).startsWith(`Stopped at line ${prompted}:`)) {
      await page.keyboard.press('Enter');
      await saysSo(page, 'posavg', `Stopped at line ${read}: positiveCount = 0, sum = 0, input = 0`);
    }
  }
  await waitForScreen(page, (text) => text === prompt.trimEnd(), 'the prompt at the stop after its write', 5);
  // Step again: the read waits, and the bar says where the line is typed.
  await page.keyboard.press('Enter');
  await saysSo(page, 'posavg', `Waiting at line ${read} for a line to be typed at the terminal`);
  await focusIs(page, 'Step', 'while the read waits');
  await axe(page, 'posavg stepped into its read, the keyboard on Step');
  await tabTo(page, 'terminal', true);
  await typeLine(page, '5');
  await saysSo(page, 'posavg', `Stopped at line ${tested}: positiveCount = 0, sum = 0, input = 5`);
  await rowsAre(page, 'posavg', posavgRows([5]).slice(0, 4), [tested]);
  // The newest row's changed value is said to the ear as it is marked to the eye.
  const newest = await spoken(page, '#posavg .variables tbody tr:last-child td.changed');
  if (newest !== '5 (changed)') {
    throw new Error(`a screen reader hears the changed value as ${JSON.stringify(newest)}`);
  }
  await tabTo(page, 'Step');
  await page.keyboard.press('Enter');
  await saysSo(page, 'posavg', `Stopped at line ${counted}: positiveCount = 0, sum = 0, input = 5`);
  await focusIs(page, 'Step', 'after the step through the entry');
  await rowsAre(page, 'posavg', posavgRows([5]).slice(0, 4), [counted]);
});

test('learner: Run it again pressed by Enter leaves the keyboard at the terminal, where 7 is the first entry',
  async (page) => {
    await open(page, 'posavg');
    await session(page, 'posavg', prompt, ['5', '-99'], 'Average of positive numbers: 5');
    await page.evaluate(() => document.querySelector('#posavg .again').focus());
    await page.keyboard.press('Enter');
    await waitForScreen(page, (text) => text === prompt.trimEnd(), 'a fresh start');
    await typeLine(page, '7');
    await waitForScreen(page, (text) => text === `${prompt}7\n${prompt.trimEnd()}`, 'the 7 as the first entry');
    await focusIs(page, 'terminal', 'after Run it again');
  });

test('learner: F10 on a shared link\'s page starts its replay stopped before main\'s first line, F8 runs it on',
  async (page, _, __, another) => {
    const { declared: [declared] } = posavgLines();
    await open(page, 'posavg');
    await session(page, 'posavg', prompt, ['5', '-3', '-99'], 'Average of positive numbers: 5');
    const shown = await waitForScreen(page, ended('posavg'));
    await page.click('#posavg .share');
    const link = await until('the link', () => page.evaluate(() => document.querySelector('#posavg .link input').value));
    const other = await another();
    await other.goto(link);
    await other.waitForSelector('#posavg .start');
    await until('the focus on the shared run', async () => await focused(other) === 'Run posavg with the shared input');
    await other.keyboard.press('F10');
    await saysSo(other, 'posavg', `Stopped at line ${declared}`);
    await other.keyboard.press('F8');
    await waitForScreen(other, (text) => text === shown, 'the shared dialogue replayed');
    await saysSo(other, 'posavg', 'posavg ended');
  });

test('learner: F8 runs a program from its address; the end is said however a stop was let go; a run after one ' +
  'that Step started does not stop', async (page) => {
  const { declared: [declared], added, read } = posavgLines();
  await page.goto(`${origin}/index.html#posavg`);
  await page.waitForSelector('#posavg .start');
  await until('the focus on Run posavg', async () => await focused(page) === 'Run posavg');
  await page.keyboard.press('F8');
  await until('the terminal', () => page.evaluate(() => Boolean(window.consoleset?.running)));
  await waitForScreen(page, (text) => text === prompt.trimEnd(), 'the prompt of a run that F8 started');
  if (await said(page, 'posavg') !== '') {
    throw new Error(`a run that F8 started says ${JSON.stringify(await said(page, 'posavg'))}`);
  }
  // A breakpoint's stop, let go by Continue: the end is said.
  await page.click(`#posavg .stop-at[data-n="${added}"]`);
  await page.evaluate(() => window.consoleset.focus());
  await typeLine(page, '5');
  await saysSo(page, 'posavg', `Stopped at line ${added}: positiveCount = 1, sum = 0, input = 5`);
  await page.click('#posavg .stepping .continue');
  await page.evaluate(() => window.consoleset.focus());
  await typeLine(page, '-99');
  await waitForScreen(page, ended('posavg'));
  await saysSo(page, 'posavg', 'posavg ended');
  // Started by Step, let go by Continue, ended by -99.
  await page.click(`#posavg .stop-at[data-n="${added}"]`);
  await page.click('#posavg .stepping .step');
  await saysSo(page, 'posavg', `Stopped at line ${declared}`);
  await page.click('#posavg .stepping .continue');
  await waitForScreen(page, (text) => text === prompt.trimEnd(), 'the prompt');
  await page.evaluate(() => window.consoleset.focus());
  await typeLine(page, '-99');
  await waitForScreen(page, ended('posavg'));
  await saysSo(page, 'posavg', 'posavg ended');
  // Run it again: no stop before the first line, none asked.
  await page.click('#posavg .again');
  await waitForScreen(page, (text) => text === prompt.trimEnd(), 'the prompt of a run without a stop');
  await rowsAre(page, 'posavg', posavgRows([]), [read]);
  if ((await said(page, 'posavg')).startsWith('Stopped')) {
    throw new Error(`a plain run after a stepped one says ${JSON.stringify(await said(page, 'posavg'))}`);
  }
});

// The box of an element in the window, and whether it is inside the window.
const box = (page, selector) => page.evaluate((chosen) => {
  const element = document.querySelector(chosen);
  if (!element) {
    return null;
  }
  const { top, bottom, left, right, height } = element.getBoundingClientRect();
  return { top, bottom, left, right, height, inside: height > 0 && top >= -1 && bottom <= innerHeight + 1 };
}, selector);

test('learner: on a phone a breakpoint\'s stop shows its status and the line\'s text at the foot of the screen, ' +
  'the terminal\'s last line above them, and the table right below the terminal', async (page) => {
  const { added } = posavgLines();
  await page.emulate(phone);
  await open(page, 'posavg');
  const breakpoint = `#posavg .stop-at[data-n="${added}"]`;
  await page.waitForSelector(breakpoint);
  await page.evaluate((selector) => document.querySelector(selector).scrollIntoView({ block: 'center' }), breakpoint);
  await page.tap(breakpoint);
  await page.evaluate(() => document.querySelector('#posavg .terminal').scrollIntoView());
  await page.tap('#posavg .terminal');
  await page.type('#posavg form.line input', '5');
  await page.keyboard.press('Enter');
  await saysSo(page, 'posavg', `Stopped at line ${added}: positiveCount = 1, sum = 0, input = 5`);
  await new Promise((resolve) => setTimeout(resolve, 300)); // any scrolling done
  const status = await box(page, '#posavg .stepping .stopped');
  const line = await box(page, '#posavg .stepping .line-text');
  const bar = await box(page, '#posavg .stepping');
  const lineText = await page.evaluate(() => document.querySelector('#posavg .stepping .line-text').textContent);
  const cursor = await page.evaluate(() => {
    const row = window.consoleset.cursorRow().getBoundingClientRect();
    return { top: row.top, bottom: row.bottom };
  });
  const problems = [];
  if (!status.inside || !line.inside) {
    problems.push(`the status (${JSON.stringify(status)}) or the line's text (${JSON.stringify(line)}) is off the screen`);
  }
  if (lineText !== `${added}: sum = wrappingAdd(sum, input);`) {
    problems.push(`the line's text is ${JSON.stringify(lineText)}`);
  }
  if (cursor.top < 0 || cursor.bottom > bar.top + 1) {
    problems.push(`the terminal's last line (${JSON.stringify(cursor)}) is not above the bar (${JSON.stringify(bar)})`);
  }
  // The table comes right after the terminal's controls, not after the source.
  const [table, source, terminal] = await Promise.all(['.variables', '.source', '.terminal'].map((selector) =>
    box(page, `#posavg ${selector}`)));
  if (table.top > source.top || table.top - terminal.bottom > 300) {
    problems.push(`the table is at ${Math.round(table.top)} px, the terminal ends at ${Math.round(terminal.bottom)}, ` +
      `the source begins at ${Math.round(source.top)}`);
  }
  // The changed value of the newest row is in the table's view, sideways too.
  const changed = await page.evaluate(() => {
    const rows = document.querySelector('#posavg .variables .rows').getBoundingClientRect();
    const cell = document.querySelector('#posavg .variables tbody tr:last-child td.changed').getBoundingClientRect();
    return cell.left >= rows.left - 1 && cell.right <= rows.right + 1;
  });
  if (!changed) {
    problems.push('the newest changed value is out of the table\'s view');
  }
  if (problems.length > 0) {
    throw new Error(`at 390x844, stopped: ${problems.join('; ')}`);
  }
  await axe(page, 'posavg stopped on a phone, its bar at the foot of the screen');
  await page.tap('#posavg .stepping .continue');
  await page.type('#posavg form.line input', '-99');
  await page.keyboard.press('Enter');
  await saysSo(page, 'posavg', 'posavg ended');
  if (!(await box(page, '#posavg .stepping .stopped')).inside) {
    throw new Error('at 390x844, the end is said off the screen');
  }
}, { only: ['chromium'], why: "an emulated phone (touch, its screen) is Chromium's" });
