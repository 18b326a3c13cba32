// The tool that makes the page's copies of the programs (watch-copy.mjs), and the copies it made:
//
//     node test/watch-copy.test.mjs <the web build's folder> <compiler> [<flag>...]
//
// A copy, built and run under Node's WASI, gives a row of its variables at each read, from its own
// memory, and one when main has ended; a file the tool cannot read fails with its file and line.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { WASI } from 'node:wasi';
import { rowOf } from '../watched.js';

const web = join(dirname(fileURLToPath(import.meta.url)), '..');
const [build, compiler, ...flags] = process.argv.slice(2);
const scratch = mkdtempSync(join(tmpdir(), 'consoleset-watch-'));

const watchCopy = (source, name) => spawnSync(process.execPath, [join(web, 'watch-copy.mjs'), source,
  join(scratch, `${name}.cpp`), join(scratch, `${name}.json`), compiler, ...flags], { encoding: 'utf8' });

// Runs a module, handing it one line at each read of its standard input; the rows its table gives at
// each read and once it has ended, each the read's line and the values.
async function rows(module, description, lines) {
  const wasi = new WASI({ version: 'preview1', returnOnExit: true, stdout: 2 });
  let exports;
  const found = [];
  const row = () => {
    const { line, values } = rowOf(description, exports.memory, exports.consoleset_watched.value);
    found.push([line, ...values].join('/'));
  };
  const imports = { ...wasi.wasiImport };
  imports.fd_read = (fd, iovs, count, read) => {
    row();
    const bytes = new TextEncoder().encode(lines.shift() ?? '');
    const view = new DataView(exports.memory.buffer);
    new Uint8Array(exports.memory.buffer, view.getUint32(iovs, true), bytes.length).set(bytes);
    view.setUint32(read, bytes.length, true);
    return 0;
  };
  const { instance } = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: imports });
  exports = instance.exports;
  wasi.start(instance);
  row();
  return found;
}

test('a variable at the top of a loop body is shown as each pass declares it, and kept when it ends', async () => {
  const made = watchCopy(join(web, 'test', 'fixtures', 'loop', 'Main.cpp'), 'loop');
  assert.equal(made.status, 0, made.stderr);
  const description = JSON.parse(readFileSync(join(scratch, 'loop.json'), 'utf8'));
  assert.deepEqual(description, {
    variables: [{ name: 'total', kind: 'whole', line: 5 }, { name: 'entry', kind: 'whole', line: 7 }], reads: [8],
  });
  const built = spawnSync(compiler, [...flags, '-O2', join(scratch, 'loop.cpp'), '-o', join(scratch, 'loop.wasm'),
    '-Wl,--export=consoleset_watched'], { encoding: 'utf8' });
  assert.equal(built.status, 0, built.stderr);
  // Each pass declares `entry` anew, 0 at its read; once the loop is left, its last value is kept.
  assert.deepEqual(await rows(readFileSync(join(scratch, 'loop.wasm')), description, ['4\n', '5\n', '3\n']),
    ['8/0/0', '8/4/0', '8/9/0', '0/12/3']);
});

test('each kind of value is shown as the program holds it', () => {
  // A table at 0: the read's line, then the address of each variable, each value at 64 and on.
  const cases = [
    ['whole', 'setInt32', -2147483648, '-2147483648'],
    ['single', 'setFloat32', 0.1, '0.1'],
    ['single', 'setFloat32', 15.85, '15.85'],
    ['single', 'setFloat32', 16777216, '16777216'],
    ['single', 'setFloat32', -0, '-0'],
    ['single', 'setFloat32', -Infinity, '-Infinity'],
    ['character', 'setUint8', 97, "'a' 97"],
    ['character', 'setUint8', 0xC3, '-61'],
    ['character', 'setUint8', 0xA9, '-87'],
    ['character', 'setUint8', 10, "'\\n' 10"],
    ['character', 'setUint8', 127, '127'],
    ['truth', 'setUint8', 1, 'true'],
    ['truth', 'setUint8', 0, 'false'],
  ];
  for (const [kind, setter, value, shown] of cases) {
    const memory = new WebAssembly.Memory({ initial: 1 });
    const view = new DataView(memory.buffer);
    view.setUint32(0, 7, true);
    view.setUint32(4, 64, true);
    view.setUint32(8, 0, true);
    view[setter](64, value, true);
    const description = { variables: [{ name: 'shown', kind }, { name: 'undeclared', kind }] };
    assert.deepEqual(rowOf(description, memory, 0), { line: 7, values: [shown, ''] }, `${kind} ${shown}`);
  }
});

test('a file the tool cannot read fails with its file and line', () => {
  for (const [text, line, words] of [
    ['int main()\n{\n    int x = ;\n}\n', 3, 'clang cannot read the file'],
    ['#include <iostream>\nint main()\n{\n    std::cout << 1;\n}\n', 3, 'main declares no variable to show'],
    ['#include <iostream>\nint main()\n{\n    int x = 1;\n    std::cout << x;\n}\n', 3, 'main makes no read'],
  ]) {
    const source = join(scratch, `broken${line}.cpp`);
    writeFileSync(source, text);
    const made = watchCopy(source, 'broken');
    assert.equal(made.status, 1);
    assert.match(made.stderr, new RegExp(`^${source}:${line}: ${words}`, 'm'), made.stderr);
  }
});

test('the site\'s modules import nothing beyond WASI and export their table', async () => {
  const folders = [join(build, 'site', 'bin'), join(build, 'site', 'bin', 'asyncify')];
  const modules = folders.flatMap((folder) => readdirSync(folder).filter((file) => file.endsWith('.wasm'))
    .map((file) => join(folder, file)));
  assert.equal(modules.length, 24);
  for (const path of modules) {
    const module = await WebAssembly.compile(readFileSync(path));
    assert.deepEqual([...new Set(WebAssembly.Module.imports(module).map(({ module: from }) => from))],
      ['wasi_snapshot_preview1'], path);
    assert.ok(WebAssembly.Module.exports(module).some(({ name, kind }) => name === 'consoleset_watched'
      && kind === 'global'), path);
  }
});
