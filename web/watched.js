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

const named = { 0: '\\0', 7: '\\a', 8: '\\b', 9: '\\t', 10: '\\n', 11: '\\v', 12: '\\f', 13: '\\r' };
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
  // A character as the program compares it, a signed byte, and as itself where one byte is one.
  const code = view.getInt8(address);
  const shown = code >= 32 && code < 127 ? String.fromCharCode(code) : named[code];
  return shown === undefined ? String(code) : `'${shown}' ${code}`;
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
