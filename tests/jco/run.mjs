#!/usr/bin/env node
// Runs one WebAssembly program of the set on jco's WASI implementation for
// JavaScript, as tests/on-jco prepared it: the module wrapped as a component
// with the standard preview 1 adapter, then made into a JavaScript module that
// stands beside it:
//
//     node tests/jco/run.mjs build/jco/bin/posavg.wasm
//
// The program's standard streams are this process's, and so is its exit status.
import { pathToFileURL } from 'node:url';

const [path] = process.argv.slice(2);
if (!path?.endsWith('.wasm')) {
  process.stderr.write('usage: node run.mjs <program.wasm>, made ready by tests/on-jco\n');
  process.exit(2);
}
// jco's runtime passes what the program writes to process.stdout and stderr,
// which queue it while a pipe is full until Node's event loop runs; the loop
// does not run while the program does, so an endless output stalled for a
// minute whenever its reader fell behind. Blocking writes wait for the reader.
for (const stream of [process.stdout, process.stderr]) {
  stream._handle?.setBlocking?.(true);
}
const { run } = await import(pathToFileURL(path.replace(/\.wasm$/, '.js')).href);
run.run();
