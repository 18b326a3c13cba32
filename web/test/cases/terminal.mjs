// At the terminal: the README's example sessions, the page opened at a program's address, and the
// keys of a console's line mode (the interrupt key, Backspace, Ctrl-U and Ctrl-W, Ctrl-D, keys that
// type nothing, lines typed ahead or pasted, characters above 127).
import {
  axe, control, ended, entriesOf, open, origin, posavgModel, prompt, session, sessions, test, typeLine, until,
  waitForScreen,
} from '../harness.mjs';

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

// F8 and F10 are Continue and Step (stepping.mjs), which type nothing either.
test('posavg: arrow keys, Home, End, Page Up and Down, F1 to F12 but the step keys, and Escape type nothing', async (page) => {
  await open(page, 'posavg');
  await waitForScreen(page, prompt.trimEnd());
  await page.keyboard.type('12');
  await waitForScreen(page, `${prompt}12`);
  const keys = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Home', 'End', 'PageUp', 'PageDown', 'Escape',
    ...Array.from({ length: 12 }, (_, n) => `F${n + 1}`).filter((key) => key !== 'F8' && key !== 'F10')];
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
