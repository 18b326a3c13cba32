// Where a program cannot run, its section says so in words: its module cannot be fetched, or the
// browser has no WebAssembly.
import { origin, test, until } from '../harness.mjs';

test('a program whose module cannot be fetched: its section says so, in place of the terminal', async (page) => {
  await page.setRequestInterception(true);
  page.on('request', (request) => (/\/bin\//.test(request.url())
    ? request.respond({ status: 404, contentType: 'text/plain', body: 'gone' }) : request.continue()));
  await page.goto(`${origin}/index.html`);
  await page.click('#programs a[href="#topdivisor"]');
  const said = await until('the words in its section', () => page.evaluate(() =>
    document.querySelector('#topdivisor .terminal .unable')?.textContent));
  if (!said.startsWith('topdivisor could not be loaded: ') || !said.includes('404')) {
    throw new Error(`its section says "${said}"`);
  }
}, { only: ['chromium', 'firefox'], why: 'WebDriver cannot make a request fail' });

test('without WebAssembly, a program\'s section says so in words, and the page still reads', async (page) => {
  for (const [name, how] of [['posavg', 'opened at its address'], ['exprcalc', 'chosen from the list']]) {
    if (how === 'opened at its address') {
      await page.goto(`${origin}/index.html#${name}`);
    } else {
      await page.click(`#programs a[href="#${name}"]`);
    }
    const said = await until(`the words in ${name}'s section`, () => page.evaluate((program) =>
      document.querySelector(`#${program} .terminal .unable`)?.textContent, name));
    if (!said.includes(`cannot run ${name}`) || !said.includes('WebAssembly')) {
      throw new Error(`${name} ${how}: its section says "${said}"`);
    }
    const { items, manual, terminals } = await page.evaluate((program) => ({
      items: document.querySelectorAll('#programs li').length,
      manual: document.querySelector(`#${program} .manual`).getBoundingClientRect().height,
      terminals: document.querySelectorAll('.xterm').length,
    }), name);
    if (items !== 12 || manual === 0 || terminals > 0) {
      throw new Error(`${name} ${how}: ${items} programs listed, a manual page ${manual} pixels high, ` +
        `${terminals} terminals`);
    }
  }
}, { withoutWebAssembly: true });
