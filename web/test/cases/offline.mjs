// Offline after one visit, and installed as an app: Chromium finds nothing that keeps the page from
// installing, and its start address works with the network gone.
import { open, origin, prompt, run, serve, session, site, test, until } from '../harness.mjs';

test('offline after one visit: posavg\'s session, then another program, then from the start address',
  async (page) => {
    const own = await serve(site);
    try {
      await open(page, 'posavg', own.origin);
      await page.evaluate(() => navigator.serviceWorker.ready);
      // The whole site is kept, with the programs' modules that this browser runs and not the others.
      const [wanted, unwanted] = await page.evaluate(() => (WebAssembly.Suspending
        ? ['/bin/charkind.wasm', '/bin/asyncify/charkind.wasm']
        : ['/bin/asyncify/charkind.wasm', '/bin/charkind.wasm']));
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
    // As an installed app opens: at the manifest's start address, the list, then a program chosen from it.
    const start = await page.evaluate(async () => {
      const manifest = await (await fetch(document.querySelector('link[rel="manifest"]').href)).json();
      return new URL(manifest.start_url, document.querySelector('link[rel="manifest"]').href).href;
    });
    await page.goto(start);
    await page.click('#programs a[href="#posavg"]');
    await until('posavg', () => page.evaluate(() => window.consoleset?.running === 'posavg'));
    await session(page, 'posavg', prompt, ['5', '-3', '10', '-99'], 'Average of positive numbers: 7');
  }, { only: ['chromium', 'firefox'], why: 'MiniBrowser has no service workers when driven by WebDriver' });

test('the page installs as an app: no installability error, and the manifest\'s icons are served', async (given) => {
  // In the browser's own profile: a page of a context apart is in incognito, where nothing installs.
  const page = await given.browser().newPage();
  try {
    await installs(page);
  } finally {
    await page.close();
  }
}, { only: ['chromium'], why: 'the DevTools protocol that says whether a page installs is Chromium\'s' });

async function installs(page) {
  await page.goto(`${origin}/index.html`);
  await page.evaluate(() => navigator.serviceWorker.ready);
  const cdp = await page.createCDPSession();
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  if (installabilityErrors.length > 0) {
    throw new Error(`Chromium finds: ${installabilityErrors.map(({ errorId }) => errorId).join(', ')}`);
  }
  const { url, data } = await cdp.send('Page.getAppManifest');
  const manifest = JSON.parse(data);
  const icons = [...manifest.icons.map(({ src, sizes, purpose }) => ({ href: new URL(src, url).href, sizes, purpose })),
    { href: await page.$eval('link[rel="apple-touch-icon"]', (link) => link.href), sizes: '180x180' }];
  const problems = await page.evaluate(async (wanted) => {
    const found = [];
    for (const { href, sizes } of wanted) {
      const image = new Image();
      image.src = href;
      try {
        await image.decode();
      } catch {
        found.push(`${href} is no image`);
        continue;
      }
      const [width, height] = sizes === 'any' ? [image.naturalWidth, image.naturalHeight] : sizes.split('x').map(Number);
      if (image.naturalWidth !== width || image.naturalHeight !== height) {
        found.push(`${href} is ${image.naturalWidth}x${image.naturalHeight}, not ${sizes}`);
      }
    }
    return found;
  }, icons);
  if (problems.length > 0 || !icons.some(({ purpose }) => purpose === 'maskable') || manifest.display !== 'standalone') {
    throw new Error(`${problems.join('; ')}; display ${manifest.display}; icons ${JSON.stringify(icons)}`);
  }
}
