// What the page's benchmarks share: posavg's file of a million entries and the screen it gives,
// Chromium, and posavg's page opened in a fresh browser context, by promise integration or by the
// Asyncify copies (promise integration taken away before the page runs), waiting at its first prompt.
import { mkdtempSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { ended, entriesOf, posavgModel, prompt, top, until, waitForScreen } from '../web/test/harness.mjs';

export const ways = ['promise integration', 'Asyncify'];

// A scratch folder named for the benchmark, the million entries' file in it, and the screen at the end.
export function millionEntries(name) {
  const scratch = mkdtempSync(join(tmpdir(), `consoleset-bench-${name}-`));
  const entries = entriesOf(1000000, 4242);
  const input = join(scratch, 'million.txt');
  writeFileSync(input, `${entries.join('\n')}\n-99\n`);
  return { scratch, input, wanted: `${prompt}${posavgModel(entries)}\n${ended('posavg')}` };
}

export async function chromium() {
  const puppeteer = (await import(createRequire(join(top, 'web', 'package.json')).resolve('puppeteer-core'))).default;
  return puppeteer.launch({ browser: 'chrome', executablePath: '/usr/bin/chromium', headless: true,
    args: ['--no-sandbox'] });
}

// posavg's page at `origin`, run the `way` given, at its first prompt; errors said as `label`'s.
export async function openPosavg(browser, origin, way, label) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  if (way === 'Asyncify') {
    await page.evaluateOnNewDocument(() => {
      delete WebAssembly.Suspending;
      delete WebAssembly.promising;
    });
  }
  page.on('pageerror', (error) => console.error(label, error.message));
  await page.goto(`${origin}/index.html#posavg`);
  await (await page.waitForSelector('#posavg .start')).click();
  await until('the terminal', () => page.evaluate(() => Boolean(window.consoleset?.running)));
  await waitForScreen(page, prompt.trimEnd());
  return { context, page };
}
