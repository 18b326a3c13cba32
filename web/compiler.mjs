// How the page compiles a program's Main.cpp into a module it can run: with the npm package
// @yowasp/clang (Clang and LLD built for WebAssembly, targeting WASI) and the options below, the same
// in a browser and under Node. The options are those of the programs' own build, less what only
// the build's tools add: the same language, no exceptions (WASI's C++ library has none), the same
// stack, placed first, and the module stripped; an optimised compile, as the page needs no debugging.
export const compileOptions = ['-std=c++20', '-O2', '-fno-exceptions'];
export const linkOptions = ['-Wl,--stack-first', '-Wl,-z,stack-size=65536', '-Wl,--strip-all'];
// A copy that records the trace (copying.mjs) gives the page its table, as the build's copies do.
export const watchedOptions = ['-Wl,--export=consoleset_watched'];

// Thrown where the compiler refuses a file: its messages, as clang writes them.
export class CompileError extends Error {
  constructor(messages) {
    super(messages);
    this.messages = messages;
  }
}

// The standard headers the programs include, and those the page's copy adds: made once into a
// precompiled header (`headersMade`), which each compile then includes first (`headers`, { args,
// files }), the parse of those headers, most of a compile's time, done once.
export const standardHeaders = ['algorithm', 'array', 'bit', 'cerrno', 'cmath', 'cstddef', 'cstdint', 'cstdio',
  'cstdlib', 'iostream', 'sched.h', 'string', 'string_view', 'system_error', 'unistd.h'];
const headerText = standardHeaders.map((name) => `#include <${name}>\n`).join('');
export async function headersMade(runClang) {
  const { files } = await clang(runClang, [...compileOptions, '-x', 'c++-header', '-o', 'std.pch'], headerText,
    () => {}, 'std.hpp');
  return { args: ['-include-pch', 'std.pch'], files: { 'std.hpp': headerText, 'std.pch': files['std.pch'] } };
}
const noHeaders = { args: [], files: {} };

// Runs clang++ with `args` on `text` as Main.cpp (or `name`), its standard output to `stdout`, with
// `headers` made ahead; gives the files it leaves and its messages, or throws CompileError with them
// where it fails.
async function clang(runClang, args, text, stdout = () => {}, name = 'Main.cpp', headers = noHeaders) {
  const decoder = new TextDecoder();
  let messages = '';
  const stderr = (bytes) => {
    messages += bytes ? decoder.decode(bytes, { stream: true }) : '';
  };
  try {
    const files = await runClang(['clang++', ...headers.args, ...args, name], { ...headers.files, [name]: text },
      { stdout, stderr });
    return { files, messages };
  } catch (error) {
    if (typeof error?.code === 'number') {
      throw new CompileError(messages || `the compiler ended with status ${error.code}`);
    }
    throw error;
  }
}

// What clang prints of main's declaration in `text`, a Main.cpp, as JSON (copying.mjs's mainIn reads
// it); throws CompileError with the compiler's messages where it cannot read the file.
export async function syntaxTreeOfMain(runClang, text, headers = noHeaders) {
  const decoder = new TextDecoder();
  let dump = '';
  await clang(runClang, [...compileOptions, '-fsyntax-only', '-Xclang', '-ast-dump=json', '-Xclang',
    '-ast-dump-filter=main'],
    text, (bytes) => {
      dump += bytes ? decoder.decode(bytes, { stream: true }) : '';
    }, 'Main.cpp', headers);
  return dump;
}

// The module that `text`, a Main.cpp, compiles to with `runClang` (the compiler's own function), `more`
// options and `headers` made ahead, and the compiler's messages (its warnings); throws CompileError
// with them where it fails.
export async function compiledModule(runClang, text, more = [], headers = noHeaders) {
  const { files, messages } = await clang(runClang, [...compileOptions, ...linkOptions, ...more, '-o', 'main.wasm'],
    text, () => {}, 'Main.cpp', headers);
  return { module: files['main.wasm'], messages };
}

// clang's messages as the editor shows them: each error or warning at its line and column.
export function diagnosticsOf(messages, file = 'Main.cpp') {
  const found = [];
  const named = file.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  const at = new RegExp(`^${named}:(\\d+):(\\d+): (error|warning|fatal error): (.*)$`);
  for (const line of messages.split('\n')) {
    const match = line.match(at);
    if (match) {
      found.push({ line: Number(match[1]), column: Number(match[2]),
        severity: match[3] === 'warning' ? 'warning' : 'error', message: match[4] });
    }
  }
  return found;
}
