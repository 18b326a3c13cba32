// How a program waits for its input. A program reads with a blocking read, and
// the page lets it wait for the keyboard (or a file's next piece) in one of two
// ways, the same program either way:
//
// - JavaScript promise integration, where the engine has it: an import may
//   return a promise (WebAssembly.Suspending), the entry point returns one
//   (WebAssembly.promising), and the module is suspended until the promise
//   settles.
// - Elsewhere, a copy of each module made by binaryen's Asyncify pass
//   (bin/asyncify/): when an import returns a promise, the copy unwinds its
//   call stack into its memory and returns; once the promise has settled, its
//   entry point is called again and winds the stack back in, and the import
//   returns what the promise gave.
//
// Nothing else of the page knows which one runs.

export const hasWebAssembly = typeof WebAssembly === 'object' && typeof WebAssembly.instantiate === 'function';
export const promiseIntegration = hasWebAssembly && typeof WebAssembly.Suspending === 'function' &&
  typeof WebAssembly.promising === 'function';

// The file of a program's module that this engine runs.
export const modulePath = (name) => (promiseIntegration ? `bin/${name}.wasm` : `bin/asyncify/${name}.wasm`);

// Instantiates `module` with the functions of the import module `namespace`; those named in
// `waiting` may return a promise, which the program then waits for. Resolves with the instance and
// `start`, which runs the program's entry point and settles once it has returned (or rejects with
// what it threw, a promise's rejection included).
export function instantiate(module, namespace, functions, waiting) {
  return (promiseIntegration ? suspending : unwinding)(module, namespace, functions, waiting);
}

async function suspending(module, namespace, functions, waiting) {
  const imports = { ...functions };
  for (const name of waiting) {
    imports[name] = new WebAssembly.Suspending(functions[name]);
  }
  const instance = await WebAssembly.instantiate(module, { [namespace]: imports });
  return { instance, start: WebAssembly.promising(instance.exports._start) };
}

// Asyncify's states, as asyncify_get_state gives them, but for the normal one.
const unwound = 1;
const rewinding = 2;
// The unwound stack is kept in a page of memory of its own, added to the program's: its locals and
// call sites, a few hundred bytes for these programs.
const pageSize = 65536;

async function unwinding(module, namespace, functions, waiting) {
  let exports = null;
  let data = 0;         // where the unwound stack is kept
  let awaited = null;   // the promise the program waits for, its stack unwound
  let settledWith;      // what it gave, returned to the program as its stack winds back in
  const imports = { ...functions };
  for (const name of waiting) {
    imports[name] = (...parameters) => {
      if (exports.asyncify_get_state() === rewinding) {
        exports.asyncify_stop_rewind();
        return settledWith;
      }
      const result = functions[name](...parameters);
      if (!(result instanceof Promise)) {
        return result;
      }
      awaited = result;
      // The unwound stack starts just after the two words that say where it grows to and where it ends.
      const bounds = new DataView(exports.memory.buffer, data, 8);
      bounds.setUint32(0, data + 8, true);
      bounds.setUint32(4, data + pageSize, true);
      exports.asyncify_start_unwind(data);
      return 0; // not seen: the program unwinds
    };
  }
  const instance = await WebAssembly.instantiate(module, { [namespace]: imports });
  exports = instance.exports;
  data = exports.memory.grow(1) * pageSize;
  const start = async () => {
    exports._start();
    while (exports.asyncify_get_state() === unwound) {
      exports.asyncify_stop_unwind();
      settledWith = await awaited;
      awaited = null;
      exports.asyncify_start_rewind(data);
      exports._start();
    }
  };
  return { instance, start };
}
