// A program's Main.cpp beside its terminal, as the build highlighted it (source/<name>.html): the
// blocks that the programs repeat open with their button, and the line of the read that the program
// waits in is marked (aria-current) and scrolled into view in the code's own box.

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
    return { source: new Source(holder, html), description };
  } catch (error) {
    holder.textContent = `The source of ${name} could not be loaded: ${error.message}.`;
    throw error;
  }
}

export class Source {
  constructor(holder, html) {
    holder.innerHTML = html;
    this.code = holder.querySelector('.code');
    this.marked = null;
    for (const button of holder.querySelectorAll('.fold')) {
      button.addEventListener('click', () => {
        const opened = button.getAttribute('aria-expanded') !== 'true';
        button.setAttribute('aria-expanded', String(opened));
        button.parentElement.nextElementSibling.hidden = !opened;
      });
    }
  }

  // Marks line `line`, or none when it is 0.
  mark(line) {
    const next = line ? this.code.querySelector(`.l[data-n="${line}"]`) : null;
    if (next === this.marked) {
      return;
    }
    this.marked?.removeAttribute('aria-current');
    this.marked = next;
    if (!next) {
      return;
    }
    next.setAttribute('aria-current', 'true');
    const { code } = this;
    if (code.clientHeight > 0 && (next.offsetTop < code.scrollTop ||
      next.offsetTop + next.offsetHeight > code.scrollTop + code.clientHeight)) {
      code.scrollTop = next.offsetTop - (code.clientHeight - next.offsetHeight) / 2;
    }
  }
}
