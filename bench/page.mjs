// Times posavg on a file of a million entries through the page, in Chromium, with the table of its
// variables shown, against the same page running the WebAssembly download's module, which has no
// table to read nor trace to record; prints the median of each and their ratio (the goal: at most
// 1.25), both ways of running: by promise integration, and by the Asyncify copies, with promise
// integration taken away before the page runs (the download's module made into one as the build
// makes the page's).
//
//     node bench/page.mjs [runs]      after `cmake --preset web && cmake --build --preset web`
//
// Each run is a fresh browser context; the two pages take turns, so that a busy moment of the
// machine falls on both.
import { execFileSync } from 'node:child_process';
import { cpSync } from 'node:fs';
import { join } from 'node:path';
import { chooseFile, serve, top, waitForScreen } from '../web/test/harness.mjs';
import { chromium, millionEntries, openPosavg, ways } from './posavg-page.mjs';

const runs = Number(process.argv[2] ?? 7);
const site = join(top, 'build', 'web', 'site');
const { scratch, input, wanted } = millionEntries('page');
// The page as it was before it watched: the download's module in place of the page's copy.
const plain = join(scratch, 'plain');
cpSync(site, plain, { recursive: true });
cpSync(join(top, 'build', 'web', 'bin', 'posavg.wasm'), join(plain, 'bin', 'posavg.wasm'));
execFileSync('wasm-opt', [join(top, 'build', 'web', 'bin', 'posavg.wasm'), '--asyncify',
  '--pass-arg=asyncify-imports@wasi_snapshot_preview1.fd_read,wasi_snapshot_preview1.fd_write,' +
  'wasi_snapshot_preview1.sched_yield', '-O3', '--one-caller-inline-max-function-size=20',
  '-o', join(plain, 'bin', 'asyncify', 'posavg.wasm')]);

const browser = await chromium();
const servers = { watched: await serve(site), plain: await serve(plain) };
const times = Object.fromEntries(ways.map((way) => [way, { watched: [], plain: [] }]));
try {
  for (let run = 0; run < runs; ++run) {
    const turns = ways.flatMap((way) => (run % 2 === 0 ? ['watched', 'plain'] : ['plain', 'watched'])
      .map((kind) => [way, kind]));
    for (const [way, kind] of turns) {
      const { context, page } = await openPosavg(browser, servers[kind].origin, way, kind);
      const start = performance.now();
      await chooseFile(page, 'posavg', input);
      await waitForScreen(page, wanted, 'the result', 300);
      times[way][kind].push(performance.now() - start);
      const rows = await page.$$eval('#posavg .variables tbody tr', (found) => found.length);
      if (kind === 'watched' && rows < 2) {
        throw new Error(`the watched page shows ${rows} rows`);
      }
      await context.close();
    }
  }
} finally {
  await browser.close();
  for (const { process } of Object.values(servers)) {
    process.kill();
  }
}
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
console.log(`posavg, 1000000 entries from a file through the page in Chromium (median of ${runs}):`);
for (const way of ways) {
  const [watched, today] = [median(times[way].watched), median(times[way].plain)];
  console.log(`  by ${way}: with its trace recorded and shown ${Math.round(watched)} ms, without ` +
    `${Math.round(today)} ms, ratio ${(watched / today).toFixed(2)} (goal <= 1.25)`);
}
process.exit(0);
