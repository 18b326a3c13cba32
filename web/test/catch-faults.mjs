// Proves that the page's tests catch every fault of deliberate-faults.txt.
// Each fault is applied in turn to a scratch copy: of the page's modules for
// the faults that the Node tests of the link's format and the line mode must
// catch, which run on the copy; of a built site for those that a browser case
// must catch, which runs on that site in one engine. A fault that no test
// catches fails the run, and so does one whose text no longer stands exactly
// once in its file, that no longer parses (a module), or whose case runs in no engine.
//
//     node test/catch-faults.mjs                          the faults the Node tests must catch
//     node test/catch-faults.mjs --page <site> [engine]   those a browser case must catch (in Chromium)
import { spawnSync } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, symlinkSync, writeFileSync }
  from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const web = join(dirname(fileURLToPath(import.meta.url)), '..');
const list = join(web, 'test', 'deliberate-faults.txt');
const [mode, siteArgument, engine = 'chromium'] = process.argv.slice(2);
if ((mode !== undefined && mode !== '--page') || (mode === '--page' && !siteArgument)) {
  console.error('usage: node test/catch-faults.mjs [--page <site folder> [engine]]');
  process.exit(2);
}

function readFaults() {
  const faults = [];
  let fault = null;
  readFileSync(list, 'utf8').split('\n').forEach((line, index) => {
    if (line.startsWith('#')) {
      return;
    }
    if (line.trim() === '') {
      fault = null;
      return;
    }
    const [, key, value] = line.match(/^(file|breaks|text|into|proof):(.*)$/) ?? [];
    if (!key) {
      throw new Error(`${list}:${index + 1}: expected file:, breaks:, text:, into: or proof:`);
    }
    if (!fault) {
      fault = { line: index + 1 };
      faults.push(fault);
    }
    fault[key] = (value.startsWith(' ') ? value.slice(1) : value).replaceAll('\\n', '\n');
  });
  for (const each of faults) {
    const missing = ['file', 'breaks', 'text', 'into', 'proof'].filter((key) => !(key in each));
    if (missing.length > 0) {
      throw new Error(`${list}:${each.line}: the fault lacks ${missing.join(', ')}`);
    }
  }
  return faults;
}

const scratch = mkdtempSync(join(tmpdir(), 'consoleset-page-faults-'));
const onPage = mode === '--page';
const faults = readFaults().filter(({ proof }) => (onPage ? proof.startsWith('page ') : proof === 'node'));

// The copy that the faults are applied to, and the run of the tests that must catch one: true when
// they fail, null when they ran no case.
let folder;
let testsFail;
if (onPage) {
  folder = join(scratch, 'site');
  cpSync(resolve(siteArgument), folder, { recursive: true });
  testsFail = (fault) => {
    const run = spawnSync(process.execPath, [join(web, 'test', 'browser-test.mjs'), folder, engine], {
      cwd: web, encoding: 'utf8', env: { ...process.env, CONSOLESET_PAGE_CASES: fault.proof.slice('page '.length) },
    });
    const failed = new RegExp(`^FAILED  ${engine}: `, 'm').test(run.stdout);
    return failed ? true : new RegExp(`^ok      ${engine}: `, 'm').test(run.stdout) ? false : null;
  };
} else {
  folder = join(scratch, 'web');
  mkdirSync(join(folder, 'test'), { recursive: true });
  for (const file of ['package.json', ...readdirSync(web).filter((name) => name.endsWith('.js'))]) {
    cpSync(join(web, file), join(folder, file));
  }
  // The Node tests that need nothing built (the tool's test needs the build's copies and a compiler).
  const tests = ['linkformat.test.mjs', 'linemode.test.mjs'];
  for (const file of tests) {
    cpSync(join(web, 'test', file), join(folder, 'test', file));
  }
  symlinkSync(join(web, 'node_modules'), join(folder, 'node_modules'));
  testsFail = () => spawnSync(process.execPath, ['--test', ...tests.map((file) => join('test', file))],
    { cwd: folder, stdio: 'ignore' }).status !== 0;
  if (testsFail()) {
    console.error('the Node tests fail on the page as it is: no fault can be proved');
    rmSync(scratch, { recursive: true, force: true });
    process.exit(1);
  }
}

const survived = [];
for (const fault of faults) {
  const path = join(folder, fault.file);
  const original = readFileSync(path, 'utf8');
  const label = `${fault.file}: ${fault.breaks}`;
  let verdict;
  if (original.split(fault.text).length !== 2) {
    verdict = 'STALE';
  } else {
    const changed = original.replace(fault.text, () => fault.into);
    writeFileSync(path, changed);
    writeFileSync(join(scratch, 'check.mjs'), changed); // parsed as the module it is
    if (fault.file.endsWith('.js') &&
      spawnSync(process.execPath, ['--check', join(scratch, 'check.mjs')], { stdio: 'ignore' }).status !== 0) {
      verdict = 'BROKEN';
    } else {
      const failed = testsFail(fault);
      verdict = failed === null ? 'NO CASE' : failed ? 'caught' : 'SURVIVED';
    }
    writeFileSync(path, original);
  }
  console.log(`${verdict.padEnd(8)} ${label}`);
  if (verdict !== 'caught') {
    survived.push(label);
  }
}
rmSync(scratch, { recursive: true, force: true });
if (survived.length > 0) {
  console.log(`${survived.length} of ${faults.length} deliberate faults were not caught:\n  ${survived.join('\n  ')}`);
  process.exit(1);
}
console.log(`all ${faults.length} deliberate faults were caught`);
