// How many lines of a changed program the page says differ from the original: in each stretch where
// the two part, the more of the lines taken out and those put in.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { differences, linesDiffering } from '../changing.js';

// A program's text of some 200 lines, each its own, ending in a line end as a file does.
const lines = [...Array.from({ length: 205 }, (_, at) => `    int line${at} = ${at};`), ''];
const posavg = lines.join('\n');
const edited = (at, ...put) => [...lines.slice(0, at), ...put, ...lines.slice(at + 1)].join('\n');

test('a line edited, put in or taken out is one line; stretches apart count each', () => {
  const cases = [
    ['the same text', posavg, 0],
    ['one line edited', edited(15, '    int changed = 1;'), 1],
    ['a line put in', [...lines.slice(0, 16), '    int entryCount = 0;', ...lines.slice(16)].join('\n'), 1],
    ['a line taken out', [...lines.slice(0, 16), ...lines.slice(17)].join('\n'), 1],
    ['three lines made one', [...lines.slice(0, 13), '    int positiveCount = 0, sum = 0, input = 0;',
      ...lines.slice(16)].join('\n'), 3],
    ['one line made three', edited(15, '    int line15', '        =', '        15;'), 3],
    ['two edits far apart', edited(15, '    int changed = 1;').split('\n').map((line, at) =>
      (at === 150 ? `${line} // changed` : line)).join('\n'), 2],
    ['two lines swapped', [...lines.slice(0, 13), lines[14], lines[13], ...lines.slice(15)].join('\n'), 2],
    ['a line end put at the end', `${posavg}\n`, 1],
    ['everything but the last line end', 'int main() {}\n', lines.length - 1],
  ];
  for (const [what, changed, differing] of cases) {
    assert.equal(linesDiffering(posavg, changed), differing, what);
  }
});

test('texts too far apart to match line by line count the longer', () => {
  const many = Array.from({ length: 3000 }, (_, at) => `a${at}`).join('\n');
  const others = Array.from({ length: 2500 }, (_, at) => `b${at}`).join('\n');
  assert.equal(linesDiffering(many, others), 3000);
});

test('what differs is each stretch, with its first line in each text and the lines out and in', () => {
  assert.deepEqual(differences(posavg, posavg), []);
  assert.deepEqual(differences(posavg, edited(15, '    int changed = 1;')),
    [{ first: 16, out: ['    int line15 = 15;'], at: 16, into: ['    int changed = 1;'] }]);
  const changed = [...lines.slice(0, 3), 'put in', ...lines.slice(3, 100), ...lines.slice(101)].join('\n');
  assert.deepEqual(differences(posavg, changed), [
    { first: 4, out: [], at: 4, into: ['put in'] },
    { first: 101, out: ['    int line100 = 100;'], at: 102, into: [] },
  ]);
});
