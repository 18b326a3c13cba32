// The page's compiler and what it does with a changed Main.cpp, for the worker that runs it
// (compile-worker.js) and for the test that compiles the programs as the page does (test/
// page-compiler.mjs): Clang and LLD built for WebAssembly (vendor/clang/, the npm package
// @yowasp/clang), fetched the first time and kept in a cache for use offline; the copy that records the
// trace (copying.mjs, from clang's syntax tree of the file), compiled with the options of the page's
// own copies (compiler.mjs); and, for an engine without promise integration, binaryen's Asyncify pass
// on the module (suspend.js).
import { Unfit, copyOf, mainIn } from './copying.mjs';
import { compiledModule, headersMade, syntaxTreeOfMain, watchedOptions } from './compiler.mjs';

// The site's top, whose compiler.json lists the files; a function told how the fetch goes; and how
// the compiler's module is imported from its address (Node imports no module over the network).
let top = new URL('./', import.meta.url);
let folder = new URL('vendor/clang/', top);
let told = () => {};
let importing = (address) => import(address);
export function servedFrom(address, tell, importer = importing) {
  top = new URL(address);
  folder = new URL('vendor/clang/', top);
  told = tell;
  importing = importer;
}
const networkFetch = globalThis.fetch.bind(globalThis);

// What the build wrote of the compiler's files: each one's name, its compressed size, and the name of
// the cache that keeps them.
let list = null;
const listed = () => {
  list ??= networkFetch(new URL('compiler.json', top)).then((response) => {
    if (!response.ok) {
      throw new Error(`the list of the compiler's files could not be fetched (${response.status})`);
    }
    return response.json();
  });
  return list;
};

let cache = null;
const opened = async () => {
  if (typeof caches !== 'object') {
    return null; // a page not served securely has no cache: each visit fetches the compiler again
  }
  cache ??= caches.open((await listed()).cache).catch(() => null);
  return cache;
};

// `stream` unpacked where it is gzip's, else as it is: a host may have unpacked it on the way already.
async function unpacked(stream) {
  const reader = stream.getReader();
  const first = await reader.read();
  const rest = new ReadableStream({
    start(controller) {
      if (!first.done) {
        controller.enqueue(first.value);
      }
    },
    async pull(controller) {
      const { done, value } = await reader.read();
      if (done) {
        controller.close();
      } else {
        controller.enqueue(value);
      }
    },
    cancel: (reason) => reader.cancel(reason),
  });
  const gzip = !first.done && first.value[0] === 0x1f && first.value[1] === 0x8b;
  return gzip ? rest.pipeThrough(new DecompressionStream('gzip')) : rest;
}

// The compiler's files travel gzipped whatever the host (name.gz beside each name the package asks
// for), are kept so in the cache, and are unpacked here; `counted` is given the bytes as they come.
async function fetchKept(url, counted) {
  const packed = `${url.href}.gz`;
  const kept = await opened();
  let response = await kept?.match(packed);
  const cached = response !== undefined;
  if (!response) {
    response = await networkFetch(packed);
    if (!response.ok) {
      throw new Error(`${url.pathname.split('/').pop()} could not be fetched (${response.status})`);
    }
    if (kept) {
      const [toKeep, toUse] = response.body.tee();
      kept.put(packed, new Response(toKeep, { headers: response.headers })).catch(() => {});
      response = new Response(toUse, { headers: response.headers });
    }
  }
  const body = response.body.pipeThrough(new TransformStream({
    transform(chunk, controller) {
      counted(chunk.length, cached);
      controller.enqueue(chunk);
    },
  }));
  const type = url.pathname.endsWith('.wasm') ? 'application/wasm' : 'application/octet-stream';
  return new Response(await unpacked(body), { headers: { 'content-type': type } });
}

// The compiler, loaded once: its files fetched (or taken from the cache) and compiled.
let compiler = null;
export function load() {
  compiler ??= (async () => {
    const { files, total } = await listed();
    let done = 0;
    let fromCache = true;
    const counted = (bytes, cached) => {
      done += bytes;
      fromCache &&= cached;
      told({ kind: 'fetching', done, total, cached: fromCache });
    };
    told({ kind: 'fetching', done, total, cached: true });
    // The package fetches its files with the fetch it finds when it loads.
    globalThis.fetch = (input, init) => {
      const url = new URL(input instanceof Request ? input.url : input, folder);
      return url.href.startsWith(folder.href) && files.some(({ name }) => url.href === new URL(name, folder).href)
        ? fetchKept(url, counted) : networkFetch(input, init);
    };
    const bundle = new URL('bundle.js', folder);
    const kept = await opened();
    if (kept && !(await kept.match(bundle))) {
      await kept.add(bundle).catch(() => {}); // so that the import finds it offline (sw.js looks there)
    }
    const { runClang } = await importing(bundle.href);
    await runClang(null, {}, { fetchProgress: () => {} }); // fetches, compiles and unpacks its files
    return runClang;
  })();
  compiler.catch(() => {
    compiler = null; // tried again the next time
  });
  return compiler;
}

// binaryen, for the Asyncify pass, loaded the first time an engine without promise integration asks:
// gzipped and kept as the compiler's files are, and imported from what it unpacks to.
let binaryen = null;
const loadBinaryen = () => {
  binaryen ??= (async () => {
    const { asyncify: { name, size } } = await listed();
    let done = 0;
    const response = await fetchKept(new URL(name, top), (bytes, cached) => {
      done += bytes;
      told({ kind: 'fetching', part: 'asyncify', done, total: size, cached });
    });
    const address = URL.createObjectURL(new Blob([await response.arrayBuffer()], { type: 'text/javascript' }));
    try {
      return (await import(address)).default;
    } finally {
      URL.revokeObjectURL(address);
    }
  })();
  binaryen.catch(() => {
    binaryen = null;
  });
  return binaryen;
};

// The module made by binaryen's Asyncify pass from `module`, as the build makes the page's copies but
// with no optimisation of its own, nor the -O3 after it: the wait for a run is what counts here (for
// posavg under Node, 0.5 s against 2.7 s with the pass's own optimisations and 5 to 7 s with -O3 as
// well), and the module, twice the size, still compiles and runs in a moment.
async function asyncified(module) {
  const tools = await loadBinaryen();
  const made = tools.readBinary(module);
  try {
    // What clang's generic target may use, which a stripped module no longer lists.
    const { Features } = tools;
    made.setFeatures(Features.MutableGlobals | Features.NontrappingFPToInt | Features.BulkMemory |
      Features.BulkMemoryOpt | Features.SignExt | Features.ReferenceTypes | Features.Multivalue |
      Features.CallIndirectOverlong);
    tools.setOptimizeLevel(0);
    tools.setShrinkLevel(0);
    tools.setPassArgument('asyncify-imports',
      'wasi_snapshot_preview1.fd_read,wasi_snapshot_preview1.fd_write,wasi_snapshot_preview1.sched_yield');
    made.runPasses(['asyncify']);
    return made.emitBinary();
  } finally {
    made.dispose();
  }
}

// Program `name`'s `text` made into a module the page runs: the copy that records the trace where
// the copy can be made (else the text itself, and why not), compiled, and made by the Asyncify pass
// where `asyncify`. Throws CompileError where clang refuses the text.
export async function versionOf(runClang, text, name, asyncify, made = null) {
  const headers = made ?? undefined;
  let copy = text;
  let description = null;
  let unfit = null;
  try {
    const made = copyOf(text, mainIn(await syntaxTreeOfMain(runClang, text, headers)), `${name}/Main.cpp`);
    copy = made.copy;
    description = made.description;
  } catch (error) {
    if (!(error instanceof Unfit)) {
      throw error;
    }
    unfit = { line: error.line, message: error.message };
  }
  let { module, messages } = await compiledModule(runClang, copy, description ? watchedOptions : [], headers);
  if (asyncify) {
    module = await asyncified(module);
  }
  return { module, description, unfit, messages, copy };
}

// The standard headers made into a precompiled header once (5 s), kept in the cache beside the
// compiler for the next visit; null until it is made.
let headers = null;
let making = null;
export const madeHeaders = () => headers;
export function makeHeaders(runClang) {
  making ??= (async () => {
    const kept = await opened();
    const address = new URL('std.pch', folder).href; // a name in the cache, no file of the site
    const found = await kept?.match(address);
    if (found) {
      const { files, args } = JSON.parse(decodeURIComponent(found.headers.get('x-consoleset-headers')));
      headers = { args, files: { ...files, 'std.pch': new Uint8Array(await found.arrayBuffer()) } };
      return headers;
    }
    const made = await headersMade(runClang);
    const { 'std.pch': pch, ...files } = made.files;
    await kept?.put(address, new Response(pch, {
      headers: { 'x-consoleset-headers': encodeURIComponent(JSON.stringify({ args: made.args, files })) },
    })).catch(() => {});
    headers = made;
    return headers;
  })().catch(() => null);
  return making;
}
