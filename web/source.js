// A program's Main.cpp beside its terminal, as the build highlighted it (source/<name>.html): the
// blocks that the programs repeat open with their button, and each line where the program can stop
// has a button at its number for a breakpoint. The line that the program is stopped before or waits
// in is marked (aria-current), and the line of a row chosen in the table with a mark of its own, each
// scrolled into view in the code's own box.

// The style sheet of the source and of the table of variables, loaded once.
let sheet = null;
function loadSheet() {
  sheet ??= new Promise((resolve, reject) => {
    const link = document.createElement('link');
    link.rel = 'stylesheet';
    link.href = 'watch.css';
    link.onload = resolve;
    link.onerror = () => reject(new Error('cannot load watch.css'));
    document.head.append(link);
  });
  return sheet;
}

const fetched = async (file) => {
  const response = await fetch(file);
  if (!response.ok) {
    throw new Error(`cannot load ${file} (${response.status})`);
  }
  return response;
};

// Shows program `name`'s source in its section; resolves with it and the description of the variables
// that the page's copy of the program keeps (source/<name>.json). Where it cannot, says so in the room
// of the source, and rejects.
export async function loadSource(section, name) {
  const holder = section.querySelector('.code-box');
  try {
    const [html, description] = await Promise.all([
      fetched(`source/${name}.html`).then((response) => response.text()),
      fetched(`source/${name}.json`).then((response) => response.json()),
      loadSheet(),
    ]);
    return { source: new Source(holder, html, description.lines), description };
  } catch (error) {
    holder.textContent = `The source of ${name} could not be loaded: ${error.message}.`;
    throw error;
  }
}

export class Source {
  // The source in `holder`, with a button at the number of each of `lines`, where the program can stop,
  // that sets or clears a breakpoint there (aria-pressed), before a run as well as during one.
  constructor(holder, html, lines) {
    holder.innerHTML = html;
    this.code = holder.querySelector('.code');
    this.marked = null;
    this.picked = null;
    this.onToggle = () => {}; // given a line and whether it now has a breakpoint
    this.stops = [];
    for (const line of lines) {
      const shown = this.line(line);
      if (!shown) {
        continue;
      }
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'stop-at';
      button.dataset.n = line;
      button.setAttribute('aria-pressed', 'false');
      button.setAttribute('aria-label', `Stop at line ${line}`);
      button.title = `Stop at line ${line}`;
      button.addEventListener('click', () => {
        const on = button.getAttribute('aria-pressed') !== 'true';
        button.setAttribute('aria-pressed', String(on));
        this.onToggle(line, on);
      });
      shown.classList.add('can-stop');
      shown.prepend(button);
      this.stops.push(button);
    }
    for (const button of holder.querySelectorAll('.fold')) {
      button.addEventListener('click', () => {
        const opened = button.getAttribute('aria-expanded') !== 'true';
        button.setAttribute('aria-expanded', String(opened));
        // Folded, it is named by what it shows, what it hides; open, by the line's own text.
        if (opened) {
          button.removeAttribute('aria-label');
        } else {
          button.setAttribute('aria-label', button.dataset.hides);
        }
        button.parentElement.nextElementSibling.hidden = !opened;
      });
    }
  }

  // Marks line `line`, the one about to run or waited in, or none when it is 0.
  mark(line) {
    const next = line ? this.line(line) : null;
    if (next === this.marked) {
      return;
    }
    this.marked?.removeAttribute('aria-current');
    this.marked = next;
    next?.setAttribute('aria-current', 'true');
    this.show(next);
  }

  // Marks line `line` with the second mark, that of the row chosen in the table.
  pick(line) {
    this.picked?.classList.remove('picked');
    this.picked = this.line(line);
    this.picked?.classList.add('picked');
    this.show(this.picked);
  }

  // Sets or clears the breakpoint at line `line`, where the program can stop.
  setBreakpoint(line, on) {
    const button = this.stops.find((each) => Number(each.dataset.n) === line);
    if (button && (button.getAttribute('aria-pressed') === 'true') !== on) {
      button.click();
    }
  }

  // The lines that have a breakpoint.
  breakpoints() {
    return this.stops.filter((button) => button.getAttribute('aria-pressed') === 'true')
      .map((button) => Number(button.dataset.n));
  }

  line(number) {
    return this.code.querySelector(`.l[data-n="${number}"]`);
  }

  // Scrolls the code's own box to `line` where it is out of view.
  show(line) {
    const { code } = this;
    if (line && code.clientHeight > 0 && (line.offsetTop < code.scrollTop ||
      line.offsetTop + line.offsetHeight > code.scrollTop + code.clientHeight)) {
      code.scrollTop = line.offsetTop - (code.clientHeight - line.offsetHeight) / 2;
    }
  }
}
