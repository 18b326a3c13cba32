// The tool that makes the page's copies of the programs (watch-copy.mjs), and the copies it made:
//
//     node test/watch-copy.test.mjs <the web build's folder> <compiler> [<flag>...]
//
// A copy, built and run under Node's WASI, gives a row of its variables at each read, from its own
// memory, and one when main has ended; it records a row of its trace for each line that changed a
// variable, and stops before each line when asked; a file the tool cannot read fails with its file
// and line.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { WASI } from 'node:wasi';
import { rowOf, traceOf } from '../watched.js';

const web = join(dirname(fileURLToPath(import.meta.url)), '..');
const [build, compiler, ...flags] = process.argv.slice(2);
const scratch = mkdtempSync(join(tmpdir(), 'consoleset-watch-'));

const watchCopy = (source, name) => spawnSync(process.execPath, [join(web, 'watch-copy.mjs'), source,
  join(scratch, `${name}.cpp`), join(scratch, `${name}.json`), compiler, ...flags], { encoding: 'utf8' });

// Thrown from an import to end a run where the test has seen what it needs.
class Left extends Error {}

// Runs a module, handing it one line at each read of its standard input (several at a time when
// `chunk` says so), as the page does: each time the program goes on, the table is told how much has
// been shown (here the bytes of standard output) and how many lines it has begun to read. Gives the
// rows its table gives at each read and once it has ended, each the read's line and the values; the
// rows of its trace, each the line and the values, a changed one marked with *; and, when `stopping`,
// the lines it stopped at, a stop asked before every line and each returning at once, and what it had
// written to its standard output by each stop. `watching` (a bit a variable) asks for a stop after each
// line that changes one; `until`, for a stop once that many rows are recorded, where the run is left;
// a line '\x03' ends the run as the interrupt key does.
async function rows(module, description, lines, { stopping = false, watching = 0, until = 0 } = {}) {
  const wasi = new WASI({ version: 'preview1', returnOnExit: true, stdout: 2 });
  let exports;
  const found = [];
  const stops = [];
  let beats = 0; // the stops the copy makes only to let the page answer
  const outputs = [];
  let output = '';
  let taken = 0;
  const table = () => exports.consoleset_watched.value;
  const tell = () => {
    const view = new DataView(exports.memory.buffer);
    view.setUint32(table() + description.trace.shown, output.length, true);
    view.setUint32(table() + description.trace.taken, taken, true);
  };
  const row = () => {
    const { line, values } = rowOf(description, exports.memory, table());
    found.push([line, ...values].join('/'));
  };
  const imports = { ...wasi.wasiImport };
  imports.fd_read = (fd, iovs, count, read) => {
    row();
    const next = lines.shift() ?? '';
    if (next === '\x03') {
      throw new Left();
    }
    taken += next === '' ? 0 : 1;
    const bytes = new TextEncoder().encode(next);
    const view = new DataView(exports.memory.buffer);
    new Uint8Array(exports.memory.buffer, view.getUint32(iovs, true), bytes.length).set(bytes);
    view.setUint32(read, bytes.length, true);
    tell();
    return 0;
  };
  imports.fd_write = (fd, iovs, count, written) => {
    if (fd !== 1) {
      return wasi.wasiImport.fd_write(fd, iovs, count, written);
    }
    const view = new DataView(exports.memory.buffer);
    let total = 0;
    for (let index = 0; index < count; ++index) {
      const [at, length] = [view.getUint32(iovs + 8 * index, true), view.getUint32(iovs + 8 * index + 4, true)];
      output += Buffer.from(exports.memory.buffer, at, length).toString('latin1');
      total += length;
    }
    view.setUint32(written, total, true);
    tell();
    return 0;
  };
  imports.sched_yield = () => {
    if (new DataView(exports.memory.buffer).getUint32(table() + description.trace.beat, true) === 0) {
      ++beats; // the copy's beat, not a stop
      return 0;
    }
    stops.push(new DataView(exports.memory.buffer).getUint32(table() + description.trace.running, true));
    outputs.push(output);
    if (until) {
      throw new Left();
    }
    return 0;
  };
  const { instance } = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: imports });
  exports = instance.exports;
  const view = new DataView(exports.memory.buffer);
  view.setUint32(table() + description.trace.stop, stopping ? 1 : 0, true);
  view.setUint32(table() + description.trace.watching, watching, true);
  view.setUint32(table() + description.trace.until, until, true);
  try {
    wasi.start(instance);
    row();
  } catch (error) {
    if (!(error instanceof Left)) {
      throw error;
    }
  }
  const trace = traceOf(description, exports.memory, table());
  return {
    found, stops, beats, outputs, output, dropped: trace.dropped, total: trace.total, rows: trace.rows,
    trace: trace.rows.map(({ line, changed, values }) => [line, ...values.map((value, index) =>
      `${value}${changed[index] ? '*' : ''}`)].join('/')),
  };
}

// Makes the copy of a fixture and builds it; its description and module.
function fixture(name) {
  const made = watchCopy(join(web, 'test', 'fixtures', name, 'Main.cpp'), name);
  assert.equal(made.status, 0, made.stderr);
  const built = spawnSync(compiler, [...flags, '-O2', join(scratch, `${name}.cpp`), '-o', join(scratch, `${name}.wasm`),
    '-Wl,--export=consoleset_watched'], { encoding: 'utf8' });
  assert.equal(built.status, 0, built.stderr);
  return { description: JSON.parse(readFileSync(join(scratch, `${name}.json`), 'utf8')),
    module: readFileSync(join(scratch, `${name}.wasm`)) };
}

test('a variable at the top of a loop body is shown as each pass declares it, and kept when it ends', async () => {
  const { description, module } = fixture('loop');
  assert.deepEqual(description.variables, [{ name: 'total', kind: 'whole', line: 5 }, { name: 'entry', kind: 'whole', line: 7 }]);
  assert.deepEqual(description.reads, [8]);
  assert.deepEqual(description.lines, [5, 6, 7, 8, 9, 11, 12]);
  // Each pass declares `entry` anew, 0 at its read; once the loop is left, its last value is kept.
  const run = await rows(module, description, ['4\n', '5\n', '3\n']);
  assert.deepEqual(run.found, ['8/0/0', '8/4/0', '8/9/0', '0/12/3']);
  // A row for each line that changed a variable, labelled with that line: the declarations, each
  // pass's `entry`, its read and the sum; the loop's step (`++round`) belongs to the header, and
  // changes nothing shown.
  assert.deepEqual(run.trace, ['5/0*/', '7/0/0*', '8/0/4*', '9/4*/4', '7/4/0*', '8/4/5*', '9/9*/5', '7/9/0*',
    '8/9/3*', '9/12*/3']);
  // Asked to stop before every line, it stops at each in the order they run, the header at each test.
  const stopped = await rows(module, description, ['4\n', '5\n', '3\n'], { stopping: true });
  assert.deepEqual(stopped.stops, [5, 6, 7, 8, 9, 6, 7, 8, 9, 6, 7, 8, 9, 6, 11, 12]);
  assert.deepEqual(stopped.trace, run.trace);
});

test('a function defined in a block is one line, and the ring keeps the last 2,000 rows', async () => {
  const { description, module } = fixture('block');
  assert.deepEqual(description.lines, [5, 6, 18, 19, 21, 22]);
  const entries = Array.from({ length: 2500 }, (_, index) => `${index + 1}\n`);
  const run = await rows(module, description, [...entries], { stopping: true });
  // No stop inside the block; the header is tested once for each entry and once at the end.
  assert.deepEqual([...new Set(run.stops)], [5, 6, 18, 19, 21, 22]);
  assert.equal(run.stops.filter((line) => line === 18).length, 2501);
  // Two declarations, then the read's row and the count's for each entry: the first 3,002 are gone.
  assert.equal(run.total, 5002);
  assert.equal(run.dropped, 3002);
  assert.equal(run.trace.length, 2000);
  assert.deepEqual(run.trace.slice(0, 2), ['18/1500/1501*', '19/1501*/1501']);
  assert.deepEqual(run.trace.slice(-2), ['18/2499/2500*', '19/2500*/2500']);
});

test('a program that runs on lets the page answer every 65,536 lines, and that is no stop', async () => {
  const { description, module } = fixture('block');
  const entries = Array.from({ length: 100000 }, (_, index) => `${index + 1}\n`);
  // Two declarations, the header and the count for each entry, the header once more and the last two
  // lines: 200,005 lines, of which the 65,536th, and each 65,535th after it, let the page answer.
  const run = await rows(module, description, [...entries]);
  assert.equal(run.beats, 3);
  assert.deepEqual(run.stops, []);
  assert.equal(run.total, 200002);
  const stepped = await rows(module, description, entries.slice(0, 70000), { stopping: true });
  assert.equal(stepped.beats, 2);
  assert.equal(stepped.stops.length, 140005);
});

test('an else if\'s test is a line of its own, where Step stops and a breakpoint can be set', async () => {
  const { description, module } = fixture('branches');
  assert.deepEqual(description.lines, [5, 6, 8, 9, 10, 11, 12, 14, 16, 18]);
  const run = await rows(module, description, ['5\n', '-5\n', '0\n'], { stopping: true });
  assert.deepEqual(run.stops, [5, 6, 8, 9, 10, 16, 8, 9, 11, 12, 16, 8, 9, 11, 14, 16, 8, 18]);
  // At each stop, what the program wrote is out: the kinds of the entries classified so far.
  assert.deepEqual(run.outputs.filter((_, index) => run.stops[index] === 8), ['', '1\n', '1\n2\n', '1\n2\n3\n']);
});

// The line of program `name`'s Main.cpp that holds `words`.
const lineOf = (name, words) => {
  const line = readFileSync(join(web, '..', name, 'Main.cpp'), 'utf8').split('\n')
    .findIndex((each) => each.includes(words)) + 1;
  assert.ok(line > 0, `${name} has no line with ${words}`);
  return line;
};
// A program's page copy, as the site holds it, run on `lines`.
const program = (name, lines, options) => rows(readFileSync(join(build, 'watched', `${name}.wasm`)),
  JSON.parse(readFileSync(join(build, 'watched', `${name}.json`), 'utf8')), lines, options);

// The rows below are written out from the programs' descriptions: each step that changes a variable,
// in the order the steps run, the changed value marked.
test('posavg\'s trace: each entry on the read\'s line, the count and the sum on theirs', async () => {
  const [count, sum, input] = ['int positiveCount = 0;', 'int sum = 0;', 'int input = 0;'].map((words) =>
    lineOf('posavg', words));
  const read = lineOf('posavg', 'readWhole(input)');
  const counted = lineOf('posavg', 'positiveCount = wrappingAdd(positiveCount, 1);');
  const added = lineOf('posavg', 'sum = wrappingAdd(sum, input);');
  const expected = [`${count}/0*//`, `${sum}/0/0*/`, `${input}/0/0/0*`,
    `${read}/0/0/5*`, `${counted}/1*/0/5`, `${added}/1/5*/5`,
    `${read}/1/5/-3*`,
    `${read}/1/5/10*`, `${counted}/2*/5/10`, `${added}/2/15*/10`,
    `${read}/2/15/-99*`];
  for (const stopping of [false, true]) {
    const run = await program('posavg', ['5\n', '-3\n', '10\n', '-99\n'], { stopping });
    assert.deepEqual(run.trace, expected, `stopping: ${stopping}`);
  }
  // Typed all at once, the same rows.
  assert.deepEqual((await program('posavg', ['5\n-3\n10\n-99\n'])).trace, expected);
});

test('before a stop, the output that a program gathers is handed over by its own function', async () => {
  const { description, module } = fixture('gathered');
  const run = await rows(module, description, ['1\n', '2\n'], { stopping: true });
  // At each test of the loop, every prompt gathered so far is out.
  assert.deepEqual(run.stops, [6, 18, 19, 20, 19, 20, 19, 22, 23]);
  assert.deepEqual(run.outputs.filter((_, index) => run.stops[index] === 19), ['Enter: ', 'Enter: Enter: ',
    'Enter: Enter: Enter: ']);
  assert.equal(run.output, 'Enter: Enter: Enter: ');
});

test('at each stop, what the program gathered to write is out, as before a read', async () => {
  // posavg gathers its prompts: at each stop on its read's line, every prompt so far is out.
  const read = lineOf('posavg', 'readWhole(input)');
  const averaged = await program('posavg', ['5\n', '-3\n', '-99\n'], { stopping: true });
  assert.deepEqual(averaged.outputs.filter((_, index) => averaged.stops[index] === read),
    [1, 2, 3].map((prompts) => 'Enter a number: '.repeat(prompts)));
  // fibline gathers its terms: at each stop on the line after a term is written, that term is out.
  const next = lineOf('fibline', 'previousNumber = currentNumber;');
  const line = await program('fibline', ['5\n'], { stopping: true });
  assert.deepEqual(line.outputs.filter((_, index) => line.stops[index] === next),
    ['3', '3, 5', '3, 5, 8', '3, 5, 8, 13', '3, 5, 8, 13, 21'].map((terms) => `Enter a number: 2, ${terms}, `));
  assert.equal(line.output, 'Enter a number: 2, 3, 5, 8, 13, 21, ');
});

test('each row holds how much had been shown and read by then, the output a stop hands over included', async () => {
  const { description, module } = fixture('gathered');
  const counted = (run) => run.rows.map(({ line, values, shown, taken }) => `${line}/${values}/${shown}/${taken}`);
  // Run on, the fixture gathers its prompts until its end: nothing is shown by any row.
  assert.deepEqual(counted(await rows(module, description, ['1\n', '2\n'])), ['6/0/0/0', '19/1/0/1', '19/2/0/2']);
  // Stopped, it hands them over at each stop: the row recorded there counts them.
  assert.deepEqual(counted(await rows(module, description, ['1\n', '2\n'], { stopping: true })),
    ['6/0/0/0', '19/1/7/1', '19/2/14/2']);
  // A line that writes and changes a variable: its row, recorded at the stop after it, counts what
  // that stop hands over.
  const written = fixture('written');
  assert.deepEqual(counted(await rows(written.module, written.description, ['2\n'])),
    ['7/0/0/0', '22/2/0/1', '23/4/0/1', '24/6/0/1']);
  assert.deepEqual(counted(await rows(written.module, written.description, ['2\n'], { stopping: true })),
    ['7/0/0/0', '22/2/0/1', '23/4/4/1', '24/6/10/1']);
  // posavg hands its prompt over before each read: each entry's rows count the prompts so far.
  const prompt = 'Enter a number: '.length;
  const run = await program('posavg', ['5\n', '-3\n', '10\n', '-99\n']);
  assert.deepEqual(run.rows.map(({ shown, taken }) => [shown, taken]), [[0, 0], [0, 0], [0, 0],
    [prompt, 1], [prompt, 1], [prompt, 1], [2 * prompt, 2], [3 * prompt, 3], [3 * prompt, 3], [3 * prompt, 3],
    [4 * prompt, 4]]);
});

test('replayed with the input read by a row, a program stops once that row is recorded, with the same rows',
  async () => {
    const shown = ({ line, changed, values }) => ({ line, changed, values });
    // The fixture's for loop records rows where it cannot stop otherwise: at its step.
    const loop = fixture('loop');
    const looped = (lines, options) => rows(loop.module, loop.description, lines, options);
    const dialogues = [
      ['the loop fixture', ['4\n', '5\n', '3\n']],
      ['posavg', ['5\n', '-3\n', '10\n', '-99\n']],
      ['charkind', ['a\n', '7\n', '%\n', 'Q\n', '\x03']], // ended by the interrupt key while it waits
      ['signavg', [`${Array.from({ length: 20 }, (_, index) => (index % 3) - 1).join('\n')}\n`]], // a file, read at once
    ];
    for (const [name, lines] of dialogues) {
      const run = name === 'the loop fixture' ? looped : (...given) => program(name, ...given);
      const whole = await run([...lines]);
      assert.ok(whole.rows.length > 5, `${name}: ${whole.rows.length} rows`);
      for (let row = 0; row < whole.rows.length; ++row) {
        const replayed = await run(lines.slice(0, whole.rows[row].taken), { until: row + 1 });
        assert.deepEqual(replayed.rows.map(shown), whole.rows.slice(0, row + 1).map(shown), `${name} to row ${row}`);
        // It stops before the line after the row's, unless main ended there.
        assert.equal(replayed.stops.length, replayed.found.at(-1)?.startsWith('0/') ? 0 : 1, `${name} to row ${row}`);
      }
    }
  });

test('a variable watched stops the program after each line that changes it, and only there', async () => {
  // The fixture's total: declared, then added to in each pass; the loop's step cannot stop, its test can.
  const { description, module } = fixture('loop');
  assert.deepEqual((await rows(module, description, ['4\n', '5\n', '3\n'], { watching: 1 })).stops, [6, 6, 6, 6]);
  const read = lineOf('signcount', 'readWhole(input)');
  const counted = lineOf('signcount', '++negativeCount;');
  const entries = ['4\n', '-2\n', '0\n', '-7\n', '5\n', ...Array.from({ length: 15 }, () => '1\n')];
  const watched = await program('signcount', [...entries], { watching: 1 << 1 });
  const stepped = await program('signcount', [...entries], { stopping: true });
  // The stops are those of a run stepped line by line that come right after the declaration and
  // each negative entry's count.
  const after = (line) => stepped.stops.filter((_, index) => stepped.stops[index - 1] === line);
  assert.deepEqual(watched.stops, [...after(lineOf('signcount', 'int negativeCount = 0;')).slice(0, 1), ...after(counted)]);
  assert.equal(watched.stops.length, 3);
  assert.deepEqual(watched.trace, stepped.trace);
  assert.ok(!watched.stops.includes(read));
});

test('primecheck\'s trace: the number read, then each divisor tried on the loop\'s header', async () => {
  const read = lineOf('primecheck', 'readWhole(number)');
  const header = lineOf('primecheck', 'for (i = 2;');
  const declared = ['int number = 0;', 'bool isPrime = true;', 'int i = 2;'].map((words) => lineOf('primecheck', words));
  const tried = [3, 4, 5, 6, 7, 8, 9, 10].map((divisor) => `${header}/97/true/${divisor}*`);
  assert.deepEqual((await program('primecheck', ['97\n'])).trace, [`${declared[0]}/0*//`, `${declared[1]}/0/true*/`,
    `${declared[2]}/0/true/2*`, `${read}/97*/true/2`, ...tried]);
  // A divisor found: isPrime false on its line, and the loop left at once.
  const found = lineOf('primecheck', 'isPrime = false;');
  assert.deepEqual((await program('primecheck', ['91\n'])).trace.slice(3), [`${read}/91*/true/2`,
    ...[3, 4, 5, 6, 7].map((divisor) => `${header}/91/true/${divisor}*`), `${found}/91/false*/7`]);
});

test('signavg\'s trace: each entry on the read\'s line, and 0 again on the line that clears it', async () => {
  const clear = lineOf('signavg', 'input = 0; //');
  const read = lineOf('signavg', 'readWhole(input)');
  const header = lineOf('signavg', 'for (i = 0;');
  const positive = lineOf('signavg', 'positiveSum = wrappingAdd(positiveSum, input);');
  const negative = lineOf('signavg', 'negativeSum = wrappingAdd(negativeSum, input);');
  const declared = ['int positiveSum = 0;', 'int negativeSum = 0;', 'int i = 0;', 'int input = 0;']
    .map((words) => lineOf('signavg', words));
  // Two entries, then the end of the input: each later read fails, and `input` stays at the 0 set before it.
  const expected = [`${declared[0]}/0*///`, `${declared[1]}/0/0*//`, `${declared[2]}/0/0/0*/`, `${declared[3]}/0/0/0/0*`,
    `${read}/0/0/0/7*`, `${positive}/7*/0/0/7`, `${header}/7/0/1*/7`,
    `${clear}/7/0/1/0*`, `${read}/7/0/1/-3*`, `${negative}/7/-3*/1/-3`, `${header}/7/-3/2*/-3`,
    `${clear}/7/-3/2/0*`,
    ...Array.from({ length: 18 }, (_, index) => `${header}/7/-3/${index + 3}*/0`)];
  assert.deepEqual((await program('signavg', ['7\n', '-3\n'])).trace, expected);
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
