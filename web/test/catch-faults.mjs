// Proves that the page's tests catch every fault of deliberate-faults.txt.
// Each fault is applied in turn to a scratch copy: of the page's modules for
// the faults that the Node tests of the link's format, the line mode and the
// predictions must catch, which run on the copy; of the tool that makes the page's copies, for
// those that its Node test must catch (it makes and builds its fixtures anew);
// of a built site for those that a browser case must catch, which runs on that
// site in one engine, several faults at once, each in a copy of its own. A
// fault that no test catches fails the run, and so does one whose text no
// longer stands exactly once in its file, that no longer parses (a module), or
// whose case runs in no engine.
//
//     node test/catch-faults.mjs                          the faults the Node tests must catch
//     node test/catch-faults.mjs --copy <web build>      those the tool's test must catch, with the
//                                                         build's compiler (watch-copy-compiler.txt)
//     node test/catch-faults.mjs --page <site> [engine] [--jobs N]
//                                                         those a browser case must catch (in Chromium,
//                                                         three at once)
import { spawn, spawnSync } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, symlinkSync, writeFileSync }
  from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const web = join(dirname(fileURLToPath(import.meta.url)), '..');
const list = join(web, 'test', 'deliberate-faults.txt');
const [mode, ...rest] = process.argv.slice(2);
const usage = () => {
  console.error('usage: node test/catch-faults.mjs [--copy <web build> | ' +
    '--page <site folder> [engine] [--jobs N]]');
  process.exit(2);
};
if ((mode !== undefined && mode !== '--page' && mode !== '--copy') || (mode !== undefined && rest.length === 0)) {
  usage();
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
const kind = mode === '--page' ? 'page' : mode === '--copy' ? 'copy' : 'node';
const faults = readFaults().filter(({ proof }) => (kind === 'page' ? proof.startsWith('page ') : proof === kind));

// A fault's text replaced in its file, or why it cannot be: STALE when the text does not stand once,
// BROKEN when a module no longer parses. Gives the file's original text, to put back.
function plant(folder, fault) {
  const path = join(folder, fault.file);
  const original = readFileSync(path, 'utf8');
  if (original.split(fault.text).length !== 2) {
    return { verdict: 'STALE' };
  }
  const changed = original.replace(fault.text, () => fault.into);
  writeFileSync(path, changed);
  const check = join(folder, '..', `check-${Math.random().toString(36).slice(2)}.mjs`);
  writeFileSync(check, changed); // parsed as the module it is
  const broken = /\.m?js$/.test(fault.file) &&
    spawnSync(process.execPath, ['--check', check], { stdio: 'ignore' }).status !== 0;
  rmSync(check);
  return { verdict: broken ? 'BROKEN' : null, restore: () => writeFileSync(path, original) };
}

const verdicts = [];
const report = (fault, verdict) => {
  console.log(`${verdict.padEnd(8)} ${fault.file}: ${fault.breaks}`);
  verdicts.push({ fault, verdict });
};

if (kind === 'page') {
  const [siteArgument, ...options] = rest;
  const jobsAt = options.indexOf('--jobs');
  const jobs = jobsAt >= 0 ? Number(options[jobsAt + 1]) : 3;
  const engine = options.find((option, index) => !option.startsWith('--') && index !== jobsAt + 1) ?? 'chromium';
  // The browser case that the fault's proof names, on a copy of the site of its own: true when it
  // fails, false when it passes, null when it ran no case.
  const caseFails = (folder, fault) => new Promise((done) => {
    const run = spawn(process.execPath, [join(web, 'test', 'browser-test.mjs'), folder, engine], {
      cwd: web, env: { ...process.env, CONSOLESET_PAGE_CASES: fault.proof.slice('page '.length) },
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    let output = '';
    run.stdout.on('data', (data) => {
      output += data;
    });
    run.on('close', () => {
      const failed = new RegExp(`^FAILED  ${engine}: `, 'm').test(output);
      done(failed ? true : new RegExp(`^ok      ${engine}: `, 'm').test(output) ? false : null);
    });
  });
  const waiting = [...faults];
  const worker = async (number) => {
    for (let fault = waiting.shift(); fault; fault = waiting.shift()) {
      const folder = join(scratch, `site-${number}`, 'site');
      rmSync(folder, { recursive: true, force: true });
      cpSync(resolve(siteArgument), folder, { recursive: true });
      const { verdict, restore } = plant(folder, fault);
      if (verdict) {
        report(fault, verdict);
        continue;
      }
      const failed = await caseFails(folder, fault);
      restore();
      report(fault, failed === null ? 'NO CASE' : failed ? 'caught' : 'SURVIVED');
    }
  };
  await Promise.all(Array.from({ length: Math.max(1, jobs) }, (_, number) => worker(number)));
} else {
  // The page's modules and tests, and for the tool's test its fixtures and the programs' sources,
  // which it reads by their place beside the page's folder.
  const folder = join(scratch, 'web');
  mkdirSync(join(folder, 'test'), { recursive: true });
  for (const file of ['package.json', ...readdirSync(web).filter((name) => /\.m?js$/.test(name))]) {
    cpSync(join(web, file), join(folder, file));
  }
  const tests = kind === 'copy' ? ['watch-copy.test.mjs'] : ['linkformat.test.mjs', 'linemode.test.mjs', 'predict.test.mjs',
    'changing.test.mjs'];
  for (const file of tests) {
    cpSync(join(web, 'test', file), join(folder, 'test', file));
  }
  symlinkSync(join(web, 'node_modules'), join(folder, 'node_modules'));
  let testsFail;
  if (kind === 'copy') {
    cpSync(join(web, 'test', 'fixtures'), join(folder, 'test', 'fixtures'), { recursive: true });
    for (const entry of readdirSync(join(web, '..'), { withFileTypes: true })) {
      if (entry.isDirectory() && readdirSync(join(web, '..', entry.name)).includes('Main.cpp')) {
        symlinkSync(join(web, '..', entry.name), join(scratch, entry.name));
      }
    }
    const [build] = rest;
    const compiler = readFileSync(join(build, 'watch-copy-compiler.txt'), 'utf8').split('\n').filter(Boolean);
    testsFail = () => spawnSync(process.execPath, [join('test', 'watch-copy.test.mjs'), resolve(build), ...compiler],
      { cwd: folder, stdio: 'ignore' }).status !== 0;
  } else {
    testsFail = () => spawnSync(process.execPath, ['--test', ...tests.map((file) => join('test', file))],
      { cwd: folder, stdio: 'ignore' }).status !== 0;
  }
  if (testsFail()) {
    console.error('the Node tests fail on the page as it is: no fault can be proved');
    rmSync(scratch, { recursive: true, force: true });
    process.exit(1);
  }
  for (const fault of faults) {
    const { verdict, restore } = plant(folder, fault);
    if (verdict) {
      report(fault, verdict);
      continue;
    }
    const failed = testsFail();
    restore();
    report(fault, failed ? 'caught' : 'SURVIVED');
  }
}
const survived = verdicts.filter(({ verdict }) => verdict !== 'caught')
  .map(({ fault }) => `${fault.file}: ${fault.breaks}`);
rmSync(scratch, { recursive: true, force: true });
if (survived.length > 0) {
  console.log(`${survived.length} of ${faults.length} deliberate faults were not caught:\n  ${survived.join('\n  ')}`);
  process.exit(1);
}
console.log(`all ${faults.length} deliberate faults were caught`);
