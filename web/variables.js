// The trace table of the variables that main keeps for the dialogue, as the program recorded it: a
// column for the line, then one for each variable, and a row for each line that left a variable
// changed, the changed values marked, newest last. The program keeps the rows in its memory
// (watched.js reads them) whenever it stops, waits or ends; nothing here works them out.
import { traceOf } from './watched.js';

const kinds = { whole: 'whole number', single: 'single precision', character: 'character', truth: 'truth value',
  code: 'character code' };
// While rows come faster than a person reads (a file's), a draw puts in only the newest, which the box
// shows; the rest follow once they stop coming.
const tail = 100;

export class Variables {
  // Fills `section`'s room for the table, which scrolls, with a button that copies it, what each column
  // holds, and the table of the variables that `description` names (source/<name>.json); `copyText`
  // puts text on the clipboard.
  constructor(section, name, description, copyText) {
    this.box = section.querySelector('.variables');
    this.description = description;
    this.kept = [];  // the rows to show, the newest last
    this.fresh = 0;  // how many of them the table does not show yet
    this.seen = 0;   // the rows the program has recorded this run, kept or dropped
    this.most = description.trace.ringRows; // the rows kept, as many as the program's ring holds
    this.dropped = 0;
    this.drawing = false;
    this.drawn = -Infinity; // when the table was last drawn
    this.partly = false;    // whether it shows only the newest rows kept
    this.picked = null;     // the row chosen, whose line the source marks
    this.reachable = null;  // the row that Tab comes to
    this.holding = false;   // whether new rows wait to be drawn until release()
    this.present = null;    // while older rows are shown, the rows kept: { kept, dropped, fresh }
    this.onPick = () => {}; // given the row chosen, and its place among the rows kept
    this.onWatch = () => {}; // given a variable's place and whether a change of it now stops the program
    const copy = document.createElement('button');
    copy.type = 'button';
    copy.textContent = 'Copy variables';
    copy.addEventListener('click', async () => {
      const rows = this.kept.length;
      section.querySelector('.status').textContent = await copyText(this.text())
        ? `Copied ${name}'s variables, ${rows} ${rows === 1 ? 'row' : 'rows'}, as tab-separated text`
        : 'This browser would not let the page copy the variables';
    });
    // What each column holds, a tap away, so that the header takes one line.
    const about = document.createElement('details');
    about.className = 'columns';
    const summary = document.createElement('summary');
    summary.textContent = 'What the columns hold';
    const list = document.createElement('dl');
    const described = [['line', 'the line of main that ran and changed what is marked in its row'],
      ...description.variables.map(({ name: variable, kind, meaning }) => [variable, `${kinds[kind]}: ${meaning}`])];
    for (const [term, words] of described) {
      const named = document.createElement('dt');
      named.append(Object.assign(document.createElement('code'), { textContent: term }));
      list.append(named, Object.assign(document.createElement('dd'), { textContent: words }));
    }
    about.append(summary, list);
    this.notice = document.createElement('p');
    this.notice.className = 'dropped';
    this.notice.hidden = true;
    this.table = document.createElement('table');
    const head = this.table.createTHead().insertRow();
    this.watches = [];
    for (const [column, [term, words]] of described.entries()) {
      const cell = document.createElement('th');
      cell.scope = 'col';
      cell.title = words;
      // A name may break between its words (positive|Count) where the box is narrow.
      const named = document.createElement('code');
      term.split(/(?=[A-Z])/).forEach((word, index) => {
        named.append(...(index > 0 ? [document.createElement('wbr')] : []), word);
      });
      cell.append(named);
      if (column > 0) {
        // A variable's button that stops the program after each line that changes it, kept across runs.
        const watch = document.createElement('button');
        watch.type = 'button';
        watch.className = 'watch';
        watch.textContent = '\u2016'; // two bars, as a pause; its words are its label
        watch.setAttribute('aria-pressed', 'false');
        watch.setAttribute('aria-label', `Stop when ${term} changes`);
        watch.title = `Stop when ${term} changes`;
        watch.addEventListener('click', () => this.watch(column - 1, watch.getAttribute('aria-pressed') !== 'true'));
        cell.append(' ', watch);
        this.watches.push(watch);
      }
      head.append(cell);
    }
    this.rows = this.table.createTBody();
    // A row is chosen by a click, or by Enter or Space once it has the focus; the arrow keys, Home
    // and End move the focus from row to row, and Tab comes to the row chosen, or else the newest.
    this.rows.addEventListener('click', (event) => {
      const row = event.target.closest('tr');
      if (row) {
        this.pick(row);
      }
    });
    this.rows.addEventListener('keydown', (event) => {
      const row = event.target.closest?.('tr');
      if (!row || event.ctrlKey || event.altKey || event.metaKey) {
        return;
      }
      const rows = this.rows.rows;
      const to = { ArrowUp: row.previousElementSibling, ArrowDown: row.nextElementSibling, Home: rows[0],
        End: rows[rows.length - 1] }[event.key];
      if (event.key === 'Enter' || event.key === ' ') {
        this.pick(row);
      } else if (to) {
        this.reach(to);
        to.focus();
      } else {
        return;
      }
      event.preventDefault();
    });
    const scroller = document.createElement('div');
    scroller.className = 'rows';
    scroller.tabIndex = 0; // scrolled by the keyboard too, before it has rows
    scroller.append(this.table);
    this.scroller = scroller;
    const bar = document.createElement('div');
    bar.className = 'bar';
    bar.append(copy, about);
    this.box.replaceChildren(bar, this.notice, scroller);
  }

  // Whether a change of the variable at `index` stops the program.
  watch(index, on) {
    this.watches[index].setAttribute('aria-pressed', String(on));
    this.onWatch(index, on);
  }

  // The variables whose change stops the program, by their places.
  watched() {
    return this.watches.flatMap((watch, index) => (watch.getAttribute('aria-pressed') === 'true' ? [index] : []));
  }

  clear() {
    this.present = null;
    this.rows.replaceChildren();
    this.picked = null;
    this.reachable = null;
    this.partly = false;
    this.kept = [];
    this.fresh = 0;
    this.seen = 0;
    this.dropped = 0;
    this.notice.hidden = true;
  }

  // Adds the rows that the program has recorded since the last look, once it waits, stops or
  // (`ended`) has ended, from its exports; gives the line of the read it waits in, 0 when it ended.
  // The table is drawn soon after: a file read in many pieces draws it a few times a second.
  add(exports, ended) {
    if (!exports.consoleset_watched) {
      return 0; // a module built without the table (the WebAssembly download's) runs all the same
    }
    const { memory, consoleset_watched: { value: table } } = exports;
    const { rows, total, dropped } = traceOf(this.description, memory, table, this.seen);
    this.seen = total;
    // While older rows are shown, the new ones are kept with the present's, to draw on the way back.
    const present = this.present ?? this;
    if (dropped > 0) {
      // Rows went by that the ring no longer holds: what the table held is older than they, and the
      // ring's rows are the newest of all.
      present.dropped += dropped + present.kept.length;
      present.kept = [];
    }
    present.kept.push(...rows);
    present.fresh += rows.length;
    const over = present.kept.length - this.most;
    if (over > 0) {
      present.kept.splice(0, over);
      present.dropped += over;
    }
    if (rows.length > 0 && !this.drawing && !this.holding && !this.present) {
      // At most five times a second while rows keep coming, as from a file: each draw costs as much
      // as the rows it puts in, and a run that fast shows a blur anyway.
      this.drawing = true;
      setTimeout(() => requestAnimationFrame(() => this.draw()), Math.max(0, this.drawn + 200 - performance.now()));
    }
    return ended ? 0 : new DataView(memory.buffer).getUint32(table, true); // the table's first word
  }

  // Shows `rows`, older than those kept, the first of them row `first` (from 0), in their place, until
  // showPresent(); the rows the program records meanwhile are kept all the same.
  showOlder(rows, first) {
    this.present ??= { kept: this.kept, dropped: this.dropped, fresh: this.fresh };
    Object.assign(this, { kept: rows, dropped: first, fresh: rows.length, partly: true, drawn: -Infinity });
    this.draw(); // whole, at once
  }

  // Shows the rows kept again, after older ones.
  showPresent() {
    if (this.present) {
      Object.assign(this, this.present, { partly: true, present: null, drawn: -Infinity });
      this.draw();
    }
  }

  // Draws the rows held back while `holding`.
  release() {
    this.holding = false;
    if (this.fresh > 0) {
      this.draw(); // at once: a draw already asked for waits for a frame, which a hidden page never gets
    }
  }

  // Brings the table up to the rows kept: the oldest rows out, the new ones in, the newest in view
  // when it was.
  draw() {
    this.drawing = false;
    if (this.holding) {
      return; // release() draws them
    }
    const now = performance.now();
    const busy = this.fresh > tail && now - this.drawn < 400;
    this.drawn = now;
    const following = this.scroller.scrollHeight - this.scroller.scrollTop - this.scroller.clientHeight < 8;
    const fresh = busy ? Math.min(tail, this.kept.length)
      : this.partly ? this.kept.length : Math.min(this.fresh, this.kept.length);
    this.fresh = 0;
    // The new rows are made apart from the page and put in at once, and the old ones go at once: the
    // table is laid out once a draw.
    const made = document.createDocumentFragment();
    for (const kept of this.kept.slice(this.kept.length - fresh)) {
      const { line, changed, values } = kept;
      const row = document.createElement('tr');
      row.kept = kept;
      row.tabIndex = -1;
      const number = document.createElement('th');
      number.scope = 'row';
      number.textContent = line;
      row.append(number);
      values.forEach((value, index) => {
        const cell = document.createElement('td');
        if (changed[index]) {
          // Marked by weight and by words, which a screen reader says, not by colour alone.
          cell.className = 'changed';
          cell.append(Object.assign(document.createElement('strong'), { textContent: value }),
            Object.assign(document.createElement('span'), { className: 'said', textContent: ' (changed)' }));
        } else {
          cell.textContent = value;
        }
        row.append(cell);
      });
      made.append(row);
    }
    const old = this.rows.rows.length - (this.kept.length - fresh);
    if (busy || this.partly || old >= this.rows.rows.length) {
      this.rows.replaceChildren(made);
      this.partly = busy;
      if (busy) {
        // The rest once the rows stop coming.
        this.drawing = true;
        setTimeout(() => requestAnimationFrame(() => this.draw()), 200);
      }
    } else {
      if (old > 0) {
        const range = document.createRange();
        range.setStartBefore(this.rows.rows[0]);
        range.setEndAfter(this.rows.rows[old - 1]);
        range.deleteContents();
      }
      this.rows.append(made);
    }
    this.notice.hidden = this.dropped === 0 && !this.present;
    const count = (number) => number.toLocaleString('en');
    this.notice.textContent = this.present
      ? `Rows ${count(this.dropped + 1)} to ${count(this.dropped + this.kept.length)} are shown, found again ` +
        'by running the dialogue again out of sight; Forward past the last comes back to the newest.'
      : `The ${count(this.most)} newest rows are shown: ${count(this.dropped)} older ` +
        `${this.dropped === 1 ? 'row was' : 'rows were'} dropped.`;
    if (!this.picked?.isConnected) {
      this.picked = null;
    }
    this.reach(this.picked ?? this.rows.lastElementChild);
    if (following) {
      this.scroller.scrollTop = this.scroller.scrollHeight;
      this.showChanged(this.rows.lastElementChild);
    }
  }

  // Scrolls the rows sideways, where they are wider than their box, so that `row`'s first changed value
  // shows beside the line's column, which stays at the left.
  showChanged(row) {
    const cell = row?.querySelector('td.changed');
    if (!cell) {
      return;
    }
    const { scroller } = this;
    const left = cell.offsetLeft - row.cells[0].offsetWidth;
    const right = cell.offsetLeft + cell.offsetWidth - scroller.clientWidth;
    if (scroller.scrollLeft > left) {
      scroller.scrollLeft = Math.max(0, left);
    } else if (scroller.scrollLeft < right) {
      scroller.scrollLeft = right;
    }
  }

  // Makes `row` the one that Tab comes to.
  reach(row) {
    if (this.reachable !== row) {
      if (this.reachable) {
        this.reachable.tabIndex = -1;
      }
      this.reachable = row;
      if (row) {
        row.tabIndex = 0;
      }
    }
  }

  // Chooses `row`: the source marks its line.
  pick(row) {
    this.mark(row);
    this.onPick(row.kept, this.kept.indexOf(row.kept));
  }

  // Marks `row` as the one chosen, or none.
  mark(row) {
    this.picked?.classList.remove('picked');
    this.picked?.removeAttribute('aria-current');
    this.picked = row;
    if (row) {
      row.classList.add('picked');
      row.setAttribute('aria-current', 'true');
      this.reach(row);
      if (row.offsetTop < this.scroller.scrollTop || row.offsetTop + row.offsetHeight >
        this.scroller.scrollTop + this.scroller.clientHeight) {
        row.scrollIntoView({ block: 'nearest', inline: 'nearest' });
      }
    }
  }

  // Marks the row at `index` among those kept, drawn first where it is not yet; none for null.
  choose(index) {
    if (index === null) {
      this.mark(null);
      return;
    }
    const kept = this.kept[index];
    let row = [...this.rows.rows].find((each) => each.kept === kept);
    if (!row && !this.holding) {
      this.partly = true;
      this.draw();
      row = [...this.rows.rows].find((each) => each.kept === kept);
    }
    this.mark(row ?? null);
  }

  // The table as tab-separated text: the line and the names, then the rows.
  text() {
    const lines = [['line', ...this.description.variables.map(({ name }) => name)],
      ...this.kept.map(({ line, values }) => [line, ...values])];
    return lines.map((cells) => `${cells.join('\t')}\n`).join('');
  }
}
