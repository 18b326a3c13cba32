// Compiles the twelve programs' Main.cpp with the page's compiler (the npm package @yowasp/clang,
// Clang and LLD built for WebAssembly) as compiler.mjs has it compile a changed program, into a folder
// of modules that the random dialogues then run under Node, as they run the build's; and, given the
// web build's folder of the page's copies, makes each copy from the syntax tree that compiler gives
// (copying.mjs) and fails unless it and its description are those the build made:
//
//     node test/page-compiler.mjs <top of the source> <folder for the modules> [<watched folder>]
//
// Prints how long each compile took.
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { copyOf, mainIn } from '../copying.mjs';
import { compiledModule, syntaxTreeOfMain } from '../compiler.mjs';

const [top, out, watched] = process.argv.slice(2);
if (!out) {
  console.error('usage: node test/page-compiler.mjs <top of the source> <folder for the modules> [<watched folder>]');
  process.exit(2);
}
const { runClang } = await import('@yowasp/clang');
const programs = readdirSync(top, { withFileTypes: true })
  .filter((entry) => entry.isDirectory() && readdirSync(join(top, entry.name)).includes('Main.cpp'))
  .map(({ name }) => name).sort();
mkdirSync(out, { recursive: true });
for (const name of programs) {
  const began = performance.now();
  const text = readFileSync(join(top, name, 'Main.cpp'), 'utf8');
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
  }
}
