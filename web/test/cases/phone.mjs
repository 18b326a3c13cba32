// On a phone (Chromium's emulation): the page's own field takes the line, on-screen keys stand for
// those a phone's keyboard lacks, and every manual page reflows at a phone's width.
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { ended, open, origin, phone, sessions, test, top, until, waitForScreen } from '../harness.mjs';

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
