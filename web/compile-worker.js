// The page's compiler, in a worker of its own so that the page answers while it works
// (compiler-loader.js says what it does). The page sends { id, text, name, asyncify }; the worker
// answers with
//   { kind: 'fetching', done, total, cached }    while the compiler comes (bytes as they travel),
//   { kind: 'compiling', id }                     once it is there,
//   { kind: 'compiled', id, module, description, unfit, messages } with the module's bytes,
//   { kind: 'refused', id, messages, diagnostics } where clang refuses the file,
//   { kind: 'failed', id, error }                 where the compiler itself fails.
import { load, madeHeaders, makeHeaders, servedFrom, versionOf } from './compiler-loader.js';
import { CompileError, diagnosticsOf } from './compiler.mjs';

servedFrom(new URL('./', import.meta.url), (progress) => postMessage(progress));

self.addEventListener('message', async ({ data: { id, text, name, asyncify } }) => {
  try {
    const runClang = await load();
    postMessage({ kind: 'compiling', id });
    const { module, description, unfit, messages } = await versionOf(runClang, text, name, asyncify,
      madeHeaders());
    const bytes = module.buffer.byteLength === module.length ? module.buffer : module.slice().buffer;
    postMessage({ kind: 'compiled', id, module: bytes, description, unfit, messages }, [bytes]);
  } catch (error) {
    if (error instanceof CompileError) {
      const messages = error.messages.replaceAll(`${name}/Main.cpp`, 'Main.cpp');
      postMessage({ kind: 'refused', id, messages, diagnostics: diagnosticsOf(messages) });
    } else {
      postMessage({ kind: 'failed', id, error: String(error?.message ?? error) });
    }
  }
  // The standard headers precompiled, once the first version is answered, for the compiles after it.
  load().then(makeHeaders, () => {});
});
