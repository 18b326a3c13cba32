// Measures the built page with Lighthouse, in Debian's chromium with
// Lighthouse's default settings (a phone: simulated slow 4G and a slower
// processor), the page served by python3's static file server, as it is
// served anywhere. It prints the four scores with the paint and layout shift
// figures of the list and of a program's page, and fails when accessibility,
// best practices or SEO score below 100, or performance below 75: a timed
// figure, whose goal of 90 is met on a quiet machine, so that a busy one never
// fails a sound build. What it prints is also written to lighthouse.txt beside
// the site folder.
//
//     node test/lighthouse.mjs <site folder>
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import * as chromeLauncher from 'chrome-launcher';
import lighthouse from 'lighthouse';

const [site] = process.argv.slice(2);
if (!site) {
  console.error('usage: node test/lighthouse.mjs <site folder>');
  process.exit(2);
}

const port = await new Promise((resolve) => {
  const probe = createServer().listen(0, '127.0.0.1', () => {
    const { port: free } = probe.address();
    probe.close(() => resolve(free));
  });
});
const server = spawn('python3', ['-m', 'http.server', '--bind', '127.0.0.1', '--directory', site, String(port)],
  { stdio: 'ignore' });
const origin = `http://localhost:${port}`;
for (let tries = 0; ; ++tries) {
  try {
    await fetch(`${origin}/index.html`);
    break;
  } catch (error) {
    if (tries > 100) {
      throw error;
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

const profile = mkdtempSync(join(tmpdir(), 'consoleset-lighthouse-'));
const chrome = await chromeLauncher.launch({
  chromePath: process.env.CHROME_PATH ?? '/usr/bin/chromium',
  userDataDir: profile,
  // No sandbox as root; no connections to the outside, which this machine refuses.
  chromeFlags: ['--headless=new', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
const goals = { performance: 0.75, accessibility: 1, 'best-practices': 1, seo: 1 };
let failed = false;
const said = [];
const say = (line) => {
  console.log(line);
  said.push(line);
};
try {
  for (const address of ['index.html', 'index.html#posavg']) {
    const { lhr } = await lighthouse(`${origin}/${address}`, { port: chrome.port, logLevel: 'error' });
    const score = (category) => Math.round(lhr.categories[category].score * 100);
    const audit = (id) => lhr.audits[id];
    // The bytes that arrived before the page was first painted, as this machine saw it.
    const painted = audit('metrics').details.items[0].observedFirstContentfulPaint;
    const requests = audit('network-requests').details.items;
    const beforePaint = requests.filter((request) => request.networkEndTime <= painted)
      .reduce((sum, request) => sum + request.transferSize, 0);
    say(`${address}: performance ${score('performance')}, accessibility ${score('accessibility')}, ` +
      `best practices ${score('best-practices')}, SEO ${score('seo')}; first paint ` +
      `${audit('first-contentful-paint').displayValue}, largest paint ${audit('largest-contentful-paint').displayValue}, ` +
      `layout shift ${audit('cumulative-layout-shift').displayValue}, blocking ${audit('total-blocking-time').displayValue}; ` +
      `${beforePaint} bytes before the first paint, ${audit('total-byte-weight').numericValue} in all`);
    for (const [category, goal] of Object.entries(goals)) {
      if (lhr.categories[category].score < goal) {
        failed = true;
        const short = lhr.categories[category].auditRefs
          .filter((ref) => ref.weight > 0 && lhr.audits[ref.id].score !== null && lhr.audits[ref.id].score < 1)
          .map((ref) => `${ref.id} (${lhr.audits[ref.id].displayValue ?? lhr.audits[ref.id].score})`);
        say(`  FAILED: ${category} ${score(category)}, below ${goal * 100}: ${short.join(', ')}`);
      }
    }
    if (audit('cumulative-layout-shift').numericValue > 0.05) {
      failed = true;
      say(`  FAILED: the layout shifts by ${audit('cumulative-layout-shift').displayValue}, over 0.05`);
    }
  }
} finally {
  await chrome.kill();
  server.kill();
  rmSync(profile, { recursive: true, force: true });
  writeFileSync(join(site, '..', 'lighthouse.txt'), `${said.join('\n')}\n`);
}
process.exit(failed ? 1 : 0);
