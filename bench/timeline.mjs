// Times going back over the rows in the page, in Chromium, both ways of running (promise integration,
// and the Asyncify copies with promise integration taken away): posavg reads a file of a million
// entries, then the first of the 2,000 rows the table keeps is chosen (the goal: the terminal drawn as
// it was then within 100 ms), and then the last is gone on from, which runs the dialogue again to that
// row (the goal: within 1.5 times the run itself). Prints the median of each.
//
//     node bench/timeline.mjs [runs]      after `cmake --preset web && cmake --build --preset web`
import { join } from 'node:path';
import { chooseFile, serve, top, until, waitForScreen } from '../web/test/harness.mjs';
import { chromium, millionEntries, openPosavg, ways } from './posavg-page.mjs';

const runs = Number(process.argv[2] ?? 5);
const site = join(top, 'build', 'web', 'site');
const { input, wanted } = millionEntries('timeline');
const browser = await chromium();
const server = await serve(site);
const times = Object.fromEntries(ways.map((way) => [way, { run: [], back: [], again: [] }]));
try {
  for (let run = 0; run < runs; ++run) {
    for (const way of ways) {
      const { context, page } = await openPosavg(browser, server.origin, way, way);
      const start = performance.now();
      await chooseFile(page, 'posavg', input);
      await waitForScreen(page, wanted, 'the result', 300);
      times[way].run.push(performance.now() - start);
      await until('the table drawn whole', () => page.$$eval('#posavg .variables tbody tr', (rows) => rows.length === 2000));
      // Back to the first row kept: chosen, and the terminal drawn as it was.
      times[way].back.push(await page.evaluate(async () => {
        const began = performance.now();
        document.querySelector('#posavg .variables tbody tr td').click();
        await new Promise((resolve) => window.consoleset.terminal.write('', resolve));
        await new Promise((resolve) => requestAnimationFrame(resolve));
        return performance.now() - began;
      }));
      // Go on from the last row: the dialogue again, to that row.
      await page.evaluate(() => document.querySelector('#posavg .variables tbody tr:last-child td').click());
      const again = performance.now();
      await page.click('#posavg .stepping .go-on');
      await until('the stop at the last row', () => page.evaluate(() =>
        document.querySelector('#posavg .stepping .stopped').textContent.startsWith('Stopped at line')), 300);
      times[way].again.push(performance.now() - again);
      await context.close();
    }
  }
} finally {
  await browser.close();
  server.process.kill();
}
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
console.log(`posavg, 1000000 entries from a file, then back over its rows, in Chromium (median of ${runs}):`);
for (const way of ways) {
  const { run, back, again } = times[way];
  console.log(`  by ${way}: the run ${Math.round(median(run))} ms; back to the first of 2,000 rows ` +
    `${Math.round(median(back))} ms (goal <= 100); gone on from the last row ${Math.round(median(again))} ms, ` +
    `${(median(again) / median(run)).toFixed(2)} times the run (goal <= 1.5)`);
}
process.exit(0);
