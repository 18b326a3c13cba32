// Changing a program and running the changed version: "Change this program" turns its source into an
// editor (editor.js); what the learner changes is kept in the browser, per program, until "Back to the
// original" (which undo takes back); and the next run compiles the changed Main.cpp in the page, in a
// worker (compile-worker.js), fetching the compiler the first time. The bar above the source always
// says which version the terminal runs and how many lines differ from the original.
//
// The console asks `prepare` before each run (console.js): nothing to do while the version that runs
// is the one shown, else a promise that settles once that version is ready, with whether it may run.
import { largestSource as largest } from './linkformat.js'; // the most bytes of source the page compiles
import { promiseIntegration } from './suspend.js';

const slowest = 120_000;           // a compile taking longer is stopped, in milliseconds
const kept = (name) => `consoleset:changed:${name}`;

// Where `changed` parts from `original`: each stretch where they differ, with its first line in each
// (from 1) and the lines taken out of the original and put in, from the longest common run of lines.
export function differences(original, changed) {
  const a = original.split('\n');
  const b = changed.split('\n');
  let start = 0;
  while (start < a.length && start < b.length && a[start] === b[start]) {
    start += 1;
  }
  let endA = a.length;
  let endB = b.length;
  while (endA > start && endB > start && a[endA - 1] === b[endB - 1]) {
    endA -= 1;
    endB -= 1;
  }
  const x = a.slice(start, endA);
  const y = b.slice(start, endB);
  if (x.length === 0 && y.length === 0) {
    return [];
  }
  if (x.length * y.length > 4_000_000) {
    return [{ first: start + 1, out: x, at: start + 1, into: y }]; // too far apart to match line by line
  }
  const width = y.length + 1;
  const longest = new Uint32Array((x.length + 1) * width);
  for (let i = x.length - 1; i >= 0; i -= 1) {
    for (let j = y.length - 1; j >= 0; j -= 1) {
      longest[i * width + j] = x[i] === y[j] ? longest[(i + 1) * width + j + 1] + 1
        : Math.max(longest[(i + 1) * width + j], longest[i * width + j + 1]);
    }
  }
  const stretches = [];
  let stretch = null;
  let i = 0;
  let j = 0;
  const open = () => {
    stretch ??= { first: start + i + 1, out: [], at: start + j + 1, into: [] };
    return stretch;
  };
  while (i < x.length || j < y.length) {
    if (i < x.length && j < y.length && x[i] === y[j]) {
      if (stretch) {
        stretches.push(stretch);
        stretch = null;
      }
      i += 1;
      j += 1;
    } else if (j >= y.length || (i < x.length && longest[(i + 1) * width + j] >= longest[i * width + j + 1])) {
      open().out.push(x[i]);
      i += 1;
    } else {
      open().into.push(y[j]);
      j += 1;
    }
  }
  if (stretch) {
    stretches.push(stretch);
  }
  return stretches;
}

// How many lines of `changed` differ from `original`: in each stretch where they part, the more of the
// lines taken out and the lines put in (one line edited is one line, not two).
export function linesDiffering(original, changed) {
  let differing = 0;
  for (const { out, into } of differences(original, changed)) {
    differing += Math.max(out.length, into.length);
  }
  return differing;
}

// The compiler's worker, started once, the first time a changed program is run.
let worker = null;
let asked = 0;
const answers = new Map();
const progress = new Set();
function compiler() {
  if (!worker) {
    worker = new Worker(new URL('./compile-worker.js', import.meta.url), { type: 'module' });
    worker.addEventListener('message', ({ data }) => {
      if (data.kind === 'fetching' || data.kind === 'compiling') {
        for (const told of progress) {
          told(data);
        }
        return;
      }
      answers.get(data.id)?.(data);
      answers.delete(data.id);
    });
    worker.addEventListener('error', (event) => {
      event.preventDefault();
      for (const answer of answers.values()) {
        answer({ kind: 'failed', error: event.message || 'the compiler could not start' });
      }
      answers.clear();
      worker = null;
    });
  }
  return worker;
}

// Compiles `text` as program `name`'s Main.cpp, telling `told` how it goes; resolves with the worker's
// answer. A compile that takes too long is stopped, with the worker.
function compileInPage(name, text, told) {
  const id = ++asked;
  const running = compiler();
  progress.add(told);
  return new Promise((resolve) => {
    const timer = setTimeout(() => {
      running.terminate();
      worker = null;
      answers.delete(id);
      resolve({ kind: 'slow' });
    }, slowest);
    answers.set(id, (answer) => {
      clearTimeout(timer);
      resolve(answer);
    });
    running.postMessage({ id, name, text, asyncify: !promiseIntegration });
  }).finally(() => progress.delete(told));
}

const megabytes = (bytes) => (bytes / 1e6).toFixed(bytes < 1e7 ? 1 : 0);

export class Changing {
  // Program `name` in `section`, its `original` Main.cpp and the build's `description` of it;
  // `useSource` puts the editor in place of the source view for the stepping; `rewire` wires the
  // section for a version, given its description, before it runs.
  constructor(section, name, original, description, { useSource, rewire }) {
    Object.assign(this, { section, name, original, description, useSource, rewire });
    this.editor = null;
    this.running = 'original'; // the text of the version the terminal runs, or 'original'
    this.module = null;        // its module, where it is not the original
    this.pending = null;       // the version being made ready: { wanted, ready }
    this.keeping = true;       // whether a change is kept in the browser
    this.bar = section.querySelector('.changing');
    this.bar.replaceChildren();
    this.said = document.createElement('p');
    this.said.className = 'version';
    this.said.setAttribute('role', 'status');
    this.startButton = this.button('start-changing', 'Change this program', () => this.open(true));
    this.backButton = this.button('to-original', 'Back to the original', () => this.toOriginal());
    this.backButton.hidden = true;
    // What differs, on request: each stretch, the original's lines taken out and the lines put in.
    this.differButton = this.button('what-differs', 'Show what differs', () => this.showDifferences(
      this.differButton.getAttribute('aria-expanded') !== 'true'));
    this.differButton.setAttribute('aria-expanded', 'false');
    this.differButton.hidden = true;
    this.differing = document.createElement('div');
    this.differing.className = 'differences';
    this.differing.id = `${name}-differences`;
    this.differing.hidden = true;
    this.differButton.setAttribute('aria-controls', this.differing.id);
    this.fetching = document.createElement('progress');
    this.fetching.hidden = true;
    this.bar.append(this.startButton, ' ', this.backButton, ' ', this.differButton, this.fetching, this.said);
    this.bar.after(this.differing);
    this.status = section.querySelector('.status');
    let stored = null;
    try {
      stored = localStorage.getItem(kept(name));
    } catch {
      // storage turned off: changes last while the page is open
    }
    this.opened = stored !== null && stored !== original ? this.open(false, stored) : null;
  }

  button(className, words, pressed) {
    const made = document.createElement('button');
    made.type = 'button';
    made.className = className;
    made.textContent = words;
    made.addEventListener('click', pressed);
    return made;
  }

  // Opens the editor, on `text` or the original; `focus` puts the keyboard in it.
  open(focus, text = this.original) {
    this.opened ??= (async () => {
      const { Editor } = await import('./editor.js');
      const box = this.section.querySelector('.code-box');
      box.replaceChildren();
      this.editor = new Editor(box, text, `${this.name}'s Main.cpp, to change`, (changed) => this.changed(changed));
      this.editor.setLines(this.description.lines);
      this.useSource(this.editor);
      this.startButton.hidden = true;
      this.changed(text, false);
      return this.editor;
    })();
    if (focus) {
      this.opened.then((editor) => editor.focus());
    }
    return this.opened;
  }

  // A changed version a link holds (or the original, for a link without one), shown in the editor (undo
  // takes it back) but kept only once the learner changes it: what the learner kept before stays kept
  // till then.
  async take(text) {
    this.keeping = false;
    const editor = await this.open(false, text);
    if (editor.text !== text) {
      editor.replace(text);
    }
    this.keeping = true;
  }

  // The text of the version the terminal runs, where it is not the original; else null.
  get runningText() {
    return this.running === 'original' ? null : this.running;
  }

  // The text changed: kept, and the bar says how it stands.
  changed(text, keep = true) {
    if (keep && this.keeping) {
      try {
        if (text === this.original) {
          localStorage.removeItem(kept(this.name));
        } else {
          localStorage.setItem(kept(this.name), text);
        }
      } catch {
        this.status.textContent = 'This browser would not keep your change: it lasts while the page is open';
      }
    }
    this.backButton.hidden = text === this.original;
    this.differButton.hidden = text === this.original;
    if (text === this.original) {
      this.showDifferences(false);
    } else if (!this.differing.hidden) {
      this.showDifferences(true);
    }
    this.say();
  }

  // Shows (or hides) what differs from the original, drawn anew from the text as it stands.
  showDifferences(shown) {
    this.differButton.setAttribute('aria-expanded', String(shown));
    this.differing.hidden = !shown;
    if (!shown) {
      this.differing.replaceChildren();
      return;
    }
    const lines = (count, first) => (count === 1 ? `line ${first}` : `lines ${first} to ${first + count - 1}`);
    this.differing.replaceChildren(...differences(this.original, this.editor?.text ?? this.original)
      .map(({ first, out, at, into }) => {
        const stretch = document.createElement('section');
        const heading = document.createElement('h3');
        heading.textContent = out.length === 0 ? `Put in after line ${first - 1} of the original, as your ` +
          `${lines(into.length, at)}` : into.length === 0 ? `Taken out: the original's ${lines(out.length, first)}`
          : `The original's ${lines(out.length, first)}, now your ${lines(into.length, at)}`;
        const code = document.createElement('pre');
        code.append(...out.map((line) => Object.assign(document.createElement('del'), { textContent: `- ${line}\n` })),
          ...into.map((line) => Object.assign(document.createElement('ins'), { textContent: `+ ${line}\n` })));
        stretch.append(heading, code);
        return stretch;
      }));
  }

  say() {
    const text = this.editor?.text ?? this.original;
    const differing = text === this.original ? 0 : Math.max(linesDiffering(this.original, text), 1);
    const lines = `${differing} ${differing === 1 ? 'line differs' : 'lines differ'} from the original`;
    const runs = this.running === 'original' ? 'the original' : 'your version';
    if (differing === 0) {
      this.said.textContent = `The terminal runs ${runs}; this is the original.`;
    } else if (this.running === text) {
      this.said.textContent = `The terminal runs your version: ${lines}.`;
    } else {
      this.said.textContent = `Your version: ${lines}. The terminal runs ${runs} until you run it again.`;
    }
  }

  toOriginal() {
    this.editor?.replace(this.original);
    this.editor?.focus();
  }

  // What the console asks before each run: nothing where the version that runs is the one shown.
  prepare() {
    if (this.opened && !this.editor) {
      return this.opened.then(() => this.prepare() ?? true); // a change kept: its editor is opening
    }
    const text = this.editor?.text ?? this.original;
    const wanted = text === this.original ? 'original' : text;
    if (wanted === this.running) {
      return null;
    }
    if (this.pending?.wanted !== wanted) {
      const pending = { wanted, ready: this.ready(wanted).finally(() => {
        if (this.pending === pending) {
          this.pending = null;
        }
      }) };
      this.pending = pending;
    }
    return this.pending.ready;
  }

  async ready(wanted) {
    this.editor?.diagnose([]);
    if (wanted === 'original') {
      this.module = null;
      this.running = 'original';
      this.editor?.setLines(this.description.lines);
      await this.rewire(this.description);
      this.say();
      return true;
    }
    if (new TextEncoder().encode(wanted).length > largest) {
      this.status.textContent = `${this.name} was not run: your version is over ${largest / 1024} KiB, more than ` +
        'the page compiles. Nothing of it is lost.';
      return false;
    }
    this.status.textContent = '';
    this.fetching.hidden = false;
    this.fetching.removeAttribute('value');
    const answer = await compileInPage(this.name, wanted, (data) => {
      if (data.kind === 'fetching') {
        this.fetching.max = data.total;
        this.fetching.value = data.done;
        const what = data.part === 'asyncify' ? 'the compiler\'s Asyncify pass, which this browser needs'
          : 'the compiler';
        this.said.textContent = data.cached ? `Loading ${what}…`
          : `Fetching ${what}: ${megabytes(data.done)} of ${megabytes(data.total)} MB`;
      } else {
        this.fetching.removeAttribute('value');
        this.said.textContent = 'Compiling…';
      }
    });
    this.fetching.hidden = true;
    if (answer.kind !== 'compiled') {
      this.say();
      if (answer.kind === 'refused') {
        this.editor.diagnose(answer.diagnostics);
        const first = answer.diagnostics.find(({ severity }) => severity === 'error') ?? answer.diagnostics[0];
        const count = answer.diagnostics.filter(({ severity }) => severity === 'error').length;
        this.status.textContent = `${this.name} was not run: the compiler refused your version` +
          (first ? `: line ${first.line}: ${first.message}` : `: ${answer.messages.trim().split('\n')[0]}`) +
          (count > 1 ? ` (and ${count - 1} more ${count === 2 ? 'error' : 'errors'}, marked in the source)` : '');
      } else if (answer.kind === 'slow') {
        this.status.textContent = `${this.name} was not run: the compiler took over ${slowest / 60_000} minutes ` +
          'and was stopped. Nothing of your version is lost.';
      } else {
        this.status.textContent = `${this.name} was not run: the compiler failed: ${answer.error}`;
      }
      return false;
    }
    this.module = await WebAssembly.compile(answer.module);
    this.running = wanted;
    const description = this.describe(answer);
    this.editor.setLines(description.lines);
    await this.rewire(description);
    this.say();
    return true;
  }

  // The description of the compiled version's variables, with the original's words on what each
  // holds where it keeps one of the original's names.
  describe({ description, unfit }) {
    const before = new Map(this.description.variables.map((variable) => [variable.name, variable]));
    if (!description) {
      return { variables: [], reads: [], lines: [], trace: this.description.trace, unfit };
    }
    return {
      ...description,
      variables: description.variables.map((variable) => {
        const known = before.get(variable.name);
        return { ...variable, meaning: known?.meaning ?? 'a variable of your version',
          ...(known?.kind === 'code' && variable.kind === 'whole' ? { kind: 'code' } : {}) };
      }),
    };
  }
}
