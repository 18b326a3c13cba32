// Times running a changed posavg in the page, in Chromium, Firefox (with and without promise
// integration) and WebKit: from Run it again on a version changed once more to its first prompt, the
// compiler loaded (the goal: 3 s in Chromium and Firefox, 5 s in WebKit), beside a compile and link
// of the same file by the build's clang; the first run of a changed version in a fresh browser, the
// compiler fetched from the page's own server; and how long after it the standard headers are
// precompiled (which the warm runs use). Prints each run and the median of the warm ones.
//
//     node bench/changing.mjs [runs] [engine...]   after `cmake --preset web && cmake --build --preset web`
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { prompt, screen, serve, top, typeLine, until, waitForScreen } from '../web/test/harness.mjs';
import { Session, startDriver } from '../web/test/webdriver.mjs';

const [runsGiven, ...named] = process.argv.slice(2);
const runs = Number(runsGiven ?? 3);
const engines = named.length > 0 ? named : ['chromium', 'firefox', 'firefox-without-promise-integration', 'webkit'];
const site = join(top, 'build', 'web', 'site');
const scratch = mkdtempSync(join(tmpdir(), 'consoleset-bench-changing-'));
const puppeteer = (await import(createRequire(join(top, 'web', 'package.json')).resolve('puppeteer-core'))).default;

// posavg changed as a learner might: it also says how many entries it read.
const original = readFileSync(join(top, 'posavg', 'Main.cpp'), 'utf8');
const changed = original.replace('    int input = 0;\n', '    int input = 0;\n    int entryCount = 0;\n')
  .replace('        if (input > 0) {\n', '        entryCount = entryCount + 1;\n        if (input > 0) {\n')
  .replace('    if (!std::cout.flush()) {', '    std::cout << "Entries read: " << entryCount << \'\\n\';\n' +
    '    if (!std::cout.flush()) {');

// The build's clang on the same file, as the web build compiles the programs' copies (the compiler and
// its target, which the build writes down for the tool's test).
const [compiler, ...flags] = readFileSync(join(top, 'build', 'web', 'watch-copy-compiler.txt'), 'utf8').trim()
  .split('\n');
writeFileSync(join(scratch, 'Main.cpp'), changed);
const native = [];
for (let run = 0; run < runs; ++run) {
  const began = performance.now();
  const compiled = spawnSync(compiler, [...flags, '-O2', '-fno-exceptions', join(scratch, 'Main.cpp'), '-o',
    join(scratch, 'main.wasm')]);
  if (compiled.status !== 0) {
    throw new Error(`the build's clang failed: ${compiled.stderr}`);
  }
  native.push(performance.now() - began);
}

const browsers = {
  chromium: { browser: 'chrome', executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] },
  firefox: { browser: 'firefox', executablePath: '/usr/bin/firefox-esr' },
  'firefox-without-promise-integration': { browser: 'firefox', executablePath: '/usr/bin/firefox-esr',
    extraPrefsFirefox: { 'javascript.options.wasm_js_promise_integration': false } },
};
// A page of a fresh browser of `engine`, and what closes it.
async function fresh(engine) {
  if (engine === 'webkit') {
    const driver = await startDriver('/usr/bin/WebKitWebDriver', scratch);
    const page = await Session.start(driver.address, { browserName: 'MiniBrowser', 'webkitgtk:browserOptions': {
      binary: '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser', args: ['--automation'] } });
    return { page, close: () => page.close().finally(() => driver.close()) };
  }
  const profile = mkdtempSync(join(scratch, `${engine}-`));
  const browser = await puppeteer.launch({ headless: true, userDataDir: profile, ...browsers[engine] });
  const page = await browser.newPage();
  return { page, close: () => browser.close() };
}

const said = (page) => page.evaluate(() => document.querySelector('#posavg .changing .version').textContent);
// Runs a dialogue to its end, so that the next run starts afresh.
async function finish(page) {
  await page.evaluate(() => window.consoleset.focus());
  await typeLine(page, '-99');
  await waitForScreen(page, 'press Enter to run it again]', 'the end', 60);
}

const server = await serve(site);
const results = {};
try {
  for (const engine of engines) {
    const { page, close } = await fresh(engine);
    try {
      // The change kept, as a learner's is: the editor opens with it.
      await page.goto(`${server.origin}/index.html#posavg`);
      await page.waitForSelector('#posavg .start-changing');
      await page.evaluate((text) => localStorage.setItem('consoleset:changed:posavg', text), changed);
      await page.goto(`${server.origin}/index.html?again#posavg`);
      await page.waitForSelector('#posavg .cm-content');
      const first = performance.now();
      await page.click('#posavg .start');
      await page.waitForSelector('#posavg .xterm-rows', 60);
      await until('the first prompt', async () => (await said(page)).startsWith('The terminal runs your version') &&
        (await screen(page)).endsWith(prompt.trimEnd()), 600);
      results[engine] = { first: performance.now() - first, warm: [] };
      // The standard headers precompiled meanwhile, as they are while the learner reads the first run.
      const headersBegan = performance.now();
      await until('the headers precompiled', () => page.evaluate(async () => {
        for (const name of await caches.keys()) {
          if (name.startsWith('consoleset-compiler-') &&
            (await (await caches.open(name)).keys()).some((request) => request.url.endsWith('/std.pch'))) {
            return true;
          }
        }
        return false;
      }), 300);
      results[engine].headers = performance.now() - headersBegan;
      for (let run = 0; run < runs; ++run) {
        await finish(page);
        // Changed once more, by a comment at the end, so that the next run compiles it anew.
        await page.click('#posavg .cm-content');
        await page.keyboard.press('End');
        await page.keyboard.type(` // ${run}`);
        const began = performance.now();
        await page.click('#posavg .again');
        await until('the prompt', async () => (await said(page)).startsWith('The terminal runs your version') &&
          (await screen(page)).endsWith(prompt.trimEnd()), 300);
        results[engine].warm.push(performance.now() - began);
      }
    } finally {
      await close();
    }
  }
} finally {
  server.process.kill();
}
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const seconds = (ms) => (ms / 1000).toFixed(2);
console.log(`posavg changed, from Run to its first prompt (median of ${runs} warm runs):`);
console.log(`  the build's clang, compile and link: ${native.map(seconds).join(', ')} s`);
for (const [engine, { first, headers, warm }] of Object.entries(results)) {
  console.log(`  ${engine}: first, the compiler fetched, ${seconds(first)} s; the headers precompiled ` +
    `${seconds(headers)} s after; warm ${warm.map(seconds).join(', ')} s, ` +
    `median ${seconds(median(warm))} s (goal ${engine === 'webkit' ? 5 : 3} s)`);
}
process.exit(0);
