// The variables of a running program, read from its memory through the table that its page copy
// exports (web/watch-copy.mjs makes the copy and its description), and the line of the read it waits
// in. Needs no page, so that Node runs it too.

// A row: the line of the read that the program waits in (0 once main has ended), and each variable's
// value as text, '' while the program has not reached its declaration.
export function rowOf(description, memory, table) {
  const view = new DataView(memory.buffer);
  const values = description.variables.map(({ kind }, index) => {
    const address = view.getUint32(table + 4 + 4 * index, true);
    return address === 0 ? '' : valueText(kind, view, address);
  });
  return { line: view.getUint32(table, true), values };
}

// The values that `values` gives of the variables declared by then, as a stop or a row says them after
// its line: ': positiveCount = 1, sum = 5', or nothing when none is.
export function heldText(description, values) {
  const held = description.variables.map(({ name }, index) => (values[index] === '' ? null
    : `${name} = ${values[index]}`)).filter(Boolean);
  return held.length > 0 ? `: ${held.join(', ')}` : '';
}

// The rows of the trace that the program recorded after the first `from` rows (each the line that ran,
// which variables it changed, every value as text, '' for a variable not declared by then, how much
// the terminal had shown by then and how many pieces of input the program had begun to read), and
// how many rows it has recorded in all. The ring keeps the last `ringRows`: of those before, `dropped`
// says how many are gone.
export function traceOf(description, memory, table, from = 0) {
  const view = new DataView(memory.buffer);
  const { rows: counted, ring, rowSize, ringRows } = description.trace;
  const total = view.getUint32(table + counted, true);
  const first = Math.max(from, total - ringRows);
  const rows = [];
  for (let number = first; number < total; ++number) {
    const at = table + ring + (number % ringRows) * rowSize;
    const changed = view.getUint32(at + 4, true);
    const declared = view.getUint32(at + 8, true);
    rows.push({
      line: view.getUint32(at, true),
      changed: description.variables.map((variable, index) => (changed >> index & 1) === 1),
      values: description.variables.map(({ kind }, index) => ((declared >> index & 1) === 1
        ? valueText(kind, view, at + 20 + 4 * index) : '')),
      shown: view.getUint32(at + 12, true),
      taken: view.getUint32(at + 16, true),
    });
  }
  return { rows, total, dropped: first - from };
}

const named = { 0: '\\0', 7: '\\a', 8: '\\b', 9: '\\t', 10: '\\n', 11: '\\v', 12: '\\f', 13: '\\r' };
// A character's code as itself where one byte is one, after it in quotes.
function characterText(code) {
  const shown = code >= 32 && code < 127 ? String.fromCharCode(code) : named[code];
  return shown === undefined ? String(code) : `'${shown}' ${code}`;
}
function valueText(kind, view, address) {
  if (kind === 'whole') {
    return String(view.getInt32(address, true));
  }
  if (kind === 'single') {
    return singleText(view.getFloat32(address, true));
  }
  if (kind === 'truth') {
    return view.getUint8(address) === 0 ? 'false' : 'true';
  }
  if (kind === 'code') {
    return characterText(view.getInt32(address, true)); // a whole number that holds a byte, or -1
  }
  return characterText(view.getInt8(address)); // a character as the program compares it, a signed byte
}

// A single-precision number in the fewest digits that read back as the same number.
export function singleText(value) {
  if (!Number.isFinite(value) || value === 0) {
    return Object.is(value, -0) ? '-0' : String(value);
  }
  for (let digits = 1; ; ++digits) {
    const text = value.toPrecision(digits);
    if (Math.fround(Number(text)) === value) {
      return String(Number(text));
    }
  }
}
