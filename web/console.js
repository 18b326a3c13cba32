// The glue between a terminal in the page and the programs, built for WASI as
// WebAssembly modules: a console's line mode (echo, erase, end of input,
// interrupt, type-ahead) in front of the program's standard input, and the
// program's output written to the terminal as it comes.
//
// A program reads its input with a blocking read; the page lets it wait for
// the keyboard with JavaScript promise integration: its read is an import that
// may return a promise (WebAssembly.Suspending), and its entry point returns
// one (WebAssembly.promising), so the module is suspended while nothing has
// been typed and resumed with the line.
import { Terminal } from './vendor/xterm/xterm.mjs';
import { FitAddon } from './vendor/xterm/addon-fit.mjs';
import { WASI, WASIProcExit, Fd, wasi } from './vendor/browser_wasi_shim/index.js';

const encoder = new TextEncoder();

// Thrown into a program that waits for input when the interrupt key is typed.
class Interrupted extends Error {}

// The console's line mode: what is typed is echoed and gathered into a line,
// which Enter hands to the program with its line end. Lines typed before the
// program asks for them wait their turn, as at a console.
class LineMode {
  constructor(echo) {
    this.echo = echo;   // writes what the console shows of the typing
    this.line = [];     // the characters of the line being typed
    this.lines = [];    // lines handed over and not yet read: Uint8Arrays; an empty one is an end of input
    this.waiter = null; // { resolve, reject } of a read that waits
    this.onInterrupt = () => {};
  }

  // What a key or a paste typed.
  type(data) {
    for (const character of data.replace(/\x1b\[[0-9;?]*[A-Za-z~]|\x1bO./g, '')) {
      if (character === '\r' || character === '\n') {
        this.echo('\r\n');
        this.handOver(this.line.join('') + '\n');
      } else if (character === '\x7f' || character === '\b') {
        if (this.line.length > 0) {
          this.line.pop();
          this.echo('\b \b');
        }
      } else if (character === '\x04') {
        // At the start of a line the end of input; after some text, that text without a line end.
        this.handOver(this.line.join(''));
      } else if (character === '\x03') {
        this.echo('^C\r\n');
        this.line = [];
        this.lines = [];
        this.onInterrupt();
      } else if (character >= ' ' || character === '\t') {
        this.line.push(character);
        this.echo(character);
      }
    }
  }

  handOver(text) {
    this.line = [];
    this.lines.push(encoder.encode(text));
    if (this.waiter) {
      this.waiter.resolve();
      this.waiter = null;
    }
  }

  get hasInput() {
    return this.lines.length > 0;
  }

  // Resolves once there is a line (or an end of input) to read.
  whenInput() {
    return new Promise((resolve, reject) => {
      this.waiter = { resolve, reject };
    });
  }

  interruptWaiting() {
    if (this.waiter) {
      this.waiter.reject(new Interrupted());
      this.waiter = null;
    }
  }

  // At most `size` bytes of the first line; the line is used up once all of it was read, and
  // an end of input by the one read that returns nothing.
  read(size) {
    const first = this.lines[0];
    if (!first) {
      return new Uint8Array(0);
    }
    if (first.length === 0) {
      if (size > 0) {
        this.lines.shift();
      }
      return first;
    }
    const taken = first.subarray(0, size);
    if (taken.length === first.length) {
      this.lines.shift();
    } else {
      this.lines[0] = first.subarray(taken.length);
    }
    return taken;
  }
}

// A console device, a character device that cannot seek, open for reading or
// for writing.
class Device extends Fd {
  constructor(rights) {
    super();
    this.rights = rights;
  }
  fd_fdstat_get() {
    const fdstat = new wasi.Fdstat(wasi.FILETYPE_CHARACTER_DEVICE, 0);
    fdstat.fs_rights_base = BigInt(this.rights);
    return { ret: wasi.ERRNO_SUCCESS, fdstat };
  }
  fd_seek() {
    return { ret: wasi.ERRNO_SPIPE, offset: 0n };
  }
}

// The program's standard input.
class Keyboard extends Device {
  constructor(lineMode) {
    super(wasi.RIGHTS_FD_READ);
    this.lineMode = lineMode;
  }
  fd_read(size) {
    return { ret: wasi.ERRNO_SUCCESS, data: this.lineMode.read(size) };
  }
}

// The program's standard output and error: the terminal, which moves to the
// next line's start at each line end.
class Screen extends Device {
  constructor(console) {
    super(wasi.RIGHTS_FD_WRITE);
    this.console = console;
  }
  fd_write(data) {
    this.console.show(data);
    return { ret: wasi.ERRNO_SUCCESS, nwritten: data.byteLength };
  }
}

export class Console {
  constructor(element) {
    this.terminal = new Terminal({ convertEol: true, cursorBlink: true, fontSize: 15, scrollback: 5000 });
    this.fit = new FitAddon();
    this.terminal.loadAddon(this.fit);
    this.terminal.open(element);
    this.fit.fit();
    this.lineMode = new LineMode((text) => this.echo(text));
    this.terminal.onData((data) => this.typed(data));
    this.modules = new Map(); // each program is fetched once, when it is first chosen
    this.running = null;      // the name of the program that runs
    this.ended = null;        // the name of the program that ended and may be run again
    this.atLineStart = true;
    this.unparsed = 0;          // bytes written to the terminal and not yet shown
    this.lastBreath = 0;        // when a program last paused for the terminal
    this.onEnd = () => {};
  }

  resize() {
    this.fit.fit();
  }

  show(bytes) {
    if (bytes.length > 0) {
      this.terminal.write(bytes);
      this.unparsed += bytes.length;
      this.atLineStart = bytes[bytes.length - 1] === 10;
    }
  }

  echo(text) {
    this.terminal.write(text);
    this.atLineStart = text.endsWith('\n');
  }

  typed(data) {
    if (this.running) {
      this.lineMode.type(data);
    } else if (this.ended && data.includes('\r')) {
      this.run(this.ended);
    }
  }

  async module(name) {
    if (!this.modules.has(name)) {
      this.modules.set(name, fetch(`bin/${name}.wasm`).then(async (response) => {
        if (!response.ok) {
          throw new Error(`cannot fetch ${name}: ${response.status} ${response.statusText}`);
        }
        return WebAssembly.compile(await response.arrayBuffer());
      }));
    }
    return this.modules.get(name);
  }

  // Runs the program at the terminal until it ends; resolves with how it ended.
  async run(name) {
    this.stop();
    const run = Symbol(name);
    this.current = run;
    this.running = name;
    this.ended = null;
    this.terminal.write('\x1bc'); // a full reset, after whatever the last program wrote
    this.atLineStart = true;
    this.unparsed = 0;
    this.lastBreath = performance.now();
    this.lineMode = new LineMode((text) => this.echo(text));
    this.terminal.focus();
    let interrupted = false;
    this.lineMode.onInterrupt = () => {
      interrupted = true;
      this.lineMode.interruptWaiting();
    };

    const lineMode = this.lineMode;
    const shim = new WASI([name], [], [new Keyboard(lineMode), new Screen(this), new Screen(this)]);
    const imports = { ...shim.wasiImport };
    const read = shim.wasiImport.fd_read;
    // Standard input waits for the keyboard: while nothing is there, the read returns a promise.
    imports.fd_read = new WebAssembly.Suspending((fd, iovs, count, nread) => {
      if (interrupted) {
        throw new Interrupted();
      }
      if (fd !== 0 || lineMode.hasInput) {
        return read(fd, iovs, count, nread);
      }
      return lineMode.whenInput().then(() => read(fd, iovs, count, nread));
    });
    // A program that writes much without reading (fibline's line runs to gigabytes) pauses now and
    // then, until the terminal has shown what it wrote: the page stays responsive, and the
    // interrupt key can end it.
    const write = shim.wasiImport.fd_write;
    imports.fd_write = new WebAssembly.Suspending((fd, iovs, count, nwritten) => {
      if (interrupted) {
        throw new Interrupted();
      }
      const result = write(fd, iovs, count, nwritten);
      if (this.unparsed < 1 << 20 && performance.now() - this.lastBreath < 100) {
        return result;
      }
      return new Promise((resolve) => {
        this.terminal.write('', () => {
          this.unparsed = 0;
          this.lastBreath = performance.now();
          resolve(result);
        });
      });
    });
    let outcome;
    try {
      const instance = await WebAssembly.instantiate(await this.module(name), { wasi_snapshot_preview1: imports });
      shim.initialize(instance);
      await WebAssembly.promising(instance.exports._start)();
      outcome = { status: 0 };
    } catch (error) {
      if (error instanceof WASIProcExit) {
        outcome = { status: error.code };
      } else if (error instanceof Interrupted) {
        outcome = { interrupted: true };
      } else {
        outcome = { failure: String(error) };
      }
    }
    if (this.current !== run) {
      return { replaced: true };
    }
    this.running = null;
    this.ended = name;
    const said = outcome.interrupted ? `${name} was ended by the interrupt key`
      : outcome.failure ? `${name} failed: ${outcome.failure}` : `${name} ended with status ${outcome.status}`;
    this.terminal.write(`${this.atLineStart ? '' : '\r\n'}\x1b[2m[${said}; press Enter to run it again]\x1b[0m`);
    this.onEnd(name, outcome);
    return outcome;
  }

  // Ends the program that runs, if any, without a word: another one is chosen.
  stop() {
    if (this.running) {
      this.current = null;
      this.lineMode.onInterrupt();
      this.running = null;
    }
  }
}
