// A console's line mode, in front of a program's standard input: what is typed
// is echoed and gathered into a line, which Enter hands to the program with its
// line end. Backspace erases a character, Ctrl-U the line and Ctrl-W the last
// word; Ctrl-D ends the input at a line's start and hands over the line
// without its end elsewhere; Ctrl-C interrupts. Lines typed before the program
// asks for them wait their turn, as at a console.

const encoder = new TextEncoder();

// Thrown into a program that waits for input when the interrupt key is typed.
export class Interrupted extends Error {}

export class LineMode {
  constructor(echo) {
    this.echo = echo;   // writes what the console shows of the typing
    this.line = [];     // the characters of the line being typed
    this.lines = [];    // lines handed over and not yet read: Uint8Arrays; an empty one is an end of input
    this.waiter = null; // { resolve, reject } of a read that waits
    this.typed = [];    // what was handed over, as typed: each line with its end, Ctrl-D as \x04, Ctrl-C as \x03
    this.begun = 0;     // how many of the lines handed over the program has begun to read
    this.partway = false; // whether it has read part of the first line
    this.onInterrupt = () => {};
  }

  // What a key or a paste typed.
  type(data) {
    for (const character of data.replace(/\x1b\[[0-9;?]*[A-Za-z~]|\x1bO./g, '')) {
      if (character === '\r' || character === '\n') {
        this.echo('\r\n');
        this.handOver(this.line.join(''), '\n');
      } else if (character === '\x7f' || character === '\b') {
        this.erase(1);
      } else if (character === '\x15') { // Ctrl-U
        this.erase(this.line.length);
      } else if (character === '\x17') { // Ctrl-W: blanks before the word, then the word
        const text = this.line.join('');
        this.erase(text.length - text.replace(/\S*\s*$/, '').length);
      } else if (character === '\x04') {
        // At the start of a line the end of input; after some text, that text without a line end.
        this.handOver(this.line.join(''), '\x04');
      } else if (character === '\x03') {
        this.echo('^C\r\n');
        this.line = [];
        this.typed.length -= Math.min(this.lines.length, this.typed.length); // dropped unread, as never typed
        this.typed.push('\x03');
        this.partway = false;
        this.lines = [];
        this.onInterrupt();
      } else if (character >= ' ' || character === '\t') {
        this.line.push(character);
        this.echo(character);
      }
    }
  }

  // Makes the line being typed `text`, as another field edits it (a phone's keyboard): the echo is
  // taken back as far as the two differ, and the rest written anew.
  setLine(text) {
    const wanted = [...text.replace(/[\x00-\x08\x0a-\x1f\x7f]/g, '')];
    let same = 0;
    while (same < this.line.length && same < wanted.length && this.line[same] === wanted[same]) {
      ++same;
    }
    this.erase(this.line.length - same);
    for (const character of wanted.slice(same)) {
      this.line.push(character);
      this.echo(character);
    }
  }

  // Takes back the last `count` characters of the line, on the screen as well.
  erase(count) {
    const erased = Math.min(count, this.line.length);
    this.line.length -= erased;
    this.echo('\b \b'.repeat(erased));
  }

  // Hands `line` to the program, ended by `ending`: a line end, which goes with it, or Ctrl-D, which
  // does not.
  handOver(line, ending) {
    this.typed.push(line + ending);
    this.line = [];
    this.lines.push(encoder.encode(ending === '\n' ? line + ending : line));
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
    if (!first || size === 0) {
      return new Uint8Array(0);
    }
    if (!this.partway) {
      ++this.begun;
    }
    if (first.length === 0) {
      this.lines.shift();
      return first;
    }
    const taken = first.subarray(0, size);
    this.partway = taken.length < first.length;
    if (this.partway) {
      this.lines[0] = first.subarray(taken.length);
    } else {
      this.lines.shift();
    }
    return taken;
  }
}

// A file as standard input, as `program < file` gives it: nothing echoed, read a piece at a time as
// the program asks (never loaded whole), and its end the end of the input.
export class FileInput {
  constructor(file) {
    this.file = file;
    this.offset = 0;
    this.piece = new Uint8Array(0); // read from the file, not yet by the program
  }

  get hasInput() {
    return this.piece.length > 0 || this.offset >= this.file.size;
  }

  // Reads the next piece of the file, of at least `size` bytes where the file has them.
  async whenInput(size) {
    const end = Math.min(this.file.size, this.offset + Math.max(size, 1 << 20));
    this.piece = new Uint8Array(await this.file.slice(this.offset, end).arrayBuffer());
    this.offset = end;
  }

  read(size) {
    const taken = this.piece.subarray(0, size);
    this.piece = this.piece.subarray(taken.length);
    return taken;
  }
}
