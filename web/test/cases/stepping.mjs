// Stepping through a program beside its source: Step, Continue, breakpoints at line numbers, their
// keys, a row of the table chosen to mark its line, and the view on a laptop's screen and a phone's.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  axe, control, ended, open, origin, phone, prompt, test, top, typeLine, until, waitForScreen,
} from '../harness.mjs';
import { lineIs, lineOf, posavgRows, rowsAre, watched } from './watch.mjs';

// What the stepping bar says, and the lines the source marks as current.
const stopped = (page, name) => page.evaluate((program) => ({
  said: document.querySelector(`#${program} .stepping .stopped`).textContent,
  marked: [...document.querySelectorAll(`#${program} .code [aria-current="true"]`)].map((line) => Number(line.dataset.n)),
}), name);

// Waits until the program is stopped before `line`, said so with what `held` gives, the line marked
// and in view in the code's box.
async function stopsAt(page, name, line, held) {
  const words = `Stopped at line ${line}${held ? `: ${held}` : ''}`;
  let found;
  try {
    await until(`${name} stopped at line ${line}`, async () => {
      found = await stopped(page, name);
      return found.said === words && found.marked.length === 1 && found.marked[0] === line;
    });
  } catch (error) {
    throw new Error(`${error.message}; the page says ${JSON.stringify(found.said)} and marks ` +
      `${found.marked.join(', ') || 'nothing'}`);
  }
  const inView = await page.evaluate((program, number) => {
    const code = document.querySelector(`#${program} .code`).getBoundingClientRect();
    const shown = document.querySelector(`#${program} .code .l[data-n="${number}"]`).getBoundingClientRect();
    return shown.top >= code.top && shown.bottom <= code.bottom;
  }, name, line);
  if (!inView) {
    throw new Error(`line ${line} is marked but out of the source's view`);
  }
}

const focusTerminal = (page) => page.evaluate(() => window.consoleset.focus());

// posavg's lines as its dialogue goes: the declarations, the pass defined, the loop's test, then the
// pass's prompt, its read, the test of the entry, the count and the sum.
export const posavgLines = () => ({
  declared: ['int positiveCount = 0;', 'int sum = 0;', 'int input = 0;'].map((words) => lineOf('posavg', words)),
  pass: lineOf('posavg', 'const auto pass = [&]()'),
  loop: lineOf('posavg', 'while (input != -99 && pass())'),
  prompted: lineIs('posavg', 'write("Enter a number: ");'),
  read: lineOf('posavg', 'readWhole(input)'),
  tested: lineIs('posavg', 'if (input > 0) {'),
  counted: lineOf('posavg', 'positiveCount = wrappingAdd(positiveCount, 1);'),
  added: lineIs('posavg', 'sum = wrappingAdd(sum, input);'),
  returned: lineIs('posavg', 'return true;', lineOf('posavg', 'const auto pass = [&]()')), // the pass's own
});

test('stepping: Step before posavg runs stops at each line in order, waits at the read, and F10 and F8 never ' +
  'reach the program', async (page) => {
  const { declared, pass, loop, prompted, read, tested, counted, added, returned } = posavgLines();
  // F10 with the focus on the button that would run it.
  await page.goto(`${origin}/index.html#posavg`);
  await page.waitForSelector('#posavg .stepping .step');
  await until('the focus on Run posavg', () => page.evaluate(() =>
    document.activeElement === document.querySelector('#posavg .start')));
  await page.keyboard.press('F10');
  await stopsAt(page, 'posavg', declared[0]);
  // What the terminal hands on as typed, which the step keys must never be.
  await page.evaluate(() => {
    window.handedOn = [];
    window.consoleset.terminal.onData((data) => window.handedOn.push(data));
  });
  // Each Step runs one line: by the button, and by F10 with the keyboard in the terminal.
  const held = ['positiveCount = 0', 'positiveCount = 0, sum = 0', 'positiveCount = 0, sum = 0, input = 0'];
  const lines = [[declared[1], held[0]], [declared[2], held[1]], [pass, held[2]], [loop, held[2]],
    [prompted, held[2]], [read, held[2]]];
  for (const [index, [line, values]] of lines.entries()) {
    if (index % 2 === 0) {
      await page.click('#posavg .stepping .step');
    } else {
      await focusTerminal(page);
      await page.keyboard.press('F10');
    }
    await stopsAt(page, 'posavg', line, values);
  }
  // Stepped from the read, the program waits for the entry, and stops after it once it is handed over.
  await focusTerminal(page);
  await page.keyboard.press('F10');
  await until('the wait said', async () => (await stopped(page, 'posavg')).said ===
    `Waiting at line ${read} for a line to be typed`);
  await waitForScreen(page, prompt.trimEnd());
  await typeLine(page, '5');
  await stopsAt(page, 'posavg', tested, 'positiveCount = 0, sum = 0, input = 5');
  await rowsAre(page, 'posavg', posavgRows([5]).slice(0, 4), [tested]);
  await axe(page, 'posavg stopped at a line');
  // On through the first entry's pass and the second entry's read, a line a step.
  const after = 'positiveCount = 1, sum = 5, input = 5';
  for (const [line, values] of [[counted, 'positiveCount = 0, sum = 0, input = 5'],
    [added, 'positiveCount = 1, sum = 0, input = 5'], [returned, after], [loop, after], [prompted, after],
    [read, after]]) {
    await page.keyboard.press('F10');
    await stopsAt(page, 'posavg', line, values);
  }
  await page.keyboard.press('F10');
  await typeLine(page, '-3');
  await stopsAt(page, 'posavg', tested, 'positiveCount = 1, sum = 5, input = -3');
  // F8 goes on, to the next read, which waits as it always does, and says nothing.
  await page.keyboard.press('F8');
  await waitForScreen(page, `${prompt}-3\n${prompt.trimEnd()}`);
  if ((await stopped(page, 'posavg')).said !== '') {
    throw new Error('after Continue, the page still says where the program was stopped');
  }
  // Step while it waits says so, and stops it after the line is handed over; F8 then runs to the end.
  await page.keyboard.press('F10');
  await until('the wait said', async () => (await stopped(page, 'posavg')).said ===
    `Waiting at line ${read} for a line to be typed`);
  await typeLine(page, '-99');
  await stopsAt(page, 'posavg', tested, 'positiveCount = 1, sum = 5, input = -99');
  await page.keyboard.press('F8');
  await waitForScreen(page, `${prompt}5\n${prompt}-3\n${prompt}-99\nAverage of positive numbers: 5\n` +
    `${ended('posavg')}`);
  await rowsAre(page, 'posavg', posavgRows([5, -3, -99]), []);
  const { said } = await stopped(page, 'posavg');
  if (said !== '' && said !== 'posavg ended') {
    throw new Error(`once posavg has ended, the page says ${JSON.stringify(said)}`);
  }
  const keys = await page.evaluate(() => window.handedOn.filter((data) => data.includes('\x1b')));
  if (keys.length > 0) {
    throw new Error(`the terminal handed on ${JSON.stringify(keys)}`);
  }
  // Step once the program has ended starts it again, stopped before its first line; Ctrl-C ends it.
  await page.keyboard.press('F10');
  await stopsAt(page, 'posavg', declared[0]);
  await focusTerminal(page);
  await control(page, 'c');
  await waitForScreen(page, (text) => text.endsWith('[posavg was ended by the interrupt key; press Enter to run it again]'),
    'the end by the interrupt key');
});

test('stepping: a breakpoint on the line that adds to sum stops there for each positive entry, in every run',
  async (page) => {
    const { added, read } = posavgLines();
    // Set before the run, which Continue starts.
    await page.goto(`${origin}/index.html#posavg`);
    const breakpoint = `#posavg .stop-at[data-n="${added}"]`;
    await page.waitForSelector(breakpoint);
    // As a person scrolls the source to it.
    await page.evaluate((selector) => document.querySelector(selector).scrollIntoView({ block: 'center' }), breakpoint);
    const pressed = () => page.evaluate((selector) => {
      const button = document.querySelector(selector);
      return `${button.getAttribute('aria-label')}: ${button.getAttribute('aria-pressed')}`;
    }, breakpoint);
    await page.click(breakpoint);
    if (await pressed() !== `Stop at line ${added}: true`) {
      throw new Error(`the breakpoint's button says ${await pressed()}`);
    }
    await page.click('#posavg .stepping .continue');
    await until('the terminal', () => page.evaluate(() => Boolean(window.consoleset?.running)));
    await waitForScreen(page, prompt.trimEnd());
    await focusTerminal(page);
    await typeLine(page, '5');
    await stopsAt(page, 'posavg', added, 'positiveCount = 1, sum = 0, input = 5');
    // Continue: the next read waits as always, and -3 goes by without a stop.
    await page.click('#posavg .stepping .continue');
    await waitForScreen(page, `${prompt}5\n${prompt.trimEnd()}`);
    await focusTerminal(page);
    await typeLine(page, '-3');
    await waitForScreen(page, `${prompt}5\n${prompt}-3\n${prompt.trimEnd()}`);
    const after = await stopped(page, 'posavg');
    if (after.said !== '' || after.marked.join() !== String(read)) {
      throw new Error(`after Continue, the page says ${JSON.stringify(after.said)} and marks ${after.marked.join(', ')}`);
    }
    await typeLine(page, '10');
    await stopsAt(page, 'posavg', added, 'positiveCount = 2, sum = 5, input = 10');
    await page.keyboard.press('F8');
    await typeLine(page, '-99');
    await waitForScreen(page, `${prompt}-99\nAverage of positive numbers: 7\n${ended('posavg')}`);
    // The breakpoint is kept for the next run, and then cleared.
    await page.click('#posavg .again');
    await waitForScreen(page, prompt.trimEnd());
    await focusTerminal(page);
    await typeLine(page, '8');
    await stopsAt(page, 'posavg', added, 'positiveCount = 1, sum = 0, input = 8');
    // Lines typed while it is stopped are typed ahead, echoed as typed, as at a console whose program
    // is busy; with the breakpoint cleared, they go by.
    await typeLine(page, '4');
    await typeLine(page, '-99');
    await page.click(breakpoint);
    if (await pressed() !== `Stop at line ${added}: false`) {
      throw new Error(`the cleared breakpoint's button says ${await pressed()}`);
    }
    await page.click('#posavg .stepping .continue');
    await waitForScreen(page, `${prompt}8\n4\n-99\n${prompt}${prompt}Average of positive numbers: 6\n` +
      `${ended('posavg')}`);
  });

test('stepping: a row chosen by a click or by Enter marks its line in the source, apart from the current line',
  async (page) => {
    const { declared, read, counted, added } = posavgLines();
    // Started by Step, before the run, and let go by Continue.
    await page.goto(`${origin}/index.html#posavg`);
    await page.waitForSelector('#posavg .stepping .step');
    await page.click('#posavg .stepping .step');
    await stopsAt(page, 'posavg', declared[0]);
    await page.click('#posavg .stepping .continue');
    await waitForScreen(page, prompt.trimEnd());
    await focusTerminal(page);
    for (const entry of ['5', '-3', '10']) {
      await typeLine(page, entry);
    }
    await rowsAre(page, 'posavg', posavgRows([5, -3, 10]), [read]);
    const picked = () => page.evaluate(() => ({
      lines: [...document.querySelectorAll('#posavg .code .l.picked')].map((line) => Number(line.dataset.n)),
      rows: [...document.querySelectorAll('#posavg .variables tbody tr[aria-current="true"]')]
        .map((row) => row.rowIndex - 1),
    }));
    const rows = posavgRows([5, -3, 10]);
    const countedRow = rows.indexOf(`${counted}/1*/0/5`);
    await page.click(`#posavg .variables tbody tr:nth-child(${countedRow + 1}) td`);
    await until('the row\'s line marked', async () => JSON.stringify(await picked()) ===
      JSON.stringify({ lines: [counted], rows: [countedRow] }));
    // Down a row from the chosen one, by the keyboard, and Enter.
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await until('the next row\'s line marked', async () => JSON.stringify(await picked()) ===
      JSON.stringify({ lines: [added], rows: [countedRow + 1] }));
    const { marked } = await watched(page, 'posavg');
    if (marked.join() !== String(read)) {
      throw new Error(`the current line is ${marked.join(', ')} once a row is chosen`);
    }
  });

// The colours' contrast, from the computed styles: the marks against the code's background.
const contrasts = (page) => page.evaluate(() => {
  const rgb = (colour) => {
    const probe = document.createElement('canvas').getContext('2d');
    probe.fillStyle = colour;
    probe.fillRect(0, 0, 1, 1);
    return [...probe.getImageData(0, 0, 1, 1).data].slice(0, 3);
  };
  const luminance = (colour) => {
    const [r, g, b] = rgb(colour).map((value) => {
      const c = value / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const ratio = (a, b) => {
    const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (light + 0.05) / (dark + 0.05);
  };
  const code = document.querySelector('#posavg .code');
  let behind = code;
  while (getComputedStyle(behind).backgroundColor === 'rgba(0, 0, 0, 0)' && behind.parentElement) {
    behind = behind.parentElement;
  }
  let background = getComputedStyle(behind).backgroundColor;
  if (background === 'rgba(0, 0, 0, 0)') {
    background = matchMedia('(prefers-color-scheme: dark)').matches ? '#121212' : '#ffffff';
  }
  const current = code.querySelector('.l[aria-current="true"]');
  // The chosen row's line, as the row in the table names it.
  const row = document.querySelector('#posavg .variables tbody tr[aria-current="true"]');
  const chosen = code.querySelector(`.l[data-n="${row.cells[0].textContent}"]`);
  const width = (line) => line.getBoundingClientRect().width >= code.clientWidth - 1;
  const chosenMark = getComputedStyle(chosen, '::after');
  // A breakpoint that is set, the pointer away from it, against the code.
  const set = code.querySelector('.stop-at[aria-pressed="true"]');
  // The chosen row against the rows beside it.
  const other = row.previousElementSibling ?? row.nextElementSibling;
  return {
    current: ratio(getComputedStyle(current).outlineColor, background),
    chosen: chosenMark.content === 'none' ? 0 : ratio(chosenMark.borderTopColor, background),
    styles: [getComputedStyle(current).outlineStyle, chosenMark.borderTopStyle],
    spans: width(current) && width(chosen),
    breakpoint: ratio(getComputedStyle(set).backgroundColor === 'rgba(0, 0, 0, 0)' ? background
      : getComputedStyle(set).backgroundColor, background),
    row: getComputedStyle(row.cells[1]).backgroundColor !== getComputedStyle(other.cells[1]).backgroundColor,
  };
});

test('stepping: on a laptop\'s screen the terminal, the current line, the newest row, Step and Continue show at ' +
  'once; the marks stand out in both themes; a fold says what it hides', async (page) => {
  await page.setViewport({ width: 1280, height: 800 });
  await open(page, 'posavg');
  await waitForScreen(page, prompt.trimEnd());
  const { added } = posavgLines();
  await page.click(`#posavg .stop-at[data-n="${added}"]`);
  await focusTerminal(page);
  // More rows than the table's box holds.
  let [count, sum] = [0, 0];
  for (const entry of [5, 10, 7, 3, 8, 2, 9, 4, 1, 11, 12, 13]) {
    await typeLine(page, String(entry));
    count += 1;
    await stopsAt(page, 'posavg', added, `positiveCount = ${count}, sum = ${sum}, input = ${entry}`);
    sum += entry;
    await page.keyboard.press('F8');
  }
  await typeLine(page, '6');
  await stopsAt(page, 'posavg', added, `positiveCount = 13, sum = ${sum}, input = 6`);
  await until('the rows', async () => (await watched(page, 'posavg')).rows.length === 3 + 12 * 3 + 2);
  const outside = await page.evaluate(() => {
    // Its top and bottom within the window's (or the box's) and its start within the window: a line
    // of code goes on past its box.
    const inside = (element, box = { top: 0, bottom: innerHeight }) => {
      const rect = element.getBoundingClientRect();
      return rect.height > 0 && rect.top >= box.top - 1 && rect.bottom <= box.bottom + 1 &&
        rect.left >= 0 && rect.left < innerWidth;
    };
    const section = document.querySelector('#posavg');
    const cursorRow = window.consoleset.terminal.buffer.active.cursorY;
    const parts = {
      'the terminal\'s line': section.querySelectorAll('.xterm-rows > div')[cursorRow],
      'the current line': section.querySelector('.code .l[aria-current="true"]'),
      'the newest row': section.querySelector('.variables tbody tr:last-child'),
      Step: section.querySelector('.stepping .step'),
      Continue: section.querySelector('.stepping .continue'),
    };
    const rows = section.querySelector('.variables .rows').getBoundingClientRect();
    return Object.entries(parts).filter(([what, element]) => !inside(element) ||
      (what === 'the newest row' && !inside(element, rows))).map(([what]) => what);
  });
  if (outside.length > 0) {
    throw new Error(`at 1280x800, ${outside.join(', ')} ${outside.length === 1 ? 'is' : 'are'} off the screen`);
  }
  // No line of the source runs past its box's right edge; what the columns hold, opened, stays in the
  // table's box.
  const boxes = await page.evaluate(() => {
    const code = document.querySelector('#posavg .code');
    const right = code.getBoundingClientRect().left + code.clientWidth;
    const wide = [...code.querySelectorAll('.l')].filter((line) => line.getClientRects().length > 0 &&
      line.getBoundingClientRect().right > right + 1).map((line) => line.dataset.n);
    const about = document.querySelector('#posavg .variables .columns');
    about.open = true;
    const list = about.querySelector('dl').getBoundingClientRect();
    const table = document.querySelector('#posavg .variables').getBoundingClientRect();
    const marker = getComputedStyle(about.querySelector('summary'), '::before').content;
    const inside = list.top >= table.top && list.bottom <= table.bottom + 1 && list.height > 0;
    about.open = false;
    return { wide, inside, marker };
  });
  if (boxes.wide.length > 0 || !boxes.inside || !boxes.marker.includes('\u25BE')) {
    throw new Error(`at 1280x800, ${JSON.stringify(boxes)}: lines past the source's edge, what the columns hold ` +
      'outside the table\'s box, or no disclosure marker');
  }
  // A row chosen whose line is out of the source's view: it is brought into view.
  const { counted } = posavgLines();
  await page.evaluate(() => {
    document.querySelector('#posavg .code').scrollTop = 0;
  });
  const countedRow = (await watched(page, 'posavg')).rows.findIndex((row) => row.startsWith(`${counted}/`));
  await page.click(`#posavg .variables tbody tr:nth-child(${countedRow + 1}) td`);
  const shown = await page.evaluate((number) => {
    const code = document.querySelector('#posavg .code').getBoundingClientRect();
    const line = document.querySelector(`#posavg .code .l[data-n="${number}"]`).getBoundingClientRect();
    return line.top >= code.top && line.bottom <= code.bottom;
  }, counted);
  if (!shown) {
    throw new Error(`the chosen row's line ${counted} is out of the source's view`);
  }
  // A row of the current line chosen, for the second mark on the same line as the first; each mark
  // at 3:1 or more against the code in both themes, and so a set breakpoint; the chosen row marked.
  const addedRow = (await watched(page, 'posavg')).rows.findIndex((row) => row.startsWith(`${added}/`));
  await page.click(`#posavg .variables tbody tr:nth-child(${addedRow + 1}) td`);
  await page.mouse.move(0, 0);
  for (const scheme of ['light', 'dark']) {
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
    const found = await contrasts(page);
    if (found.current < 3 || found.chosen < 3 || !found.spans || found.styles.join() !== 'solid,dashed' ||
      found.breakpoint < 3 || !found.row) {
      throw new Error(`in the ${scheme} theme the marks are ${JSON.stringify(found)}`);
    }
  }
  // Each fold says what it hides, and closes again: the lines of each block, as the file marks them,
  // are hidden, and every other line shows.
  const file = readFileSync(join(top, 'posavg', 'Main.cpp'), 'utf8').split('\n');
  const blocks = [];
  file.forEach((line, index) => {
    const [, title] = line.match(/^\s*\/\/\/\/ ([^:]*): .* \/\/\/\/$/) ?? [];
    if (title) {
      const last = file.findIndex((other, at) => at > index && other.trim() === `//// end of ${title} ////`);
      blocks.push({ line: index + 1, label: `${title}: ${last - index} lines`, hidden: [index + 2, last + 1] });
    }
  });
  const folds = await page.evaluate(() => {
    const code = document.querySelector('#posavg .code');
    for (const fold of code.querySelectorAll('.fold')) {
      fold.click();
      fold.click();
    }
    return {
      labels: [...code.querySelectorAll('.fold')].map((fold) => [Number(fold.closest('.l').dataset.n),
        fold.getAttribute('aria-label'), getComputedStyle(fold, '::before').content]),
      hidden: [...code.querySelectorAll('.l')].filter((line) => line.getClientRects().length === 0)
        .map((line) => Number(line.dataset.n)),
    };
  });
  const labels = blocks.map(({ line, label }) => [line, label]);
  const shownLabels = folds.labels.map(([line, label, content]) => [line, content.includes(label) ? label : content]);
  if (JSON.stringify(shownLabels) !== JSON.stringify(labels)) {
    throw new Error(`the folds say ${JSON.stringify(shownLabels)}, not ${JSON.stringify(labels)}`);
  }
  const inBlocks = blocks.flatMap(({ hidden: [first, last] }) => Array.from({ length: last - first + 1 },
    (_, at) => first + at));
  if (folds.hidden.join() !== inBlocks.join()) {
    throw new Error(`with every block closed, the hidden lines are ${folds.hidden.join()}, not ${inBlocks.join()}`);
  }
  await axe(page, 'posavg stopped, a row chosen, in the dark theme');
  await page.keyboard.press('F8');
  await focusTerminal(page);
  await typeLine(page, '-99');
  await waitForScreen(page, `Average of positive numbers: 7\n${ended('posavg')}`);
}, { only: ['chromium'], why: 'the window\'s size and the colour scheme are set through Chromium\'s protocol' });

test('stepping: on a phone the field is right below the terminal, five rows show, Copy variables stays in view',
  async (page) => {
    await page.emulate(phone);
    await open(page, 'posavg');
    await page.tap('#posavg .terminal');
    for (const entry of ['5', '6', '7', '8', '9', '10']) {
      await waitForScreen(page, prompt.trimEnd());
      await page.type('#posavg form.line input', entry);
      await page.keyboard.press('Enter');
    }
    await until('the rows', async () => (await watched(page, 'posavg')).rows.length >= 15);
    const layout = await page.evaluate(() => {
      const rect = (selector) => document.querySelector(`#posavg ${selector}`).getBoundingClientRect();
      const box = document.querySelector('#posavg .variables .rows');
      const before = rect('.variables .bar button').top;
      box.scrollTop = box.scrollHeight / 2;
      return {
        gap: rect('form.line').top - rect('.terminal').bottom,
        rows: (rect('.variables .rows').height - rect('.variables thead').height) / rect('.variables tbody tr').height,
        moved: rect('.variables .bar button').top - before,
      };
    });
    if (layout.gap < 0 || layout.gap > 16 || layout.rows < 5 || layout.moved !== 0) {
      throw new Error(`on a phone: ${JSON.stringify(layout)}`);
    }
  }, { only: ['chromium'], why: "an emulated phone (touch, its screen) is Chromium's" });
