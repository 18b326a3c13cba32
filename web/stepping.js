// Stepping through a program beside its source: Step runs it to the next line of the dialogue and
// stops there, Continue lets it run until a breakpoint or its end, stopping before each line whose
// button at its number is pressed (the source's, source.js, kept across runs while the page is open).
// The page's copy of the program asks before each line of the dialogue whether to stop (a word and a
// byte a line in its table, watch-copy.mjs); here they are set, and a stop is held until the person
// goes on. The console says only that the program begins, stopped, waits or ended.
//
// A stop is brought into view on every layout: the line marked and what the bar says, and on a phone,
// where the bar stays at the foot of the screen with the line's text, the terminal's last line.
import { heldText, rowOf } from './watched.js';

const touchScreen = matchMedia('(pointer: coarse)');

// The keys, as the browsers' own debuggers have them; taken before the terminal sees them.
export const stepKey = 'F10';
export const continueKey = 'F8';

export class Stepping {
  // `section`'s bar of Step and Continue, and the breakpoints at the lines of `source` (source.js) that
  // `description` names; `start` runs the program afresh; `terminal` is the console (console.js), whose
  // last line a stop brings into view on a phone; `signal` ends what it listens to in the section.
  constructor(section, description, source, start, terminal, signal = undefined) {
    this.section = section;
    this.description = description;
    this.source = source;
    this.start = start;
    this.terminal = terminal;
    this.exports = null;    // the running program's, or null
    this.going = null;      // while it is stopped, what lets it go on
    this.waitsIn = 0;       // the line of the read it last waited in, until it stops or ends
    this.stopAtFirst = false; // the next run stops before its first line
    this.untilRow = 0;      // the next run stops once it has recorded this many rows (0: never)
    this.watching = 0;      // the variables after whose change the program stops, a bit each
    this.reaching = false;  // whether the run replays to a row, passing breakpoints until it is there
    this.stepped = false;   // whether the run has stopped, so that its end is said
    this.byStep = false;    // whether the program was let go on by Step, to stop before its next line
    this.last = null;       // where it last stopped or waited: { line, values }, or null before that
    this.words = '';        // what the bar says of the stop or the wait, the last time it said it
    this.lastBeat = 0;      // when the page last answered between the lines of a program that runs on
    // Asked at a stop that Step reached, with the line that ran and the values before and after it;
    // gives a promise that settles once the stop may be said, or nothing to say it at once.
    this.onStepped = () => null;
    this.bar = section.querySelector('.stepping');
    this.said = this.bar.querySelector('.stopped');
    this.shownLine = this.bar.querySelector('.line-text');
    section.querySelector('.stepping .step').addEventListener('click', () => this.step());
    section.querySelector('.stepping .continue').addEventListener('click', () => this.continue());
    // The keys work wherever the focus is in the section, the terminal included, and go no further.
    section.addEventListener('keydown', (event) => {
      if (event.ctrlKey || event.altKey || event.metaKey || event.shiftKey ||
        (event.key !== stepKey && event.key !== continueKey)) {
        return;
      }
      event.preventDefault();
      event.stopPropagation();
      if (event.key === stepKey) {
        this.step();
      } else {
        this.continue();
      }
    }, { capture: true, signal });
    // The breakpoints are the source's buttons, kept across runs while the page is open.
    source.onToggle = (line, on) => this.setBreakpoint(line, on);
  }

  // The table in the program's memory, as bytes.
  get memory() {
    const { memory, consoleset_watched: table } = this.exports;
    return { bytes: new Uint8Array(memory.buffer), view: new DataView(memory.buffer), table: table.value };
  }

  // Whether the program stops before its next line.
  setStop(on) {
    if (this.exports?.consoleset_watched) {
      const { view, table } = this.memory;
      view.setUint32(table + this.description.trace.stop, on ? 1 : 0, true);
    }
  }

  // Tells the program's table how much the terminal has `shown` and how many lines it has `taken`.
  tell(exports, shown, taken) {
    const table = exports.consoleset_watched?.value;
    if (table !== undefined) {
      const view = new DataView(exports.memory.buffer);
      view.setUint32(table + this.description.trace.shown, shown, true);
      view.setUint32(table + this.description.trace.taken, taken, true);
    }
  }

  // Whether the program stops after a line that changes the variable `index`.
  setWatching(index, on) {
    this.watching = on ? this.watching | 1 << index : this.watching & ~(1 << index);
    if (this.exports?.consoleset_watched && !this.reaching) {
      const { view, table } = this.memory;
      view.setUint32(table + this.description.trace.watching, this.watching, true);
    }
  }

  setBreakpoint(line, on) {
    if (this.exports?.consoleset_watched && !this.reaching) {
      const { bytes, table } = this.memory;
      bytes[table + this.description.trace.breakpoints + line] = on ? 1 : 0;
    }
  }

  // The program is about to begin, its table in `exports`: the stop and breakpoints go in.
  begin(exports) {
    this.exports = exports;
    this.going = null;
    this.stepped = false;
    this.section.classList.remove('stepped');
    this.setStop(this.stopAtFirst);
    this.byStep = this.stopAtFirst;
    this.last = null;
    this.stopAtFirst = false;
    // A replay to a row passes the breakpoints and the variables watched until it is there.
    this.reaching = this.untilRow !== 0;
    if (this.exports.consoleset_watched) {
      const { view, table } = this.memory;
      view.setUint32(table + this.description.trace.until, this.untilRow, true);
    }
    this.untilRow = 0;
    if (!this.reaching) {
      this.setStops();
    }
  }

  // The breakpoints and the variables watched go in.
  setStops() {
    if (this.exports?.consoleset_watched) {
      const { view, table } = this.memory;
      view.setUint32(table + this.description.trace.watching, this.watching, true);
    }
    for (const line of this.source.breakpoints()) {
      this.setBreakpoint(line, true);
    }
  }

  // The program stopped before a line: it is marked and said, and where Step reached it, the line that
  // ran is handed to onStepped first; gives the promise it waits for.
  // The line of the dialogue that runs (or ran last), from the program's table; 0 where it has none.
  lineRunning(exports) {
    const table = exports.consoleset_watched?.value;
    return table === undefined ? 0
      : new DataView(exports.memory.buffer).getUint32(table + this.description.trace.running, true);
  }

  // Whether the program stopped only to let the page answer (the copy does so every so many lines):
  // then a promise that settles after the page has answered what came meanwhile, or nothing, to go on
  // at once, where it answered a short while ago.
  beat(exports) {
    const { beat } = this.description.trace;
    const table = exports.consoleset_watched?.value;
    if (beat === undefined || table === undefined ||
      new DataView(exports.memory.buffer).getUint32(table + beat, true) !== 0) {
      return false;
    }
    if (performance.now() - this.lastBeat < 50) {
      return null;
    }
    return new Promise((resolve) => {
      setTimeout(() => {
        this.lastBeat = performance.now();
        resolve();
      });
    });
  }

  async stopped(exports) {
    this.exports = exports;
    const ran = this.last;
    this.waitsIn = 0;
    const { view, table } = this.memory;
    const line = view.getUint32(table + this.description.trace.running, true);
    const { values } = rowOf(this.description, exports.memory, table);
    if (this.reaching) {
      this.reaching = false; // at the row replayed to
      this.setStops();
    }
    this.last = { line, values };
    const going = new Promise((resolve) => {
      this.going = resolve;
    });
    this.stepped = true;
    this.section.classList.add('stepped');
    if (this.byStep && ran) {
      const asked = this.onStepped(ran.line, ran.values, values);
      if (asked) {
        this.sayOnly(`Line ${ran.line} ran: what are the values now?`); // the stop is said once answered
        await asked;
      }
    }
    this.source.mark(line);
    const { variables } = this.description;
    // After Continue, a change of a variable watched is said, from what to what.
    const changes = this.byStep || !ran ? [] : variables.map(({ name }, index) => (this.watching >> index & 1) === 1 &&
      ran.values[index] !== values[index] ? `${name} changed from ${ran.values[index] || 'nothing'} to ${values[index]}`
      : null).filter(Boolean);
    this.say(`Stopped at line ${line}${changes.length > 0 ? ` after ${changes.join(' and ')}` : ''}` +
      `${heldText(this.description, values)}`);
    this.showLine(line);
    this.reveal(line);
    return going;
  }

  // The program waits at a read on line `line`; said where it was being stepped.
  waits(line) {
    this.going = null;
    this.waitsIn = line;
    if (this.exports?.consoleset_watched && line) {
      this.last = { line, values: rowOf(this.description, this.exports.memory, this.memory.table).values };
    }
    if (this.said.textContent !== '') {
      this.sayWaiting();
    }
  }

  // Where the focus is not where a line is typed (on Step, say), the words say where it is.
  sayWaiting() {
    const typing = this.section.querySelector('.terminal').contains(document.activeElement) ||
      document.activeElement === this.section.querySelector('form.line input');
    const where = typing ? '' : touchScreen.matches ? ' in the field below the terminal' : ' at the terminal';
    this.say(`Waiting at line ${this.waitsIn} for a line to be typed${where}`);
  }

  // The program ended: said where it was stepped or stopped, however it was let go.
  ended(name) {
    this.exports = null;
    this.going = null;
    this.waitsIn = 0;
    if (this.stepped || this.said.textContent !== '') {
      this.say(`${name} ended`);
      this.showLine(0);
    }
  }

  // The text of line `line` in the bar, which a phone shows at the foot of its screen while the
  // program is stepped; none for 0.
  showLine(line) {
    const shown = line ? this.source.line(line)?.textContent.trim() ?? '' : '';
    const words = line ? `${line}: ${shown}` : '';
    if (this.shownLine.textContent !== words) {
      this.shownLine.textContent = words;
    }
  }

  // Brings a stop into view: what the bar says, and the marked line or, where the bar stays at the
  // foot of the screen with the line's text (a phone), the terminal's last line.
  reveal(line) {
    const fixed = getComputedStyle(this.bar).position === 'fixed';
    if (!fixed) {
      this.bar.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    }
    (fixed ? this.terminal.cursorRow() : this.source.line(line))?.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  }

  say(words) {
    this.words = words;
    this.sayOnly(words);
  }

  // Says `words` for now (a row of the past, a question), to say again what it said after.
  sayOnly(words) {
    if (this.said.textContent !== words) {
      this.said.textContent = words;
    }
  }

  // Lets a stopped program go on, to stop again before its next line when `again`.
  goOn(again) {
    this.setStop(again);
    this.byStep = again;
    const going = this.going;
    this.going = null;
    going?.();
  }

  // Step: to the next line; a program that does not run starts, stopped before its first line.
  step() {
    if (!this.exports) {
      this.stopAtFirst = true;
      this.start();
      return;
    }
    if (!this.going && this.waitsIn) {
      this.sayWaiting(); // it stops once the line is handed over
    }
    this.goOn(true);
  }

  // Continue: on to a breakpoint or the end; a program that does not run starts.
  continue() {
    if (!this.exports) {
      this.stopAtFirst = false;
      this.start();
      return;
    }
    this.say('');
    this.goOn(false);
  }
}
