#!/usr/bin/env node
// Runs one of the page's copies of a program under Node's WASI, as tools/wasi-run.mjs runs a program,
// with a stop asked before every line of its dialogue; each stop, Node's sched_yield, returns at once.
// So the random dialogues prove that the copies, stopping as the page has them stop, write the
// programs' bytes:
//
//     node test/stopping-run.mjs build/web/watched/posavg.wasm
//
// The copy's description (posavg.json beside it) says where its table asks for the stops.
import { readFile } from 'node:fs/promises';
import { basename } from 'node:path';

process.removeAllListeners('warning'); // Node's warning that WASI is experimental, kept off standard error
const { WASI } = await import('node:wasi');

const [path] = process.argv.slice(2);
if (path === undefined || !path.endsWith('.wasm')) {
  process.stderr.write('usage: node stopping-run.mjs <copy.wasm>\n');
  process.exit(2);
}
const description = JSON.parse(await readFile(`${path.slice(0, -'.wasm'.length)}.json`, 'utf8'));
const module = await WebAssembly.compile(await readFile(path));
const wasi = new WASI({ version: 'preview1', args: [basename(path, '.wasm')], env: {}, returnOnExit: true });
let status;
try {
  const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
  const { memory, consoleset_watched: table } = instance.exports;
  new DataView(memory.buffer).setUint32(table.value + description.trace.stop, 1, true);
  status = wasi.start(instance);
} catch (error) {
  process.stderr.write(`stopping-run: ${path}: ${error instanceof WebAssembly.RuntimeError ? 'trapped: ' : ''}` +
    `${error.message}\n`);
  process.exit(134);
}
process.exitCode = status;
