// Compiles the twelve programs' Main.cpp with the page's compiler as the page does it: the site served
// by a static server, the compiler's files fetched from it gzipped and unpacked as the page's worker
// does (compiler-loader.js), the text the site serves (source/<name>.cpp). Each program is compiled
// as it is, into a folder of modules that the random dialogues then run under Node, as they run the
// build's; and, given the web build's folder of the page's copies, as the page compiles a changed
// program, its copy made from the compiler's syntax tree, which must be the build's, with the same
// description, and compiled too:
//
//     node test/page-compiler.mjs <site folder> <folder for the modules> [<watched folder>]
//
// Prints how long each compile took.
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { copyOf, mainIn } from '../copying.mjs';
import { compiledModule, syntaxTreeOfMain } from '../compiler.mjs';
import { load, makeHeaders, servedFrom, versionOf } from '../compiler-loader.js';
import { serve } from './harness.mjs';

const [site, out, watched] = process.argv.slice(2);
if (!out) {
  console.error('usage: node test/page-compiler.mjs <site folder> <folder for the modules> [<watched folder>]');
  process.exit(2);
}
const server = await serve(site);
// The compiler's module as the site serves it, from a file, since Node imports none over the network;
// it finds its files where it was served from.
servedFrom(`${server.origin}/`, () => {}, async (address) => {
  const file = join(out, 'bundle.mjs');
  mkdirSync(out, { recursive: true });
  writeFileSync(file, (await (await fetch(address)).text()).replaceAll('import.meta.url', JSON.stringify(address)));
  return import(pathToFileURL(file).href);
});
let runClang;
try {
  runClang = await load(); // all the compiler's files are in once it has loaded
} finally {
  server.process.kill();
}
const headers = makeHeaders(runClang).then((made) => made ?? Promise.reject(new Error('no precompiled headers')));
const programs = readdirSync(join(site, 'source')).filter((file) => file.endsWith('.cpp'))
  .map((file) => file.slice(0, -'.cpp'.length)).sort();
if (programs.length !== 12) {
  console.error(`the site serves ${programs.length} programs' sources, not 12`);
  process.exit(1);
}
mkdirSync(out, { recursive: true });
for (const name of programs) {
  const began = performance.now();
  const text = readFileSync(join(site, 'source', `${name}.cpp`), 'utf8');
  const { module, messages } = await compiledModule(runClang, text);
  if (messages !== '') {
    console.error(`${name}: the compiler warns:\n${messages}`);
    process.exit(1);
  }
  writeFileSync(join(out, `${name}.wasm`), module);
  console.log(`${name}: ${Math.round(performance.now() - began)} ms, ${module.length} bytes`);
  if (watched) {
    const treeBegan = performance.now();
    const made = copyOf(text, mainIn(await syntaxTreeOfMain(runClang, text)), `${name}/Main.cpp`);
    const same = Buffer.from(made.copy).equals(readFileSync(join(watched, `${name}.cpp`))) &&
      `${JSON.stringify(made.description, null, 2)}\n` === readFileSync(join(watched, `${name}.json`), 'utf8');
    if (!same) {
      console.error(`${name}: the copy made from the page compiler's syntax tree is not the build's`);
      process.exit(1);
    }
    console.log(`${name}: its copy from the syntax tree in ${Math.round(performance.now() - treeBegan)} ms, the build's`);
    // As the page makes a changed version once its standard headers are precompiled: the same copy,
    // compiled, with the table the page reads.
    const version = await versionOf(runClang, text, name, false, await headers);
    const exported = WebAssembly.Module.exports(await WebAssembly.compile(version.module)).map((each) => each.name);
    if (version.unfit || !exported.includes('consoleset_watched') || version.messages !== '' ||
      !Buffer.from(version.copy).equals(Buffer.from(made.copy)) ||
      JSON.stringify(version.description) !== JSON.stringify(made.description)) {
      console.error(`${name}: the page's version of it is not the build's copy: ${JSON.stringify(version.unfit)} ` +
        `${exported.join(', ')} ${version.messages}`);
      process.exit(1);
    }
  }
}
