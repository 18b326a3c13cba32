// Every person: axe-core finds nothing on the list or at a program that ran; a screen reader finds
// the dialogue; Tab reaches every control and shows where it is; the colours follow the system's;
// without JavaScript the list and the manual pages read.
import { axe, ended, open, origin, prompt, session, test, waitForScreen } from '../harness.mjs';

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
  const controls = ['file', 'save', 'copy', 'share', 'again'];
  const reached = new Set();
  const all = () => controls.every((wanted) => [...reached].some((name) => name.includes(wanted)));
  for (let n = 0; n < 40 && !all(); ++n) {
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
  for (const wanted of controls) {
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
