// The console's line mode under Node: what it hands a program, and the record
// it keeps for a link, which must replay to the program exactly what the
// program read, however the typing ran ahead of the reads and whatever the
// interrupt key dropped.
//
//     node --test test/linemode.test.mjs
import assert from 'node:assert/strict';
import { test } from 'node:test';
import fc from 'fast-check';
import { LineMode } from '../linemode.js';
import { fragmentOf, replayOf, typedIn } from '../linkformat.js';

const decoder = new TextDecoder();
const block = 65536; // what the programs ask for at each read

// A program at the line mode: each read takes what has been handed over, and it ends at the end of
// the input or at the interrupt key. What it read, as it read it.
class Program {
  constructor(lineMode) {
    this.lineMode = lineMode;
    this.got = [];
    this.over = false;
    lineMode.onInterrupt = () => {
      if (!this.over) {
        this.got.push('^C');
        this.over = true;
      }
    };
  }

  read() {
    if (!this.over && this.lineMode.hasInput) {
      const bytes = this.lineMode.read(block);
      this.got.push(decoder.decode(bytes));
      this.over = bytes.length === 0;
    }
  }
}

// A program's run: what it read with `actions` (keys typed, or a read, which waits while nothing is
// there), then going on until it waits, and the line mode's record for a link: what it handed over
// and the line being typed.
function run(actions) {
  const lineMode = new LineMode(() => {});
  const program = new Program(lineMode);
  for (const action of actions) {
    if (program.over) {
      break;
    }
    if (action === null) {
      program.read();
    } else {
      lineMode.type(action);
    }
  }
  while (!program.over && lineMode.hasInput) {
    program.read();
  }
  return { got: program.got, typed: lineMode.typed.join('') + lineMode.line.join('') };
}

// The same program fed a record as the page replays a link: at each read that would wait, the next
// piece is typed.
function replay(typed) {
  const lineMode = new LineMode(() => {});
  const program = new Program(lineMode);
  const pieces = replayOf(typed);
  while (!program.over) {
    if (!lineMode.hasInput) {
      const next = pieces.next();
      if (!next) {
        break;
      }
      lineMode.type(next);
    }
    program.read();
  }
  return program.got;
}

test('lines are handed over with their ends, edited, and ended by the end-of-input key', () => {
  const { got, typed } = run(['12\x7f3\r', null, 'one two\x17three\n', null, 'x\x15y\x04', null, '\x1b[A\x04',
    null]);
  assert.deepEqual(got, ['13\n', 'one three\n', 'y', '']);
  assert.equal(typed, '13\none three\ny\x04\x04');
});

test('lines typed ahead and dropped by the interrupt key leave the record', () => {
  const { got, typed } = run(['5\n-3\n10\n', null, '\x03']);
  assert.deepEqual(got, ['5\n', '^C']);
  assert.equal(typed, '5\n\x03');
  assert.deepEqual(replay(typed), got);
});

test('a record replays to the program exactly what it read, however typing and reads interleave', async () => {
  const key = fc.constantFrom('7', 'é', ' ', '\t', '\r', '\n', '\x03', '\x04', '\x7f', '\x15', '\x17', '\x1b[A');
  const action = fc.oneof(fc.array(key, { minLength: 1, maxLength: 6 }).map((keys) => keys.join('')),
    fc.constant(null));
  await fc.assert(fc.asyncProperty(fc.array(action, { maxLength: 40 }), async (actions) => {
    const { got, typed } = run(actions);
    const [, shared] = (await fragmentOf('charkind', typed)).split(/:(.*)/s);
    assert.deepEqual(replay(await typedIn('charkind', shared)), got);
  }), { numRuns: 3000 });
});
