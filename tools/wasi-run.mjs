#!/usr/bin/env node
// Runs one WebAssembly program built for WASI (preview 1) under Node's own WASI,
// with this process's standard input, output and error, and exits with the
// program's exit status:
//
//     node tools/wasi-run.mjs build/wasi/bin/posavg.wasm
//
// A file that is missing or is not a WASI program is reported with status 2.
// A program that traps (a WebAssembly fault, the counterpart of a crash) is
// reported with status 134, as other WASI runtimes do.
import { readFile } from 'node:fs/promises';
import { basename } from 'node:path';

// Node calls its WASI experimental; that warning must not mix with the program's
// standard error. Removing the listener that prints warnings, before the module
// is loaded, keeps it out.
process.removeAllListeners('warning');
const { WASI } = await import('node:wasi');

const fail = (status, message) => {
  process.stderr.write(`wasi-run: ${message}\n`);
  process.exit(status);
};

const [path, ...args] = process.argv.slice(2);
if (path === undefined) {
  fail(2, 'usage: node wasi-run.mjs <program.wasm> [argument...]');
}

let module;
try {
  module = await WebAssembly.compile(await readFile(path));
} catch (error) {
  if (error instanceof WebAssembly.CompileError) {
    fail(2, `${path}: not a WebAssembly program (${error.message})`);
  }
  fail(2, `${path}: ${error.code === 'ENOENT' ? 'no such file' : error.message}`);
}
const imports = WebAssembly.Module.imports(module);
const exports = WebAssembly.Module.exports(module);
const isWasiProgram =
  exports.some((entry) => entry.name === '_start' && entry.kind === 'function') &&
  imports.every((entry) => entry.module === 'wasi_snapshot_preview1');
if (!isWasiProgram) {
  fail(2, `${path}: not a WASI program (it must export _start and import only wasi_snapshot_preview1)`);
}

const wasi = new WASI({ version: 'preview1', args: [basename(path, '.wasm'), ...args], env: {}, returnOnExit: true });
let status;
try {
  const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
  status = wasi.start(instance);
} catch (error) {
  fail(134, `${path}: ${error instanceof WebAssembly.RuntimeError ? 'trapped: ' : ''}${error.message}`);
}
process.exitCode = status;
