// Compiles the twelve programs' Main.cpp with the page's compiler (the npm package @yowasp/clang,
// Clang and LLD built for WebAssembly) as compiler.mjs has it compile a changed program, into a folder
// of modules that the random dialogues then run under Node, as they run the build's:
//
//     node test/page-compiler.mjs <top of the source> <folder for the modules>
//
// Prints how long each compile took.
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { compiledModule } from '../compiler.mjs';

const [top, out] = process.argv.slice(2);
if (!out) {
  console.error('usage: node test/page-compiler.mjs <top of the source> <folder for the modules>');
  process.exit(2);
}
const { runClang } = await import('@yowasp/clang');
const programs = readdirSync(top, { withFileTypes: true })
  .filter((entry) => entry.isDirectory() && readdirSync(join(top, entry.name)).includes('Main.cpp'))
  .map(({ name }) => name).sort();
mkdirSync(out, { recursive: true });
for (const name of programs) {
  const began = performance.now();
  const { module, messages } = await compiledModule(runClang, readFileSync(join(top, name, 'Main.cpp'), 'utf8'));
  if (messages !== '') {
    console.error(`${name}: the compiler warns:\n${messages}`);
    process.exit(1);
  }
  writeFileSync(join(out, `${name}.wasm`), module);
  console.log(`${name}: ${Math.round(performance.now() - began)} ms, ${module.length} bytes`);
}
