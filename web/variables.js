// The variables that main keeps for the dialogue, as the program holds them: a header cell for each,
// with its kind and what it holds, then a row each time the program waits for input and one when it
// ends, newest last. Read from the program's memory (watched.js), never worked out here.
import { rowOf } from './watched.js';

const kinds = { whole: 'whole number', single: 'single precision', character: 'character', truth: 'truth value' };
const kept = 2000; // rows; the oldest go first

export class Variables {
  // Fills `section`'s room for the table, which scrolls, with a button that copies it and the table of the
  // variables that `description` names (source/<name>.json); `copyText` puts text on the clipboard.
  constructor(section, name, description, copyText) {
    this.box = section.querySelector('.variables');
    this.description = description;
    const copy = document.createElement('button');
    copy.type = 'button';
    copy.textContent = 'Copy variables';
    copy.addEventListener('click', async () => {
      const rows = this.rows.rows.length;
      section.querySelector('.status').textContent = await copyText(this.text())
        ? `Copied ${name}'s variables, ${rows} ${rows === 1 ? 'row' : 'rows'}, as tab-separated text`
        : 'This browser would not let the page copy the variables';
    });
    this.table = document.createElement('table');
    const head = this.table.createTHead().insertRow();
    for (const { name: variable, kind, meaning } of description.variables) {
      const cell = document.createElement('th');
      cell.scope = 'col';
      const named = document.createElement('code');
      named.textContent = variable;
      const about = document.createElement('span');
      about.className = 'about';
      about.textContent = `${kinds[kind]}: ${meaning}`;
      cell.append(named, about);
      head.append(cell);
    }
    this.rows = this.table.createTBody();
    this.box.replaceChildren(copy, this.table);
  }

  clear() {
    this.rows.replaceChildren();
  }

  // Adds the row of a program that waits or (`ended`) has ended, from its exports; gives the line of the
  // read it waits in, 0 when it ended.
  add(exports, ended) {
    if (!exports.consoleset_watched) {
      return 0; // a module built without the table (the WebAssembly download's) runs all the same
    }
    const { line, values } = rowOf(this.description, exports.memory, exports.consoleset_watched.value);
    const following = this.box.scrollHeight - this.box.scrollTop - this.box.clientHeight < 8;
    const row = this.rows.insertRow();
    row.className = ended ? 'ended' : '';
    for (const value of values) {
      row.insertCell().textContent = value;
    }
    while (this.rows.rows.length > kept) {
      this.rows.deleteRow(0);
    }
    if (following) {
      this.box.scrollTop = this.box.scrollHeight;
    }
    return ended ? 0 : line;
  }

  // The table as tab-separated text: the names, then the rows.
  text() {
    const lines = [this.description.variables.map(({ name }) => name)];
    for (const row of this.rows.rows) {
      lines.push([...row.cells].map((cell) => cell.textContent));
    }
    return lines.map((cells) => `${cells.join('\t')}\n`).join('');
  }
}
