// Offline after one visit.
import { open, prompt, run, serve, session, site, test, until } from '../harness.mjs';

test('offline after one visit: posavg\'s session, then another program', async (page) => {
  const own = await serve(site);
  try {
    await open(page, 'posavg', own.origin);
    await page.evaluate(() => navigator.serviceWorker.ready);
    // The whole site is kept, with the programs' modules that this browser runs and not the others.
    const [wanted, unwanted] = await page.evaluate(() => (WebAssembly.Suspending
      ? ['/bin/charkind.wasm', '/bin/asyncify/charkind.wasm'] : ['/bin/asyncify/charkind.wasm', '/bin/charkind.wasm']));
    const kept = await until('the whole site kept', () => page.evaluate(async (file) => {
      const names = await caches.keys();
      const urls = names.length === 1 ? (await (await caches.open(names[0])).keys()).map(({ url }) => url) : [];
      return urls.some((url) => url.endsWith(file)) && urls;
    }, wanted));
    if (kept.some((url) => url.endsWith(unwanted))) {
      throw new Error(`the offline copy holds ${unwanted}, which this browser does not run`);
    }
  } finally {
    own.process.kill();
  }
  await page.reload();
  await run(page, 'posavg');
  await session(page, 'posavg', prompt, ['5', '-3', '10', '-99'], 'Average of positive numbers: 7');
  await page.click('#programs a[href="#exprcalc"]');
  await until('exprcalc', () => page.evaluate(() => window.consoleset?.running === 'exprcalc'));
  await session(page, 'exprcalc', 'Enter expression: ', ['12+30'], 'Result: 42');
}, { only: ['chromium', 'firefox'], why: 'MiniBrowser has no service workers when driven by WebDriver' });
