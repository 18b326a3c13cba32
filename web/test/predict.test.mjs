// What counts as a right prediction, under Node: the same value as the table shows, in whatever form a
// learner writes it, and nothing else.
//
//     node --test test/predict.test.mjs
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { sameValue } from '../predict.js';

// Each case: the variable's kind, what the learner wrote, the value as the table shows it, and whether
// that is the same value.
const cases = [
  ['whole', '5', '5', true],
  ['whole', ' +5 ', '5', true],
  ['whole', '5.0', '5', true],
  ['whole', '005', '5', true],
  ['whole', '-0', '0', true],
  ['whole', '6', '5', false],
  ['whole', 'five', '5', false],
  ['whole', '5.5', '5', false],
  ['whole', '2147483648', '-2147483648', false],
  ['whole', '', '', true], // not declared yet, and left blank
  ['whole', '', '0', false],
  ['whole', '0', '', false],
  ['single', '2.50', '2.5', true],
  ['single', '25e-1', '2.5', true],
  ['single', '.5', '0.5', true],
  ['single', '0.10000000149', '0.1', true], // the same single-precision number
  ['single', '0.1000001', '0.1', false],
  ['single', '3', '3', true],
  ['single', '-infinity', '-Infinity', true],
  ['single', 'Infinity', '3.4028235e+38', false],
  ['character', "'a'", "'a' 97", true],
  ['character', 'a', "'a' 97", true],
  ['character', '97', "'a' 97", true],
  ['character', "'a' 97", "'a' 97", true],
  ['character', "'b'", "'a' 97", false],
  ['character', 'ab', "'a' 97", false],
  ['character', "'\\n'", "'\\n' 10", true],
  ['character', '\\n', "'\\n' 10", true],
  ['character', '10', "'\\n' 10", true],
  ['character', "' '", "' ' 32", true],
  ['character', '-61', '-61', true],
  ['character', '195', '-61', true], // the same byte, as an unsigned code
  ['character', '-62', '-61', false],
  ['truth', 'true', 'true', true],
  ['truth', 'TRUE', 'true', true],
  ['truth', '1', 'true', true],
  ['truth', '0', 'false', true],
  ['truth', 'false', 'true', false],
  ['truth', 'yes', 'true', false],
  ['code', '-1', '-1', true],
  ['code', "'+'", "'+' 43", true],
  ['code', '43', "'+' 43", true],
  ['code', "'-'", "'+' 43", false],
];

test('a prediction is right when it is the same value, in any form, and wrong otherwise', () => {
  for (const [kind, predicted, shown, right] of cases) {
    assert.equal(sameValue(kind, predicted, shown), right, `${kind}: ${JSON.stringify(predicted)} for ${shown}`);
  }
});
