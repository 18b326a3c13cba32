// Builds the page into one folder that any static file server serves as it is:
//
//     node build-site.mjs <site folder> <folder of the .wasm programs> <top of the sources>
//
// It copies the page, the pinned npm packages it uses (from node_modules, which
// `npm ci` fills from package-lock.json), the programs, each manual page as text
// (groff), and the list of programs with the README's description of each.
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const [site, programsFolder, top] = process.argv.slice(2);
if (!top) {
  console.error('usage: node build-site.mjs <site folder> <folder of the .wasm programs> <top of the sources>');
  process.exit(2);
}
const here = dirname(fileURLToPath(import.meta.url));
const packages = join(here, 'node_modules');

const copy = (from, to) => {
  mkdirSync(dirname(to), { recursive: true });
  copyFileSync(from, to);
};

rmSync(site, { recursive: true, force: true });
for (const file of ['index.html', 'style.css', 'app.js', 'console.js']) {
  copy(join(here, file), join(site, file));
}
const vendored = {
  '@xterm/xterm': [['lib/xterm.mjs', 'xterm/xterm.mjs'], ['css/xterm.css', 'xterm/xterm.css'],
    ['LICENSE', 'xterm/LICENSE']],
  '@xterm/addon-fit': [['lib/addon-fit.mjs', 'xterm/addon-fit.mjs'], ['LICENSE', 'xterm/LICENSE-addon-fit']],
  '@bjorn3/browser_wasi_shim': [
    ...readdirSync(join(packages, '@bjorn3/browser_wasi_shim/dist')).filter((file) => file.endsWith('.js'))
      .map((file) => [`dist/${file}`, `browser_wasi_shim/${file}`]),
    ['LICENSE-MIT', 'browser_wasi_shim/LICENSE-MIT'],
  ],
};
for (const [name, files] of Object.entries(vendored)) {
  for (const [from, to] of files) {
    copy(join(packages, name, from), join(site, 'vendor', to));
  }
}

// The programs, in the README's order, each with its line of the README's table.
const readme = readFileSync(join(top, 'README.md'), 'utf8');
const programs = [...readme.matchAll(/^\| `([a-z]+)` \| (.+) \|$/gm)].map(([, name, description]) => ({
  name,
  description: description.replaceAll('`', ''),
}));
if (programs.length !== 12) {
  console.error(`found ${programs.length} programs in the README's table, not 12`);
  process.exit(1);
}
writeFileSync(join(site, 'programs.json'), `${JSON.stringify(programs, null, 2)}\n`);
for (const { name } of programs) {
  copy(join(programsFolder, `${name}.wasm`), join(site, 'bin', `${name}.wasm`));
  const page = execFileSync('groff', ['-man', '-Tutf8', '-rcR=1', '-P-cbou', join(top, name, `${name}.1`)], {
    env: { ...process.env, LC_ALL: 'C.UTF-8' },
  });
  mkdirSync(join(site, 'man'), { recursive: true });
  writeFileSync(join(site, 'man', `${name}.txt`), page);
}
console.log(`built ${basename(site)}/ with ${programs.length} programs`);
