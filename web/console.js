// The terminal and the bridge to the programs, built for WASI as WebAssembly
// modules: a console's line mode (linemode.js), or a file, in front of the
// program's standard input, and the program's output written to the terminal
// as it comes, its standard output also kept to be saved.
//
// A program reads its input with a blocking read; its read is an import that
// returns a promise while nothing has been typed, which the program waits for
// (suspend.js says how), and it resumes with the line.
import { Terminal } from './vendor/xterm/xterm.mjs';
import { FitAddon } from './vendor/xterm/addon-fit.mjs';
import { WASI, WASIProcExit, Fd, wasi } from './vendor/browser_wasi_shim/index.js';
import { FileInput, Interrupted, LineMode } from './linemode.js';
import { instantiate } from './suspend.js';
import { traceOf } from './watched.js';

// Standard output kept for saving, at most: fibline can write gigabytes.
export const keptOutput = 128 << 20;
// What the terminal was given, kept so that it can show itself as it was when it had shown less: at
// most this much, of which a look back writes at most the last `lookBack` before the place.
const keptShown = 64 << 20;
const lookBack = 1 << 20;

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

// The program's standard input: the line mode, or a file.
class Input extends Device {
  constructor(source) {
    super(wasi.RIGHTS_FD_READ);
    this.source = source;
  }
  fd_read(size) {
    return { ret: wasi.ERRNO_SUCCESS, data: this.source.read(size) };
  }
}

// The program's standard output and error: the terminal, which moves to the
// next line's start at each line end.
class Screen extends Device {
  constructor(show) {
    super(wasi.RIGHTS_FD_WRITE);
    this.show = show;
  }
  fd_write(data) {
    this.show(data);
    return { ret: wasi.ERRNO_SUCCESS, nwritten: data.byteLength };
  }
}

// Thrown into a program run out of sight once it has recorded the rows asked for.
class Reached extends Error {}

// Runs `module`, a page copy described by `description`, out of sight, on what was typed in a run
// (`pieces`, each typed whenever the program would wait, as a replay types them) or on `file`, until
// it has recorded `until` rows; its table is told how much its own terminal would have shown and how
// many lines it has begun to read, as the page's is. Resolves with the rows its ring then holds, the
// last of them row `until` - 1 (as watched.js gives them), and what its terminal would have been given
// (chunks, as Console.view takes them); or null where it ended or would wait before then.
export async function rowsUpTo(module, description, { pieces = [], file = null }, until) {
  const shown = { chunks: [], from: 0, size: 0 };
  let table = 0;
  let memory = null;
  // Once the rows are recorded (the table's `until` cleared), what the stop hands over is not given:
  // the page's run did not stop there, and its terminal had not shown it.
  const give = (data) => {
    if (new DataView(memory.buffer).getUint32(table + description.trace.until, true) !== 0) {
      shown.chunks.push(data);
      shown.size += data.length;
    }
  };
  const lineMode = new LineMode(give);
  const source = file ? new FileInput(file) : lineMode;
  const shim = new WASI(['replay'], [], [new Input(source), new Screen(give), new Screen(() => {})]);
  const imports = { ...shim.wasiImport };
  const { trace } = description;
  const tell = (result) => {
    const view = new DataView(memory.buffer);
    view.setUint32(table + trace.shown, shown.size, true);
    view.setUint32(table + trace.taken, lineMode.begun, true);
    return result;
  };
  const read = shim.wasiImport.fd_read;
  let short = false;
  imports.fd_read = (fd, iovs, count, nread) => {
    if (fd === 0 && !file && !source.hasInput) {
      const next = pieces.shift();
      if (next === undefined || next === '\x03') {
        short = true;
        throw new Reached(); // it would wait, or be interrupted, before the row
      }
      lineMode.type(next);
    }
    if (fd !== 0 || source.hasInput) {
      return tell(read(fd, iovs, count, nread));
    }
    const wanted = new DataView(shim.inst.exports.memory.buffer).getUint32(iovs + 4, true);
    return source.whenInput(wanted).then(() => tell(read(fd, iovs, count, nread)));
  };
  const write = shim.wasiImport.fd_write;
  imports.fd_write = (...parameters) => tell(write(...parameters));
  imports.sched_yield = () => {
    if (trace.beat !== undefined && new DataView(memory.buffer).getUint32(table + trace.beat, true) === 0) {
      return 0; // the copy's beat, which this run out of sight need not answer
    }
    throw new Reached(); // else asked only once the rows are recorded
  };
  const { instance, start } = await instantiate(module, 'wasi_snapshot_preview1', imports, ['fd_read']);
  shim.initialize(instance);
  ({ memory, consoleset_watched: { value: table } } = instance.exports);
  new DataView(memory.buffer).setUint32(table + trace.until, until, true);
  try {
    await start();
    return null;
  } catch (error) {
    if (!(error instanceof Reached) || short) {
      return null;
    }
  }
  const { rows, total } = traceOf(description, memory, table, 0);
  return total === until ? { rows, shown } : null;
}

// What a screen reader follows of the dialogue: its lines as text, in a log that announces each new
// line and keeps the last hundred, the line being written or typed last. The terminal's own screen
// is drawn for the eye. A flood of output (fibline's line) is followed by its last part only, and a
// line by its last thousand characters.
class Transcript {
  constructor(element) {
    this.element = element;
    this.decoder = new TextDecoder();
    this.current = null;
  }

  clear() {
    this.element.replaceChildren();
    this.decoder = new TextDecoder();
    this.current = null;
  }

  add(data) {
    let text = typeof data === 'string' ? data : this.decoder.decode(data.subarray(-4096), { stream: true });
    text = text.replace(/\x1b\[[0-9;?]*[A-Za-z]/g, '');
    let line = this.current?.textContent ?? '';
    for (const character of text) {
      if (character === '\n') {
        this.line(line).dataset.done = '';
        this.current = null;
        line = '';
      } else if (character === '\b') {
        line = line.slice(0, -1);
      } else if (character !== '\r') {
        line += character;
      }
    }
    if (line !== '' || this.current) {
      this.line(line.slice(-1000));
    }
    while (this.element.childElementCount > 100) {
      this.element.firstElementChild.remove();
    }
  }

  // Puts `text` in the line being written, made anew after a finished one.
  line(text) {
    if (!this.current) {
      this.current = document.createElement('div');
      this.element.append(this.current);
    }
    if (this.current.textContent !== text) {
      this.current.textContent = text;
    }
    return this.current;
  }
}

// The colours of the page's light or dark scheme, as the style sheet gives them to `element`.
function theme(element) {
  const { backgroundColor: background, color: foreground } = getComputedStyle(element);
  return { background, foreground, cursor: foreground, cursorAccent: background, selectionBackground: '#7f7f7f80' };
}

export class Console {
  // `compile` gives a program's compiled module, by name; `place` is the room kept for the terminal,
  // whose colours it takes.
  constructor(compile, place) {
    this.compile = compile;
    this.element = document.createElement('div');
    this.element.className = 'xterm-host';
    const reducedMotion = matchMedia('(prefers-reduced-motion: reduce)');
    this.terminal = new Terminal({
      convertEol: true, cursorBlink: !reducedMotion.matches, fontSize: 15, scrollback: 5000,
      theme: theme(place),
    });
    reducedMotion.addEventListener('change', () => {
      this.terminal.options.cursorBlink = !reducedMotion.matches;
    });
    matchMedia('(prefers-color-scheme: dark)').addEventListener('change', () => {
      this.terminal.options.theme = theme(this.element.parentElement ?? place);
    });
    this.screen = document.createElement('div');
    this.screen.className = 'screen';
    const log = document.createElement('div');
    log.className = 'transcript';
    log.setAttribute('role', 'log');
    log.setAttribute('aria-label', 'Dialogue');
    this.transcript = new Transcript(log);
    this.element.append(this.screen, log);
    this.fit = new FitAddon();
    this.terminal.loadAddon(this.fit);
    this.terminal.onData((data) => this.typed(data));
    this.terminal.attachCustomKeyEventHandler((event) => this.key(event));
    this.lineMode = new LineMode((text) => this.echo(text));
    this.hasRun = false;       // whether a program has run at the terminal
    this.running = null;       // the name of the program that runs
    this.ended = null;         // the name of the program that ended and may be run again
    this.atLineStart = true;
    this.unparsed = 0;         // bytes written to the terminal and not yet shown
    this.lastBreath = 0;       // when a program last paused for the terminal
    this.output = { chunks: [], size: 0, written: 0 }; // the last run's standard output, as kept
    this.shown = { chunks: [], from: 0, size: 0 }; // what the terminal was given this run: chunks from `from` on
    this.past = null;          // where the terminal shows itself as it was, or null as it is
    this.pastGiven = null;     // what it shows that place of, where not what it was given itself
    this.replay = null;        // what is typed whenever the program would wait for the keyboard
    this.waiting = false;      // whether the program waits for the keyboard
    this.file = null;          // the file the program reads, or null
    // Asked before each run, given the program's name: nothing, or a promise that settles once the
    // version to run is ready, with whether it may run (a changed program is compiled first).
    this.prepare = () => null;
    this.preparing = null;
    this.onStart = () => {};
    // The program goes on from a read, a write or a stop; given its exports, before it does.
    this.onResume = () => {};
    this.onPresent = () => {}; // the terminal shows itself as it is again, since a key was typed
    this.onBegin = () => {};   // the program is about to begin; given its exports
    this.onWait = () => {};    // the program is about to wait for input; given its exports
    // The program stopped before a line, as the page asked (sched_yield); given its exports, gives a
    // promise that settles when it is to go on, or nothing to go on at once.
    this.onStop = () => null;
    this.onEnd = () => {};
  }

  // Puts the terminal in `place`, the room kept for it in a program's section; `step` lets the page
  // answer between opening the terminal and fitting it to its room.
  async attach(place, step) {
    if (this.element.parentElement !== place) {
      place.replaceChildren(this.element);
      if (!this.terminal.element) {
        this.terminal.open(this.screen);
        await step();
      }
    }
    this.resize();
  }

  resize() {
    if (this.element.isConnected && this.element.clientWidth > 0) {
      this.fit.fit();
    }
  }

  focus() {
    this.terminal.focus();
  }

  // The row of the screen that the cursor is on: the line the program writes or waits in.
  cursorRow() {
    const rows = this.screen.querySelector('.xterm-rows');
    return rows?.children[this.terminal.buffer.active.cursorY] ?? null;
  }

  // Gives the terminal `data`, bytes or text, and keeps it; while it shows the past, only keeps it.
  give(data) {
    const { shown } = this;
    shown.chunks.push(data);
    shown.size += data.length;
    while (shown.size - shown.from > keptShown && shown.chunks.length > 1) {
      shown.from += shown.chunks.shift().length;
    }
    if (this.past === null) {
      this.terminal.write(data);
    }
  }

  // How much the terminal has been given this run, in bytes of output and characters of echo.
  get shownSize() {
    return this.shown.size;
  }

  // Shows the terminal as it was when it had been given `size` (shownSize then), or as it is when
  // `size` is null: drawn anew from what it was given, the last part before that place, or from what
  // a run out of sight would have given it (`given`, as rowsUpTo gives it). What it was given before
  // the part kept is not shown.
  view(size, given = null) {
    if (size === this.past && given === this.pastGiven) {
      return;
    }
    this.past = size;
    this.pastGiven = given;
    const shown = size === null ? this.shown : given ?? this.shown;
    const end = size ?? shown.size;
    const pieces = [];
    let at = shown.size;
    for (let index = shown.chunks.length - 1; index >= 0 && at > end - lookBack; --index) {
      const chunk = shown.chunks[index];
      at -= chunk.length;
      if (at < end) {
        pieces.unshift(chunk.slice(Math.max(0, end - lookBack - at), end - at));
      }
    }
    // Cleared in the order of the writes, which the terminal parses later: its reset() would clear at once.
    this.terminal.write('\x1bc');
    for (const piece of pieces) {
      this.terminal.write(piece);
    }
  }

  show(bytes) {
    if (bytes.length > 0) {
      this.give(bytes);
      this.transcript.add(bytes);
      this.unparsed += bytes.length;
      this.atLineStart = bytes[bytes.length - 1] === 10;
    }
  }

  keep(bytes) {
    const { output } = this;
    output.written += bytes.length;
    const room = keptOutput - output.size;
    if (room > 0) {
      const kept = bytes.subarray(0, room);
      output.chunks.push(kept);
      output.size += kept.length;
    }
  }

  echo(text) {
    this.give(text);
    this.transcript.add(text);
    this.atLineStart = text.endsWith('\n');
  }

  // Keys the page takes before the terminal does; false for those the terminal is not to see. Tab
  // moves on to the page's next control, as on any page, rather than keep the keyboard in the
  // terminal (a blank separates entries as well). With text selected, the copy keys copy it, as in
  // other terminals that sit in a window, and leave the program running; with nothing selected,
  // Ctrl-C is the interrupt key, and Ctrl-Shift-C, the copy key of many terminals, does nothing. The
  // paste keys paste, as typing does: left to the browser, whose paste the terminal takes as typed.
  key(event) {
    const letter = event.key.toLowerCase();
    const control = event.ctrlKey && !event.altKey && !event.metaKey;
    const command = event.metaKey && !event.ctrlKey && !event.altKey;
    if (event.key === 'Tab') {
      return false;
    }
    if ((control && letter === 'v') || (event.shiftKey && !event.ctrlKey && event.key === 'Insert')) {
      return false;
    }
    const copy = (control && (letter === 'c' || event.key === 'Insert')) || (command && letter === 'c');
    if (!copy || (control && letter === 'c' && !event.shiftKey && !this.terminal.hasSelection())) {
      return true;
    }
    if (event.type === 'keydown' && this.terminal.hasSelection()) {
      const text = this.terminal.getSelection();
      // The terminal answers the copy that the command makes with the selection; where the command is
      // refused, the clipboard's own interface is asked.
      if (!document.execCommand('copy')) {
        navigator.clipboard?.writeText(text).catch(() => {});
      }
      this.terminal.clearSelection();
      event.preventDefault();
    }
    return false;
  }

  // The terminal's text, as it shows it: its lines, scrollback included, a line that it wrapped joined
  // again, without trailing blanks or empty lines at the end.
  screenLines() {
    const buffer = this.terminal.buffer.active;
    const lines = [];
    for (let y = 0; y < buffer.length; ++y) {
      const row = buffer.getLine(y);
      if (row.isWrapped && lines.length > 0) {
        lines[lines.length - 1] += row.translateToString();
      } else {
        lines.push(row.translateToString());
      }
    }
    const text = lines.map((line) => line.trimEnd());
    while (text.length > 0 && text[text.length - 1] === '') {
      text.pop();
    }
    return text;
  }

  // What was typed in the last run, as the line mode took it, with the line being typed; and whether
  // the run read a file instead.
  record() {
    return { typed: this.lineMode.typed.join('') + this.lineMode.line.join(''), fromFile: this.fromFile };
  }

  // What the keyboard typed at the terminal (or the on-screen keys).
  typed(data) {
    if (this.past !== null) {
      this.view(null); // a key typed while the terminal shows the past brings it back, and counts
      this.onPresent();
    }
    if (this.running) {
      if (this.fromFile) {
        if (data.includes('\x03')) {
          this.lineMode.type('\x03'); // only the interrupt key reaches a program that reads a file
        }
      } else {
        this.lineMode.type(data);
      }
    } else if (this.ended && data.includes('\r')) {
      this.run(this.ended);
    }
  }

  // Types `replay`'s pieces whenever the program would wait for the keyboard, the first at once where
  // it waits now.
  putBack(replay) {
    this.replay = replay;
    if (this.waiting && !this.lineMode.hasInput) {
      const next = replay.next();
      if (next) {
        this.lineMode.type(next);
      }
    }
  }

  // Runs the program at the terminal until it ends, its standard input the keyboard or, when `file`
  // is given, that file; resolves with how it ended. A `replay` types its next piece whenever the
  // program would wait for the keyboard, until it has none.
  async run(name, file = null, replay = null) {
    const preparing = this.prepare(name);
    if (preparing) {
      this.stop();
      const asked = Symbol(name);
      this.preparing = asked;
      const ready = await preparing;
      if (this.preparing !== asked) {
        return { replaced: true };
      }
      if (!ready) {
        this.preparing = null;
        return { refused: true };
      }
    }
    this.preparing = null;
    this.stop();
    const run = Symbol(name);
    this.current = run;
    this.running = name;
    this.fromFile = file !== null;
    this.file = file;
    this.replay = replay;
    this.waiting = false;
    this.ended = null;
    this.past = null;
    this.pastGiven = null;
    this.shown = { chunks: [], from: 0, size: 0 };
    if (this.hasRun) {
      this.terminal.write('\x1bc'); // after what the last program wrote, in the order of the writes
    }
    this.hasRun = true;
    this.transcript.clear();
    this.atLineStart = true;
    this.unparsed = 0;
    this.lastBreath = performance.now();
    this.output = { chunks: [], size: 0, written: 0 };
    this.lineMode = new LineMode((text) => this.echo(text));
    const lineMode = this.lineMode;
    let interrupted = false;
    lineMode.onInterrupt = () => {
      interrupted = true;
      lineMode.interruptWaiting();
    };
    const source = file ? new FileInput(file) : lineMode;
    this.onStart(name, file);

    const shim = new WASI([name], [], [
      new Input(source),
      new Screen((bytes) => {
        this.keep(bytes);
        this.show(bytes);
      }),
      new Screen((bytes) => this.show(bytes)),
    ]);
    const imports = { ...shim.wasiImport };
    const read = shim.wasiImport.fd_read;
    // Standard input waits for the keyboard, or the file's next piece: meanwhile the read returns a
    // promise.
    // Each time the program goes on, the page is told first.
    const resume = (result) => {
      this.onResume(shim.inst.exports);
      return result;
    };
    imports.fd_read = (fd, iovs, count, nread) => {
      if (fd === 0 && !file && !source.hasInput) {
        const next = this.current === run ? this.replay?.next() : null;
        if (next) {
          this.onWait(shim.inst.exports); // where the program would have waited for it
          lineMode.type(next);
        }
      }
      if (interrupted) {
        throw new Interrupted();
      }
      if (fd !== 0 || source.hasInput) {
        return resume(read(fd, iovs, count, nread));
      }
      const wanted = new DataView(shim.inst.exports.memory.buffer).getUint32(iovs + 4, true);
      this.onWait(shim.inst.exports);
      this.waiting = !file;
      return Promise.race([source.whenInput(wanted), interruption()]).then(() => {
        this.waiting = false;
        return resume(read(fd, iovs, count, nread));
      });
    };
    // Until the interrupt key (or another run) ends the program, which meanwhile waits.
    const interruption = () => new Promise((resolve, reject) => {
      lineMode.onInterrupt = () => {
        interrupted = true;
        reject(new Interrupted());
      };
    });
    // A stop before a line, which the page asked for: the program waits until the page lets it go on.
    imports.sched_yield = () => {
      if (interrupted) {
        throw new Interrupted();
      }
      const going = this.onStop(shim.inst.exports);
      return going ? Promise.race([going, interruption()]).then(() => resume(0)) : resume(0);
    };
    // A program that writes much without reading (fibline's line runs to gigabytes) pauses now and
    // then, until the terminal has shown what it wrote: the page stays responsive, and the
    // interrupt key can end it.
    const write = shim.wasiImport.fd_write;
    imports.fd_write = (fd, iovs, count, nwritten) => {
      if (interrupted) {
        throw new Interrupted();
      }
      const result = write(fd, iovs, count, nwritten);
      if (this.unparsed < 1 << 20 && performance.now() - this.lastBreath < 100) {
        return resume(result);
      }
      return new Promise((resolve) => {
        this.terminal.write('', () => {
          this.unparsed = 0;
          this.lastBreath = performance.now();
          resolve(resume(result));
        });
      });
    };
    let outcome;
    try {
      const { instance, start } = await instantiate(await this.compile(name), 'wasi_snapshot_preview1', imports,
        ['fd_read', 'fd_write', 'sched_yield']);
      shim.initialize(instance);
      await new Promise((resolve) => setTimeout(resolve)); // the program starts in a task of its own
      if (this.current !== run) {
        return { replaced: true };
      }
      this.onBegin(instance.exports);
      await start();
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
    this.echo(`${this.atLineStart ? '' : '\r\n'}[${said}; press Enter to run it again]`);
    this.onEnd(name, outcome, shim.inst?.exports ?? null);
    return outcome;
  }

  // Ends the program that runs, if any, without a word: another one is chosen.
  stop() {
    this.preparing = null;
    if (this.running) {
      this.current = null;
      this.lineMode.onInterrupt();
      this.running = null;
    }
  }
}
