// A learner takes part: predicts each step before it shows, goes back over the rows with the terminal
// as it was, goes on from a row with another entry, and has the program stop when a variable changes.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  axe, chooseFile, open, origin, prompt, scratch, screen, test, typeLine, until, waitForScreen,
} from '../harness.mjs';
import { posavgLines } from './stepping.mjs';
import { lineOf, posavgRows, rowsAre, watched } from './watch.mjs';

const said = (page, name) => page.evaluate((program) =>
  document.querySelector(`#${program} .stepping .stopped`).textContent, name);

export async function saysSo(page, name, words) {
  let found = '';
  try {
    await until(JSON.stringify(words), async () => (found = await said(page, name)) === words);
  } catch (error) {
    throw new Error(`${error.message}; the page says ${JSON.stringify(found)}`);
  }
}

// The question of a step predicted: whether it shows, what it asks, the fields' values and the marks.
const question = (page, name) => page.evaluate((program) => {
  const form = document.querySelector(`#${program} .prediction`);
  return {
    shown: !form.hidden,
    asked: form.querySelector('.question').textContent,
    values: [...form.querySelectorAll('input')].map((field) => field.value),
    marks: [...form.querySelectorAll('label')].map((label) => label.querySelector('.mark').textContent),
    invalid: [...form.querySelectorAll('input')].map((field) => field.getAttribute('aria-invalid')),
    tally: document.querySelector(`#${program} .stepping .tally`).textContent,
    focused: document.activeElement === form.querySelector('input'),
  };
}, name);

// Answers the question by the keyboard alone, from its first field, where the focus is: Tab to each
// field to change, its text erased and `values[index]` typed, then Enter.
async function answer(page, values) {
  let at = 0;
  for (const [index, value] of values.entries()) {
    if (value === undefined) {
      continue;
    }
    for (; at < index; ++at) {
      await page.keyboard.press('Tab');
    }
    await page.keyboard.press('End');
    for (let erased = 0; erased < 12; ++erased) {
      await page.keyboard.press('Backspace');
    }
    await page.keyboard.type(value);
  }
  await page.keyboard.press('Enter');
}

const rowCount = async (page, name) => (await watched(page, name)).rows.length;

test('taking part: posavg predicted through its first entry, each row held back until checked; a value right ' +
  'in another form, a wrong one marked wrong in words, and the tally', async (page) => {
  const { declared, pass, loop, prompted, read, tested, counted, added } = posavgLines();
  await page.goto(`${origin}/index.html#posavg`);
  await page.waitForSelector('#posavg .start');
  await page.click('#posavg .stepping .step');
  await saysSo(page, 'posavg', `Stopped at line ${declared[0]}`);
  await page.click('#posavg .stepping .predict');
  // Each step: the line that ran, the values asked before it, what is typed (undefined: left as it
  // is), and which are right.
  const steps = [
    [declared[0], ['', '', ''], ['0'], [true, true, true]],
    [declared[1], ['0', '', ''], [undefined, '0.0'], [true, true, true]], // 0.0 is 0
    [declared[2], ['0', '0', ''], [undefined, undefined, '1'], [true, true, false]],
    [pass, ['0', '0', '0'], [], [true, true, true]],
    [loop, ['0', '0', '0'], [], [true, true, true]],
    [prompted, ['0', '0', '0'], [], [true, true, true]],
    [read, ['0', '0', '0'], [undefined, undefined, '5'], [true, true, true]],
    [tested, ['0', '0', '5'], [], [true, true, true]],
    [counted, ['0', '0', '5'], ['1'], [true, true, true]],
    [added, ['1', '0', '5'], [undefined, '+5'], [true, true, true]],
  ];
  let right = 0;
  for (const [index, [line, before, typed, marks]] of steps.entries()) {
    const rows = await rowCount(page, 'posavg');
    await page.click('#posavg .stepping .step');
    if (line === read) {
      await waitForScreen(page, prompt.trimEnd());
      await page.evaluate(() => window.consoleset.focus());
      await typeLine(page, '5');
    }
    await until(`the question about line ${line}`, async () => (await question(page, 'posavg')).asked ===
      `Line ${line} ran. What are the values now? Change those that line ${line} changed.`);
    const asked = await question(page, 'posavg');
    if (JSON.stringify(asked.values) !== JSON.stringify(before) || !asked.focused) {
      throw new Error(`line ${line}: the fields hold ${JSON.stringify(asked.values)}, not ${JSON.stringify(before)}, ` +
        `or the focus is not on the first (${asked.focused})`);
    }
    // The table draws new rows at most five times a second, a frame after they come: past that, the
    // row must still be held back.
    await page.evaluate(() => new Promise((resolve) => setTimeout(() => requestAnimationFrame(resolve), 250)));
    if (await rowCount(page, 'posavg') !== rows) {
      throw new Error(`line ${line}: the table shows its row before the learner has answered`);
    }
    if (index === 2) {
      await axe(page, 'posavg with a prediction asked');
    }
    if (index === 8) {
      // Back while the question waits reaches the rows shown, not the one held back.
      await page.keyboard.down('Alt');
      await page.keyboard.press('ArrowUp');
      await page.keyboard.up('Alt');
      await saysSo(page, 'posavg', `Row ${rows} of ${rows}, line ${read}: positiveCount = 0, sum = 0, input = 5`);
      await page.keyboard.down('Alt');
      await page.keyboard.press('ArrowDown');
      await page.keyboard.up('Alt');
      if (await rowCount(page, 'posavg') !== rows) {
        throw new Error(`line ${line}: going back shows the row held back`);
      }
    }
    await answer(page, typed);
    right += marks.every(Boolean) ? 1 : 0;
    const checked = await question(page, 'posavg');
    const expected = marks.map((mark, at) => (mark ? '\u2713 right' : `\u2717 wrong: it is ${['0', '0', '0'][at]}`));
    if (JSON.stringify(checked.marks) !== JSON.stringify(expected) ||
      JSON.stringify(checked.invalid) !== JSON.stringify(marks.map((mark) => String(!mark)))) {
      throw new Error(`line ${line}: marked ${JSON.stringify(checked.marks)} (${checked.invalid}), not ${JSON.stringify(expected)}`);
    }
    const values = marks.length - marks.filter((mark) => !mark).length;
    const tally = `${values} of 3 values right; ${right} of ${index + 1} ${index === 0 ? 'step' : 'steps'} right`;
    if (checked.tally !== tally) {
      throw new Error(`line ${line}: the tally says ${JSON.stringify(checked.tally)}, not ${JSON.stringify(tally)}`);
    }
  }
  const { rows } = await watched(page, 'posavg');
  if (JSON.stringify(rows) !== JSON.stringify(posavgRows([5]))) {
    throw new Error(`the table holds ${rows.join(', ')} once all is checked`);
  }
  // Continue asks nothing.
  await page.click('#posavg .stepping .continue');
  await waitForScreen(page, `${prompt}5\n${prompt.trimEnd()}`);
  await page.evaluate(() => window.consoleset.focus());
  await typeLine(page, '-99');
  await waitForScreen(page, (text) => text.includes('Average of positive numbers: 5'));
  if ((await question(page, 'posavg')).tally !== `3 of 3 values right; ${right} of 10 steps right`) {
    throw new Error('Continue changed the tally');
  }
});

test('taking part: Back to the row of sum = 5 shows the terminal as it was then, Forward the next; Go on from ' +
  'here with 7 typed instead gives the rows of 5 then 7, and what was typed after is put back a click away',
async (page) => {
  const { added, returned } = posavgLines();
  await open(page, 'posavg');
  for (const [index, entry] of ['5', '8', '-3'].entries()) {
    await waitForScreen(page, `${prompt}${'5\n8\n'.split('\n').slice(0, index).map((each) => `${each}\n${prompt}`).join('')}`
      .trimEnd());
    await typeLine(page, entry);
  }
  const present = `${prompt}5\n${prompt}8\n${prompt}-3\n${prompt.trimEnd()}`;
  await waitForScreen(page, present);
  await rowsAre(page, 'posavg', posavgRows([5, 8, -3]), [lineOf('posavg', 'readWhole(input)')]);
  // Back by its keys, which the program never sees: the newest row first, then older ones, to the row of
  // sum = 5.
  await page.evaluate(() => {
    window.handedOn = [];
    window.consoleset.terminal.onData((data) => window.handedOn.push(data));
  });
  for (let presses = 0; presses < 5; ++presses) {
    await page.keyboard.down('Alt');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.up('Alt');
  }
  await saysSo(page, 'posavg', `Row 6 of 10, line ${added}: positiveCount = 1, sum = 5, input = 5`);
  await waitForScreen(page, (text) => text === `${prompt}5`, 'the terminal as it was after sum = 5');
  const handedOn = await page.evaluate(() => window.handedOn);
  if (handedOn.length > 0) {
    throw new Error(`the terminal handed on ${JSON.stringify(handedOn)} for Alt-Up`);
  }
  const picked = await page.evaluate(() => [...document.querySelectorAll('#posavg .code .l.picked')].map((line) =>
    Number(line.dataset.n)));
  if (picked.join() !== String(added)) {
    throw new Error(`the source marks ${picked.join(', ')} as the row's line, not ${added}`);
  }
  await axe(page, 'posavg with a row of the past shown');
  await page.click('#posavg .stepping .forward');
  await saysSo(page, 'posavg', `Row 7 of 10, line ${lineOf('posavg', 'readWhole(input)')}: positiveCount = 1, ` +
    'sum = 5, input = 8');
  await waitForScreen(page, (text) => text === `${prompt}5\n${prompt}8`, 'the terminal as it was after the 8 was read');
  await page.click('#posavg .stepping .back');
  await saysSo(page, 'posavg', `Row 6 of 10, line ${added}: positiveCount = 1, sum = 5, input = 5`);
  // Go on from here: run again to that row, stopped right after it, with 8 and -3 dropped.
  await page.click('#posavg .stepping .go-on');
  await saysSo(page, 'posavg', `Stopped at line ${returned}: positiveCount = 1, sum = 5, input = 5`);
  await rowsAre(page, 'posavg', posavgRows([5]), [returned]);
  if (await screen(page) !== `${prompt}5`) {
    throw new Error(`gone on from row 6, the terminal shows ${JSON.stringify(await screen(page))}`);
  }
  await page.click('#posavg .stepping .continue');
  await waitForScreen(page, `${prompt}5\n${prompt.trimEnd()}`);
  await page.evaluate(() => window.consoleset.focus());
  await typeLine(page, '7');
  await waitForScreen(page, `${prompt}5\n${prompt}7\n${prompt.trimEnd()}`);
  await rowsAre(page, 'posavg', posavgRows([5, 7]), [lineOf('posavg', 'readWhole(input)')]);
  // What was typed after the row, typed again at each wait.
  await page.click('#posavg .stepping .put-back');
  await waitForScreen(page, `${prompt}5\n${prompt}7\n${prompt}8\n${prompt}-3\n${prompt.trimEnd()}`);
  await rowsAre(page, 'posavg', posavgRows([5, 7, 8, -3]), [lineOf('posavg', 'readWhole(input)')]);
});

test('taking part: a stop when negativeCount changes stops signcount only after its negative entries, and says ' +
  'from what to what', async (page) => {
  const header = lineOf('signcount', 'for (i = 0;');
  await open(page, 'signcount');
  await waitForScreen(page, prompt.trimEnd());
  await page.click('#signcount .variables .watch[aria-label="Stop when negativeCount changes"]');
  const pressed = await page.evaluate(() => document.querySelector(
    '#signcount .variables .watch[aria-label="Stop when negativeCount changes"]').getAttribute('aria-pressed'));
  if (pressed !== 'true') {
    throw new Error(`the button says aria-pressed ${pressed}`);
  }
  let shown = '';
  let negatives = 0;
  for (const [index, entry] of ['4', '-2', '0', '-7', '5'].entries()) {
    shown += `${prompt}${entry}\n`;
    await page.evaluate(() => window.consoleset.focus());
    await typeLine(page, entry);
    if (entry.startsWith('-')) {
      negatives += 1;
      await saysSo(page, 'signcount', `Stopped at line ${header} after negativeCount changed from ${negatives - 1} ` +
        `to ${negatives}: positiveCount = ${index + 1 - negatives}, negativeCount = ${negatives}, i = ${index + 1}, ` +
        `input = ${entry}`);
      await page.click('#signcount .stepping .continue');
    }
    await waitForScreen(page, `${shown}${prompt.trimEnd()}`);
    if (!entry.startsWith('-') && await said(page, 'signcount') !== '') {
      throw new Error(`after ${entry}, the page says ${JSON.stringify(await said(page, 'signcount'))}`);
    }
  }
  await axe(page, 'signcount with a stop on a change set');
});

test('taking part: a link made at row 12 with a breakpoint and predicting on replays posavg to row 12 and stops ' +
  'there, its breakpoint and switch as they were', async (page) => {
  const { counted, added } = posavgLines();
  await open(page, 'posavg');
  const entries = ['5', '8', '-3', '4', '6'];
  let shown = '';
  for (const entry of entries) {
    await waitForScreen(page, `${shown}${prompt}`.trimEnd());
    await typeLine(page, entry);
    shown += `${prompt}${entry}\n`;
  }
  await waitForScreen(page, `${shown}${prompt}`.trimEnd());
  const rows = posavgRows(entries.map(Number));
  await rowsAre(page, 'posavg', rows, [lineOf('posavg', 'readWhole(input)')]);
  // Each control scrolled into view first, as a person would.
  const inView = (selector) => page.evaluate((chosen) => document.querySelector(chosen).scrollIntoView({
    block: 'center' }), selector);
  await inView(`#posavg .stop-at[data-n="${added}"]`);
  await page.click(`#posavg .stop-at[data-n="${added}"]`);
  await inView('#posavg .stepping .predict');
  await page.click('#posavg .stepping .predict');
  await inView('#posavg .variables tbody tr:nth-child(12)');
  await page.click('#posavg .variables tbody tr:nth-child(12) td');
  await saysSo(page, 'posavg', `Row 12 of 16, line ${counted}: positiveCount = 3, sum = 13, input = 4`);
  await page.click('#posavg .share');
  const link = await until('the link', () => page.evaluate(() => document.querySelector('#posavg .link input').value));
  if (!/#posavg:2:/.test(link)) {
    throw new Error(`the link ${link} is not of the version that holds the stepping`);
  }
  await page.goto('about:blank');
  await page.goto(link);
  await (await page.waitForSelector('#posavg .start')).click();
  await saysSo(page, 'posavg', `Stopped at line ${added}: positiveCount = 3, sum = 13, input = 4`);
  await rowsAre(page, 'posavg', rows.slice(0, 12), [added]);
  const set = await page.evaluate((line) => [
    document.querySelector(`#posavg .stop-at[data-n="${line}"]`).getAttribute('aria-pressed'),
    document.querySelector('#posavg .stepping .predict').getAttribute('aria-pressed'),
  ], added);
  if (set.join() !== 'true,true') {
    throw new Error(`opened from the link, the breakpoint and the switch say ${set.join(', ')}`);
  }
  // Gone on from row 5, what the link holds after it, typed by its replay (8, -3, 4) or not yet (6), is
  // a click away: put back, it gives the rows of the whole dialogue again, stopping at the breakpoint.
  await inView('#posavg .variables tbody tr:nth-child(5) td');
  await page.click('#posavg .variables tbody tr:nth-child(5) td');
  await inView('#posavg .stepping .go-on');
  await page.click('#posavg .stepping .go-on');
  await saysSo(page, 'posavg', `Stopped at line ${added}: positiveCount = 1, sum = 0, input = 5`);
  await rowsAre(page, 'posavg', rows.slice(0, 5), [added]);
  for (const button of ['put-back', 'continue']) {
    await inView(`#posavg .stepping .${button}`);
    await page.click(`#posavg .stepping .${button}`);
  }
  // On through the breakpoint at each positive entry to the last prompt.
  for (const sum of [5, 13, 17]) {
    await until(`the stop before sum ${sum} grows`, async () => (await said(page, 'posavg')).includes(`sum = ${sum},`));
    await page.click('#posavg .stepping .continue');
  }
  await waitForScreen(page, `${shown}${prompt}`.trimEnd());
  await rowsAre(page, 'posavg', rows, [lineOf('posavg', 'readWhole(input)')]);
});

test('taking part: Back from the oldest of the 2,000 rows kept runs posavg\'s file again out of sight to the ' +
  'row before, with the terminal as that run shows it; Forward comes back to the rows kept', async (page) => {
  const entries = Array.from({ length: 700 }, (_, index) => index + 1);
  const file = join(scratch, 'seven-hundred.txt');
  writeFileSync(file, `${entries.join('\n')}\n-99\n`);
  await open(page, 'posavg');
  await waitForScreen(page, prompt.trimEnd());
  await chooseFile(page, 'posavg', file);
  await waitForScreen(page, (text) => text.includes('Average of positive numbers: 350'), 'the average');
  // Three declarations, three rows an entry and the -99's: 2,104, of which the first 104 were dropped.
  const rows = posavgRows([...entries, -99]);
  await rowsAre(page, 'posavg', rows.slice(104), []);
  await page.evaluate(() => document.querySelector('#posavg .variables tbody tr td').scrollIntoView({ block: 'center' }));
  await page.click('#posavg .variables tbody tr td');
  const { counted, added } = posavgLines();
  await saysSo(page, 'posavg', `Row 105 of 2104, line ${added}: positiveCount = 34, sum = 595, input = 34`);
  await page.keyboard.down('Alt');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.up('Alt');
  await saysSo(page, 'posavg', `Row 104 of 2104, line ${counted}: positiveCount = 34, sum = 561, input = 34`);
  await rowsAre(page, 'posavg', rows.slice(0, 104), []);
  await waitForScreen(page, (text) => text === prompt.trimEnd(), 'the terminal as the run out of sight showed it');
  await page.keyboard.down('Alt');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.up('Alt');
  await saysSo(page, 'posavg', `Row 105 of 2104, line ${added}: positiveCount = 34, sum = 595, input = 34`);
  await rowsAre(page, 'posavg', rows.slice(104), []);
});
