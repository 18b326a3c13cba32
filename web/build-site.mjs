// Builds the page into one folder that any static file server serves as it is:
//
//     node build-site.mjs <site folder> <folder of the page's copies of the programs>
//       <folder of their Asyncify copies> <top of the sources>
//
// The page's text, the list of programs with the README's description of each,
// and each program's section with its manual page (rendered from its .1 by
// mandoc) are written into index.html, so that they show before any script has
// run, and without scripts at all. It copies the page's modules, the pinned npm
// packages they use (from node_modules, which `npm ci` fills from
// package-lock.json) and the programs, and writes the service worker that keeps
// all of it for use offline, named for this build's contents.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { copyFileSync, existsSync, mkdirSync, readFileSync, readdirSync, renameSync, rmSync, statSync, writeFileSync }
  from 'node:fs';
import { basename, dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { constants, gzipSync } from 'node:zlib';
import { buildSync } from 'esbuild';
import hljs from 'highlight.js/lib/core';
import cpp from 'highlight.js/lib/languages/cpp';

const [site, programsFolder, asyncifyFolder, top] = process.argv.slice(2);
if (!top) {
  console.error('usage: node build-site.mjs <site folder> <folder of the page\'s copies of the programs> ' +
    '<folder of their Asyncify copies> <top of the sources>');
  process.exit(2);
}
const here = dirname(fileURLToPath(import.meta.url));
const packages = join(here, 'node_modules');

const copy = (from, to) => {
  mkdirSync(dirname(to), { recursive: true });
  copyFileSync(from, to);
};
const escaped = (text) => text.replaceAll('&', '&amp;').replaceAll('<', '&lt;').replaceAll('>', '&gt;');

rmSync(site, { recursive: true, force: true });
for (const file of ['style.css', 'favicon.svg', 'manifest.webmanifest', 'app.js', 'suspend.js', 'console.js',
  'linemode.js', 'keys.js', 'files.js', 'links.js', 'linkformat.js', 'variables.js', 'watched.js', 'source.js',
  'stepping.js', 'timeline.js', 'predict.js', 'watch.css', 'editor.js', 'changing.js', 'compile-worker.js',
  'compiler-loader.js', 'compiler.mjs', 'copying.mjs']) {
  copy(join(here, file), join(site, file));
}

// The icons that an installed page shows, made from the one drawing, favicon.svg: as it is at the sizes
// the manifest names, and on a background to the edges, the drawing within the middle four fifths, for
// the maskable icon (a phone crops it to its own shape) and Apple's touch icon (which must be opaque).
const drawing = readFileSync(join(here, 'favicon.svg'), 'utf8');
const inner = drawing.replace(/^<svg[^>]*>/, '').replace(/<\/svg>\s*$/, '');
const bled = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32"><rect width="32" height="32" fill="#1a1a1a"/>' +
  `<g transform="translate(16 16) scale(0.8) translate(-16 -16)">${inner}</g></svg>`;
for (const [file, size, svg] of [['icon-192.png', 192, drawing], ['icon-512.png', 512, drawing],
  ['icon-maskable-512.png', 512, bled], ['apple-touch-icon.png', 180, bled]]) {
  execFileSync('rsvg-convert', ['--width', String(size), '--height', String(size), '--output', join(site, file)],
    { input: svg });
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
// The editor a learner changes a program in: CodeMirror's packages, bundled into one module here, and
// their licences (each package's is the same MIT licence, by the same authors).
buildSync({
  entryPoints: [join(here, 'editor-parts.mjs')], bundle: true, format: 'esm', minify: true, legalComments: 'none',
  outfile: join(site, 'vendor/codemirror/editor.js'), logLevel: 'warning',
});
copy(join(packages, '@codemirror/view/LICENSE'), join(site, 'vendor/codemirror/LICENSE'));
for (const name of ['@lezer/common/LICENSE', 'style-mod/LICENSE', 'w3c-keyname/LICENSE', 'crelt/LICENSE',
  '@marijn/find-cluster-break/LICENSE']) {
  if (existsSync(join(packages, name))) {
    copy(join(packages, name), join(site, 'vendor/codemirror', `LICENSE-${name.split('/').slice(-2, -1)[0]}`));
  }
}

// The page's compiler (compile-worker.js), fetched only when a learner runs a changed program: the
// package's files gzipped, whatever the host serves them as, and unpacked in the page; with binaryen,
// for the Asyncify pass. Packing them takes a while, so the packed files are kept beside the site,
// by the packages' versions, for the next build.
const packedFolder = join(dirname(site), 'packed-compiler');
const packageVersion = (name) => JSON.parse(readFileSync(join(packages, name, 'package.json'), 'utf8')).version;
const packed = (from, name) => {
  const kept = join(packedFolder, `${name}-${createHash('sha256').update(from).update(String(statSync(from).size))
    .update(String(statSync(from).mtimeMs)).digest('hex').slice(0, 16)}.gz`);
  if (!existsSync(kept)) {
    mkdirSync(packedFolder, { recursive: true });
    writeFileSync(`${kept}.part`, gzipSync(readFileSync(from), { level: constants.Z_BEST_COMPRESSION }));
    renameSync(`${kept}.part`, kept);
  }
  return kept;
};
const compilerFiles = [];
for (const file of ['llvm.core.wasm', 'llvm.core2.wasm', 'llvm.core3.wasm', 'llvm.core4.wasm', 'llvm-resources.tar']) {
  const to = join(site, 'vendor/clang', `${file}.gz`);
  copy(packed(join(packages, '@yowasp/clang/gen', file), file), to);
  compilerFiles.push({ name: file, size: statSync(to).size });
}
copy(join(packages, '@yowasp/clang/gen/bundle.js'), join(site, 'vendor/clang/bundle.js'));
const binaryenTo = join(site, 'vendor/binaryen/index.js.gz');
copy(packed(join(packages, 'binaryen/index.js'), 'binaryen.js'), binaryenTo);
copy(join(packages, 'binaryen/LICENSE'), join(site, 'vendor/binaryen/LICENSE'));
const compilerVersion = createHash('sha256').update(JSON.stringify([packageVersion('@yowasp/clang'),
  packageVersion('binaryen'), compilerFiles])).digest('hex').slice(0, 16);
writeFileSync(join(site, 'compiler.json'), `${JSON.stringify({
  cache: `consoleset-compiler-${compilerVersion}`, version: packageVersion('@yowasp/clang'), files: compilerFiles,
  total: compilerFiles.reduce((sum, { size }) => sum + size, 0),
  asyncify: { name: 'vendor/binaryen/index.js', size: statSync(binaryenTo).size },
}, null, 2)}\n`);
// The licences of what the site ships, on a page of their own that the main page links to: the
// packages' own licence files, and for the compiler's parts, whose package holds none, the texts of
// the licences its parts are under (licences/).
const licence = (file) => escaped(readFileSync(file, 'utf8').replace(/\s+$/, ''));
const shipped = [
  ['The compiler: @yowasp/clang', packageVersion('@yowasp/clang'), [join(here, 'licences/yowasp-clang.txt')]],
  ['The compiler\'s parts from the LLVM Project: Clang, LLD, libc++, libc++abi, compiler-rt', null,
    [join(here, 'licences/llvm.txt')]],
  ['The compiler\'s C library: wasi-libc', null, [join(here, 'licences/wasi-libc.txt')]],
  ['The Asyncify pass for browsers without promise integration: binaryen', packageVersion('binaryen'),
    [join(packages, 'binaryen/LICENSE')]],
  ['The editor: CodeMirror', packageVersion('@codemirror/view'), [join(packages, '@codemirror/view/LICENSE'),
    ...['@lezer/common', 'style-mod', 'w3c-keyname', 'crelt', '@marijn/find-cluster-break']
      .map((name) => join(packages, name, 'LICENSE')).filter((file) => existsSync(file))]],
  ['The terminal: xterm.js', packageVersion('@xterm/xterm'), [join(packages, '@xterm/xterm/LICENSE')]],
  ['WASI in the browser: browser_wasi_shim', packageVersion('@bjorn3/browser_wasi_shim'),
    [join(packages, '@bjorn3/browser_wasi_shim/LICENSE-MIT')]],
];
writeFileSync(join(site, 'licences.html'), `<!doctype html>
<html lang="en">
<head>
  <meta charset="utf-8">
  <meta name="viewport" content="width=device-width, initial-scale=1">
  <meta name="color-scheme" content="light dark">
  <title>Licences: Console set</title>
  <link rel="icon" href="favicon.svg" type="image/svg+xml">
  <link rel="stylesheet" href="style.css">
</head>
<body>
  <main>
    <h1>Licences</h1>
    <p>The programs and this page are under the MIT licence. This is what the page ships of others'
      work, each under its own licence. <a href="index.html">Back to the programs</a>.</p>
${shipped.map(([what, version, files]) => `    <section>
      <h2>${escaped(what)}${version ? ` ${version}` : ''}</h2>
${files.map((file) => `      <pre class="licence">${licence(file)}</pre>`).join('\n')}
    </section>`).join('\n')}
  </main>
</body>
</html>
`);

// Fetched only when asked, the compiler is kept in a cache of its own, not the site's; the list of
// its files, compiler.json, is the site's.
const fetchedWhenAsked = (file) => file.startsWith('vendor/clang/') || file.startsWith('vendor/binaryen/');

// Most of xterm.js runs when the terminal opens. Marked so, Chromium compiles all of its functions
// ahead, while the module is fetched, rather than each at its first call once the person has asked
// for the terminal: the prompt shows a sixth sooner (a magic comment, which other browsers ignore).
const terminalModule = join(site, 'vendor/xterm/xterm.mjs');
writeFileSync(terminalModule, `//# allFunctionsCalledOnLoad\n${readFileSync(terminalModule, 'utf8')}`);

// The programs, in the README's order, each with its line of the README's table, as HTML: the words
// the README marks as code (a program's own words, an end value) are marked so here too.
const readme = readFileSync(join(top, 'README.md'), 'utf8');
const programs = [...readme.matchAll(/^\| `([a-z]+)` \| (.+) \|$/gm)].map(([, name, description]) => ({
  name,
  description: escaped(description).replace(/`([^`]+)`/g, '<code>$1</code>'),
}));
if (programs.length !== 12) {
  console.error(`found ${programs.length} programs in the README's table, not 12`);
  process.exit(1);
}
const names = new Set(programs.map(({ name }) => name));

// A manual page as HTML that reflows: mandoc's fragment without the running head and foot (the
// section says which page it is), its headings under the section's, and the programs it names
// linked to their sections.
function manualPage(name) {
  const html = execFileSync('mandoc', ['-Thtml', '-Ofragment', join(top, name, `${name}.1`)], { encoding: 'utf8' });
  return html
    .replace(/<table class="(head|foot)">[\s\S]*?<\/table>\n?/g, '')
    .replace(/<a class="permalink" href="#[^"]*">([\s\S]*?)<\/a>/g, '$1')
    .replace(/ id="[^"]*"/g, '')
    .replace(/<(\/?)h1\b/g, '<$1h3')
    .replace(/<(\/?)h2\b/g, '<$1h4')
    .replace(/<b>([a-z]+)<\/b>\(1\)/g, (whole, named) => (names.has(named) && named !== name
      ? `<a href="#${named}"><b>${named}</b>(1)</a>` : whole))
    .trim();
}

const list = programs.map(({ name, description }) =>
  `      <li><a href="#${name}">${name}</a> ${description}</li>`).join('\n');
const sections = programs.map(({ name, description }) => `    <section id="${name}" class="program" aria-labelledby="${name}-title">
      <h2 id="${name}-title">${name}</h2>
      <p>${description}</p>
      <div class="run"><div class="terminal" role="region" aria-label="${name} at its terminal">
        <noscript><p>The terminal runs the program with JavaScript and WebAssembly.</p></noscript>
      </div>
      <form class="line" hidden>
        <label>Line to type <input type="text" enterkeyhint="send" autocomplete="off" autocorrect="off"
          autocapitalize="off" spellcheck="false"></label>
      </form>
      <div class="controls" hidden>
        <span class="keys">
          <button type="button" data-key="interrupt" aria-keyshortcuts="Control+C">Ctrl-C</button>
          <button type="button" data-key="end" aria-keyshortcuts="Control+D">Ctrl-D</button>
        </span>
        <label class="file">Input from a file <input type="file"></label>
        <button type="button" class="save">Save output</button>
        <button type="button" class="copy">Copy dialogue</button>
        <button type="button" class="share">Link to this dialogue</button>
        <button type="button" class="again">Run it again</button>
        <span class="status" role="status"></span>
      </div>
      <div class="variables" role="region" aria-label="${name}'s variables" tabindex="0"></div>
      <div class="side">
        <div class="stepping"></div>
        <details class="source" open><summary>Source: ${name}/Main.cpp</summary><div class="changing"></div><div class="code-box"></div></details>
      </div></div>
      <details class="manual" open>
        <summary>Manual page</summary>
        <div class="page">
${manualPage(name)}
        </div>
      </details>
    </section>`).join('\n');

// The section of the program that the address names shows from the first paint on: the style sheet's
// :target would show it only once the browser has looked for it, after the list below it was drawn,
// which would then move. So a script that runs before the body marks the program on the document,
// and rules of its own show its section. Content-Security-Policy lets this one inline script run.
const chooser = 'document.documentElement.dataset.program = location.hash.slice(1).split(":")[0];';
const chosenRules = programs.map(({ name }) => `html[data-program="${name}"] #${name}`).join(',\n    ');
const chosen = `<script>${chooser}</script>
  <style>
    ${chosenRules} {
      display: block;
    }
  </style>`;
const chooserHash = `'sha256-${createHash('sha256').update(chooser).digest('base64')}'`;

const template = readFileSync(join(here, 'index.html'), 'utf8');
const page = template.replace('<!-- programs -->', list).replace('<!-- sections -->', sections)
  .replace('<!-- chosen -->', chosen).replace('<chosen-hash>', chooserHash);
if (page === template || ['<!--', '<chosen-hash>'].some((mark) => page.includes(mark))) {
  console.error('index.html lacks one of its places for the programs, their sections and the chosen one');
  process.exit(1);
}
writeFileSync(join(site, 'index.html'), page);
// The programs, and their copies for browsers without promise integration (suspend.js).
for (const { name } of programs) {
  copy(join(programsFolder, `${name}.wasm`), join(site, 'bin', `${name}.wasm`));
  copy(join(asyncifyFolder, `${name}.wasm`), join(site, 'bin', 'asyncify', `${name}.wasm`));
}

// Each program's Main.cpp as the page shows it, highlighted here, so that no highlighter runs in the
// browser: a line a span, its number given by the style sheet (and so not copied with the text), and
// the blocks that the programs repeat folded to their first line, which becomes a button that opens
// them. Beside it, the variables the page's copy shows (their description, from watch-copy.mjs)
// with a few words on what each holds.
hljs.registerLanguage('cpp', cpp);
const meanings = JSON.parse(readFileSync(join(here, 'meanings.json'), 'utf8'));
function sourceView(name) {
  const code = readFileSync(join(top, name, 'Main.cpp'), 'utf8');
  const lines = [];
  let open = []; // the spans that a line ends inside of, opened again on the next
  for (const line of hljs.highlight(code.replace(/\n$/, ''), { language: 'cpp' }).value.split('\n')) {
    const reopened = open.join('');
    for (const tag of line.matchAll(/<span[^>]*>|<\/span>/g)) {
      if (tag[0] === '</span>') {
        open.pop();
      } else {
        open.push(tag[0]);
      }
    }
    lines.push(`${reopened}${line}${'</span>'.repeat(open.length)}`);
  }
  open = [];
  const plain = code.split('\n');
  let html = '';
  let folded = false;
  const markers = plain.map((line) => line.match(/^(\s*)\/\/\/\/ (.*) \/\/\/\/\s*$/));
  lines.forEach((line, index) => {
    const marker = markers[index];
    if (marker && !marker[2].startsWith('end of ')) {
      const indent = marker[1];
      // The button says what it hides, after the line's own text: the block's name and its lines.
      const title = marker[2].replace(/:.*/, '');
      const hidden = markers.findIndex((other, at) => at > index && other?.[2] === `end of ${title}`) - index;
      if (hidden <= 0) {
        throw new Error(`${name}/Main.cpp: the block ${title} on line ${index + 1} has no end`);
      }
      html += `<span class="l" data-n="${index + 1}">${indent}<button type="button" class="fold" ` +
        `aria-expanded="false" data-hides="${escaped(title)}: ${hidden} lines" ` +
        `aria-label="${escaped(title)}: ${hidden} lines">` +
        `${line.slice(line.indexOf(indent) + indent.length)}</button>\n</span>` +
        '<span class="folded" hidden>';
      folded = true;
      return;
    }
    html += `<span class="l" data-n="${index + 1}">${line}\n</span>`;
    if (marker && folded) {
      html += '</span>';
      folded = false;
    }
  });
  return `<pre class="code" tabindex="0"><code>${html}</code></pre>\n`;
}
mkdirSync(join(site, 'source'));
for (const { name } of programs) {
  writeFileSync(join(site, 'source', `${name}.html`), sourceView(name));
  copy(join(top, name, 'Main.cpp'), join(site, 'source', `${name}.cpp`)); // what a learner changes
  const { variables, reads, lines, trace } = JSON.parse(readFileSync(join(programsFolder, `${name}.json`), 'utf8'));
  const missing = variables.find((variable) => !meanings[name]?.[variable.name]);
  if (missing) {
    console.error(`meanings.json says nothing of ${name}'s ${missing.name}`);
    process.exit(1);
  }
  // A meaning is its words, or its words and how the value is shown where that is not as its kind has
  // it (exprcalc's `character`, a whole number that holds a byte, shown as the characters are).
  const meaningOf = (variable) => {
    const given = meanings[name][variable.name];
    return typeof given === 'string' ? { meaning: given } : { meaning: given.meaning, kind: given.shown };
  };
  writeFileSync(join(site, 'source', `${name}.json`), `${JSON.stringify({
    variables: variables.map((variable) => ({ ...variable, ...meaningOf(variable) })), reads, lines, trace,
  })}\n`);
}

// The service worker keeps every file of the site; its cache is named for the contents of this
// build, so that a new build is fetched whole into a cache of its own.
const files = [];
const gather = (folder) => {
  for (const entry of readdirSync(folder).sort()) {
    const path = join(folder, entry);
    if (statSync(path).isDirectory()) {
      gather(path);
    } else {
      files.push(relative(site, path).split('\\').join('/'));
    }
  }
};
gather(site);
const contents = createHash('sha256');
for (const file of files) {
  contents.update(file).update('\0').update(readFileSync(join(site, file))).update('\0');
}
const version = contents.digest('hex').slice(0, 16);
const modules = (folder) => files.filter((file) => dirname(file) === folder);
const worker = readFileSync(join(here, 'sw.js'), 'utf8')
  .replace("'<version>'", JSON.stringify(version))
  .replace("'<compiler>'", JSON.stringify(`consoleset-compiler-${compilerVersion}`))
  .replace("['<files>']", JSON.stringify(['./', ...files.filter((file) => !file.startsWith('bin/') &&
    !fetchedWhenAsked(file))], null, 2))
  .replace("['<promising>']", JSON.stringify(modules('bin'), null, 2))
  .replace("['<asyncify>']", JSON.stringify(modules('bin/asyncify'), null, 2));
writeFileSync(join(site, 'sw.js'), worker);
console.log(`built ${basename(site)}/ with ${programs.length} programs and their Asyncify copies`);
