// Back over the steps: the rows of the table are the run's timeline. Back, Forward and a row chosen in
// the table show that row: its line marked, its values, and the terminal as it was right after that
// line (each row records how much the terminal had shown by then). Nothing of the run is lost meanwhile;
// Forward past the newest row, End, Step, Continue and a key typed at the terminal come back to the
// present.
//
// From a row in the past, Go on from here runs the program again on the input that it had begun to read
// by that row, which it reads as it read it then, and stops once it has recorded that row again: the
// programs are deterministic, so that input gives the same rows again. What was typed after it is
// dropped, and kept a click away (Put back what was typed), to be typed whenever the program waits.
//
// Back from the oldest row the table keeps, where older ones were dropped, runs the dialogue again out
// of sight to the row before it, and shows the rows the program's ring then holds in place of those
// kept, with the terminal as that run would have shown it; Forward past the last of them comes back to
// the rows kept.
import { rowsUpTo } from './console.js';
import { piecesOf, replayOf } from './linkformat.js';
import { heldText } from './watched.js';

// The keys, which the terminal never sees: Alt with the arrows that move along the table's rows.
export const backKey = 'ArrowUp';
export const forwardKey = 'ArrowDown';

export class Timeline {
  // `section`'s Back, Forward, Go on from here and Put back what was typed, over the rows of
  // `variables` (variables.js), with the `stepping` of `source` (stepping.js, source.js) and the
  // `terminal` (console.js) that run program `name`.
  constructor(section, name, { variables, stepping, source, terminal, signal }) {
    Object.assign(this, { section, name, variables, stepping, source, terminal });
    this.index = null;   // the row shown, by its place among those kept, or null for the present
    this.dropped = [];   // what was typed after the row gone on from, to put back
    this.replaying = false; // whether the run that starts is the one that goes on from a row
    this.given = null;   // while older rows are shown, what the run out of sight gave its terminal
    this.finding = false; // whether such a run is under way
    const bar = section.querySelector('.stepping');
    const button = (className, words, keys) => {
      const made = document.createElement('button');
      made.type = 'button';
      made.className = className;
      made.textContent = words;
      if (keys) {
        made.setAttribute('aria-keyshortcuts', keys);
      }
      return made;
    };
    this.backButton = button('back', 'Back', `Alt+${backKey}`);
    this.forwardButton = button('forward', 'Forward', `Alt+${forwardKey}`);
    this.goOnButton = button('go-on', 'Go on from here');
    this.putBackButton = button('put-back', 'Put back what was typed');
    this.goOnButton.hidden = true;
    this.putBackButton.hidden = true;
    bar.querySelector('.continue').after(' ', this.backButton, ' ', this.forwardButton, ' ', this.goOnButton, ' ',
      this.putBackButton);
    this.backButton.addEventListener('click', () => this.back());
    this.forwardButton.addEventListener('click', () => this.forward());
    this.goOnButton.addEventListener('click', () => this.goOn());
    this.putBackButton.addEventListener('click', () => this.putBack());
    // Their keys, taken before the terminal sees them; Step's and Continue's keys, and End in the
    // table, come back to the present, as Step and Continue do, and a key typed at the terminal.
    section.addEventListener('keydown', (event) => {
      const alone = !event.ctrlKey && !event.metaKey && !event.shiftKey;
      if (alone && event.altKey && (event.key === backKey || event.key === forwardKey)) {
        event.preventDefault();
        event.stopPropagation();
        if (event.key === backKey) {
          this.back();
        } else {
          this.forward();
        }
      } else if (event.key === 'F10' || event.key === 'F8' || (event.key === 'End' && event.target.closest?.('tbody'))) {
        this.present();
      }
    }, { capture: true, signal });
    for (const going of bar.querySelectorAll('.step, .continue')) {
      going.addEventListener('click', () => this.present(), true);
    }
    terminal.onPresent = () => this.present();
    variables.onPick = (row, index) => this.show(index);
  }

  // A run begins: the present, and what was typed after a row gone on from is dropped, unless this
  // is the run that goes on from it.
  started() {
    this.present();
    if (!this.replaying) {
      this.dropped = [];
      this.putBackButton.hidden = true;
    }
    this.replaying = false;
  }

  // The rows that can be shown: not those held back while a step's question waits for its answer.
  get shown() {
    const { variables } = this;
    return variables.kept.length - (variables.holding ? Math.min(variables.fresh, variables.kept.length) : 0);
  }

  back() {
    if (this.shown === 0) {
      this.stepping.sayOnly('There is no row yet to go back to');
      return;
    }
    if (this.index === 0 && this.variables.dropped > 0) {
      this.older();
      return;
    }
    this.show(this.index === null ? this.shown - 1 : Math.max(0, this.index - 1));
  }

  // The rows before the oldest shown, found by running the dialogue again out of sight.
  async older() {
    const { variables, terminal, stepping, name } = this;
    const first = variables.dropped;
    if (this.finding) {
      return;
    }
    this.finding = true;
    stepping.sayOnly(`Running ${name} again out of sight, to row ${first}`);
    const { typed, fromFile } = terminal.record();
    let found = null;
    try {
      found = await rowsUpTo(await terminal.compile(name), variables.description,
        { pieces: fromFile ? [] : piecesOf(typed), file: fromFile ? terminal.file : null }, first);
    } catch {
      found = null;
    }
    this.finding = false;
    if (this.index !== 0 || variables.dropped !== first) {
      return; // the run went on, or another row was chosen, meanwhile
    }
    if (!found) {
      stepping.sayOnly(`Row ${first} could not be found again`);
      return;
    }
    const focused = document.activeElement;
    variables.showOlder(found.rows, first - found.rows.length);
    this.given = found.shown;
    this.show(found.rows.length - 1);
    this.keepFocus(focused);
  }

  // Where the rows were drawn anew with the keyboard on one, it goes to the row shown.
  keepFocus(focused) {
    if (focused && !focused.isConnected && this.variables.rows.contains(this.variables.picked)) {
      this.variables.picked.focus({ preventScroll: true });
    }
  }

  forward() {
    if (this.index === null) {
      return;
    }
    if (this.index + 1 >= this.shown) {
      if (this.variables.present) {
        const focused = document.activeElement;
        this.variables.showPresent(); // on to the oldest row kept
        this.given = null;
        this.show(0);
        this.keepFocus(focused);
      } else {
        this.present();
      }
    } else {
      this.show(this.index + 1);
    }
  }

  // Shows the row at `index` among those kept: its line, its values and the terminal as it was then.
  show(index) {
    const { variables } = this;
    const row = variables.kept[index];
    if (!row || index >= this.shown) {
      return;
    }
    this.index = index;
    variables.choose(index);
    this.source.pick(row.line);
    this.terminal.view(row.shown, this.given);
    this.section.classList.add('in-the-past');
    this.goOnButton.hidden = false;
    const { present } = variables;
    const total = present ? present.dropped + present.kept.length : variables.dropped + this.shown;
    this.stepping.sayOnly(`Row ${variables.dropped + index + 1} of ${total}, line ${row.line}` +
      `${heldText(variables.description, row.values)}`);
  }

  // Back to the present: the terminal as it is, no row chosen, and the bar saying what it said.
  present() {
    if (this.index === null) {
      return;
    }
    this.index = null;
    this.variables.showPresent();
    this.given = null;
    this.variables.choose(null);
    this.source.pick(0);
    this.terminal.view(null);
    this.section.classList.remove('in-the-past');
    this.goOnButton.hidden = true;
    this.stepping.sayOnly(this.stepping.words);
  }

  // Runs the program again to the row shown and stops there, with what was typed after it dropped.
  goOn() {
    if (this.index === null) {
      return;
    }
    const { variables, terminal, stepping } = this;
    const row = variables.kept[this.index];
    const number = variables.dropped + this.index; // rows recorded before it
    const { typed, fromFile } = terminal.record();
    const pieces = fromFile ? [] : piecesOf(typed);
    const file = fromFile ? terminal.file : null;
    // Dropped: what was typed after the row, and what a link's replay has not typed yet.
    this.dropped = [...pieces.slice(row.taken), ...piecesOf(terminal.replay?.rest?.() ?? '')];
    this.replaying = true;
    this.present();
    stepping.untilRow = number + 1;
    this.putBackButton.hidden = this.dropped.length === 0;
    terminal.run(this.name, file, replayOf(pieces.slice(0, row.taken).join('')));
  }

  // Types what was dropped whenever the program waits, as it was typed.
  putBack() {
    this.putBackButton.hidden = true;
    this.terminal.putBack(replayOf(this.dropped.join('')));
    this.dropped = [];
  }
}
