// The page. Its text, the list of programs and each program's section are in
// the HTML; the section that the address names (index.html#posavg) shows by
// the style sheet alone. This script then opens a terminal there and runs the
// program: the terminal (xterm.js) and the program's module load only when a
// program is chosen, and start loading as soon as one is. Where the browser
// cannot run a program, its section says so in words.
import { hasWebAssembly, modulePath, promiseIntegration } from './suspend.js';

const compiled = new Map(); // each program is fetched and compiled once
function compile(name) {
  if (!compiled.has(name)) {
    compiled.set(name, fetch(modulePath(name)).then(async (response) => {
      if (!response.ok) {
        throw new Error(`cannot fetch ${name}: ${response.status} ${response.statusText}`);
      }
      return WebAssembly.compile(await response.arrayBuffer());
    }));
  }
  return compiled.get(name);
}

// The program the address names (index.html#posavg), and the dialogue it holds, if any, to replay
// (index.html#posavg:1:...; links.js reads it).
function address() {
  const [name, ...shared] = location.hash.slice(1).split(':');
  const program = document.getElementById(name)?.classList.contains('program') ? name : null;
  return { name: program, shared: program && shared.length > 0 ? shared.join(':') : null };
}
const chosen = () => address().name;

// The terminal's modules, fetched and compiled ahead but not yet run: running them and opening the
// terminal keeps a phone busy for most of a second.
const terminalModules = ['console.js', 'keys.js', 'files.js', 'links.js', 'linkformat.js', 'linemode.js',
  'variables.js', 'watched.js', 'source.js', 'stepping.js', 'timeline.js', 'predict.js', 'vendor/xterm/xterm.mjs', 'vendor/xterm/addon-fit.mjs',
  'vendor/browser_wasi_shim/index.js'];
const terminalSheet = 'vendor/xterm/xterm.css';
let preloaded = false;
function preloadTerminal() {
  if (preloaded) {
    return;
  }
  preloaded = true;
  for (const href of terminalModules) {
    const link = document.createElement('link');
    link.rel = 'modulepreload';
    link.href = href;
    document.head.append(link);
  }
  const sheet = document.createElement('link');
  sheet.rel = 'preload';
  sheet.as = 'style';
  sheet.href = terminalSheet;
  document.head.append(sheet);
}

// Opened at a program's address, the page starts nothing heavy before the person asks: the room of the
// terminal holds a button that runs the program, with the keyboard's focus on it. A program chosen from
// the list starts at once, since a person chose it; one that a link would run with a shared dialogue
// waits for the person however it was opened. Where `orStep`, Step and Continue beside the source ask
// as well, Step for the program to start stopped before its first line: resolves with 'step' or
// 'continue' then, 'run' for the button.
function whenAsked(section, words, orStep = false) {
  return new Promise((resolve) => {
    const start = document.createElement('button');
    start.type = 'button';
    start.className = 'start';
    start.textContent = words;
    const step = section.querySelector('.stepping .step');
    const going = section.querySelector('.stepping .continue');
    const asked = (how) => () => {
      start.removeEventListener('click', byRun);
      step.removeEventListener('click', byStep);
      going.removeEventListener('click', byRun);
      section.removeEventListener('keydown', byKey);
      resolve(how);
    };
    const byRun = asked('run');
    const byStep = asked('step');
    const byContinue = asked('continue');
    // Their keys too (stepping.js), F10 and F8.
    const byKey = (event) => {
      if (!event.ctrlKey && !event.altKey && !event.metaKey && !event.shiftKey &&
        (event.key === 'F10' || event.key === 'F8')) {
        event.preventDefault();
        (event.key === 'F10' ? byStep : byContinue)();
      }
    };
    start.addEventListener('click', byRun);
    if (orStep) {
      step.addEventListener('click', byStep);
      going.addEventListener('click', byContinue);
      section.addEventListener('keydown', byKey);
    }
    section.querySelector('.terminal').replaceChildren(start);
    start.focus({ preventScroll: true });
  });
}

// Step and Continue above the source, with what a stop says, made once the section opens (its room is
// kept in the layout from the first paint); stepping.js wires them once the terminal has opened.
function stepBar(section) {
  const bar = section.querySelector('.stepping');
  if (bar.childElementCount === 0) {
    bar.innerHTML = '<button type="button" class="step" aria-keyshortcuts="F10">Step</button> ' +
      '<button type="button" class="continue" aria-keyshortcuts="F8">Continue</button> ' +
      '<span class="stopped" role="status"></span><code class="line-text"></code>';
  }
}

// The terminal's modules and style sheet, loaded once.
let modules = null;
function loadTerminal() {
  modules ??= Promise.all([
    import('./console.js'),
    import('./keys.js'),
    import('./files.js'),
    import('./links.js'),
    import('./variables.js'),
    import('./stepping.js'),
    import('./timeline.js'),
    import('./predict.js'),
    new Promise((resolve, reject) => {
      const sheet = document.createElement('link');
      sheet.rel = 'stylesheet';
      sheet.href = terminalSheet;
      sheet.onload = resolve;
      sheet.onerror = () => reject(new Error('cannot load the terminal\'s style sheet'));
      document.head.append(sheet);
    }),
  ]);
  return modules;
}

// In place of the terminal, the words that say why the program cannot run here.
function unable(section, words) {
  const said = document.createElement('p');
  said.className = 'unable';
  said.textContent = words;
  section.querySelector('.terminal').replaceChildren(said);
}

let terminal = null;
const wired = new Map(); // each wired program's table of variables and its stepping
const connected = new Set(); // the programs whose keys, files, links and Run it again are wired
const shownSources = new Map(); // each program's source as shown: source.js's view, or the editor
const changes = new Map(); // each program's Changing (changing.js), once its source has shown
const offered = new Map(); // a promise of each program's Changing, or of null where it has none

// Each program's source and the description of its variables, shown once the page is drawn (source.js).
const sources = new Map();
const showSource = (section, name) => {
  if (!sources.has(name)) {
    sources.set(name, import('./source.js').then(async ({ loadSource }) => {
      const shown = await loadSource(section, name);
      shownSources.set(name, shown.source);
      offered.set(name, offerChanging(section, name, shown.description));
      return shown;
    }));
  }
  return sources.get(name);
};

// "Change this program" above the source (changing.js), once it has shown; a change kept from before
// opens the editor at once. Where the original text cannot be fetched, the source stays as it is.
async function offerChanging(section, name, description) {
  try {
    const [{ Changing }, original] = await Promise.all([import('./changing.js'), fetch(`source/${name}.cpp`)
      .then((response) => (response.ok ? response.text() : Promise.reject(new Error(String(response.status)))))]);
    const changing = new Changing(section, name, original, description, {
      useSource: (editor) => useSource(name, editor),
      rewire: (version) => {
        const { classes } = wired.get(name);
        wire(section, name, version, shownSources.get(name), classes);
      },
    });
    changes.set(name, changing);
    return changing;
  } catch {
    return null; // the source stays as it is shown
  }
}

// Opening the terminal goes in steps, each a task of its own, between which the page answers a tap or
// a key: one long task would keep them waiting.
const step = () => new Promise((resolve) => setTimeout(resolve));
// The page as it stands is drawn first, and then the terminal and the program load: begun before the
// first paint, on a slow link they would hold it back. A page that is not shown paints nothing.
const painted = new Promise((resolve) => {
  if (document.visibilityState !== 'visible' || !('PerformanceObserver' in window)) {
    resolve();
    return;
  }
  new PerformanceObserver((entries, observer) => {
    if (entries.getEntriesByName('first-contentful-paint').length > 0) {
      observer.disconnect();
      resolve();
    }
  }).observe({ type: 'paint', buffered: true });
  setTimeout(resolve, 1000);
});

// `byPerson`: whether a person chose the program (a link followed), rather than the address the page
// was opened at.
async function open(byPerson) {
  const { name, shared } = address();
  if (document.documentElement.dataset.program !== (name ?? '')) {
    document.documentElement.dataset.program = name ?? ''; // set anew, the whole page's style is worked out again
  }
  for (const link of document.querySelectorAll('#programs a')) {
    const current = link.hash === `#${name}`;
    if (current !== link.hasAttribute('aria-current')) {
      if (current) {
        link.setAttribute('aria-current', 'page');
      } else {
        link.removeAttribute('aria-current');
      }
    }
  }
  if (!name) {
    terminal?.stop();
    return;
  }
  await painted;
  const section = document.getElementById(name);
  if (!hasWebAssembly) {
    unable(section, `This browser cannot run ${name}: it runs programs as WebAssembly, which this browser lacks ` +
      'or has turned off. The manual page below says what the program does.');
    return;
  }
  compile(name).catch(() => {}); // fetched beside the terminal's modules; a failure is said below
  const shown = showSource(section, name);
  stepBar(section);
  let replay = null;
  let asked = 'run';
  if (shared !== null) {
    const hash = location.hash;
    preloadTerminal();
    const { sharedReplay } = await import('./links.js');
    replay = await sharedReplay(section, name, shared, async ({ source }) => {
      terminal?.stop();
      // A changed version, shown before it runs; a dialogue of the original runs on the original, the
      // learner's own change a step of undo away.
      await shown.catch(() => {});
      const changing = await offered.get(name);
      if (source !== null) {
        await changing?.take(source);
      } else if (changing?.opened) {
        await changing.take(changing.original);
      }
      asked = await whenAsked(section, `Run ${name} with the shared input`, true);
    });
    if (!replay || location.hash !== hash) {
      return;
    }
  } else if (!terminal && !byPerson) {
    preloadTerminal();
    asked = await whenAsked(section, `Run ${name}`, true);
    if (name !== chosen()) {
      return;
    }
  }
  let loaded;
  try {
    loaded = await Promise.all([loadTerminal(), compile(name), shown]);
  } catch (error) {
    unable(section, `${name} could not be loaded: ${error.message}.`);
    return;
  }
  const [[{ Console }, { wireKeys, touchTyping }, { wireFiles }, { wireLinks, copyText }, { Variables },
    { Stepping }, { Timeline }, { Predicting }], ,
    { source, description }] = loaded;
  if (name !== chosen()) {
    return; // another was chosen meanwhile
  }
  if (!terminal) {
    await step();
    // A changed program runs the module compiled from it (changing.js), the others the build's.
    terminal ??= new Console((asked) => changes.get(asked)?.module ?? compile(asked),
      section.querySelector('.terminal'));
  }
  await step();
  await terminal.attach(section.querySelector('.terminal'), step);
  await step();
  if (name !== chosen()) {
    return;
  }
  if (!connected.has(name)) {
    connected.add(name);
    wireKeys(section, terminal);
    wireFiles(section, terminal, name);
    wireLinks(section, terminal, name, () => wired.get(name).settings());
    // Run it again leaves the keyboard where the dialogue is typed, however it was pressed: once the
    // key that pressed it is done, so that the terminal does not take that Enter as typed.
    section.querySelector('.again').addEventListener('click', () => {
      setTimeout(() => typeHere(section));
      terminal.run(name);
    });
  }
  if (!wired.has(name)) {
    wire(section, name, description, shownSources.get(name) ?? source,
      { Variables, Stepping, Timeline, Predicting, copyText });
  }
  section.querySelector('.controls').hidden = false;
  await step();
  const touch = touchTyping(terminal, section);
  // The keyboard where the person put it: after Run, where the dialogue is typed; after Step or
  // Continue, on that button, unless the focus went on elsewhere meanwhile.
  if (asked === 'run') {
    if (!touch) {
      terminal.focus();
    }
  } else if (!section.contains(document.activeElement) || document.activeElement === document.body) {
    section.querySelector(asked === 'step' ? '.stepping .step' : '.stepping .continue').focus();
  }
  const status = section.querySelector('.status');
  // The program's wiring as it is when the terminal asks: a changed version is wired anew.
  const now = () => wired.get(name);
  // A change kept from before runs even where Run comes before its editor has opened.
  terminal.prepare = (asking) => {
    if (changes.has(asking)) {
      return changes.get(asking).prepare();
    }
    const offer = offered.get(asking);
    return offer ? offer.then((changing) => changing?.prepare() ?? true) : null;
  };
  terminal.onStart = (_, file) => {
    if (!file) {
      status.textContent = '';
    }
    const { timeline, predicting, variables, source: shown } = now();
    timeline.started();
    predicting.started();
    variables.clear();
    shown.mark(0);
    shown.pick(0);
  };
  terminal.onBegin = (exports) => now().stepping.begin(exports);
  // Each time the program goes on, its table is told how much the terminal has shown and how many
  // lines it has begun to read, which each row records.
  terminal.onResume = (exports) => now().stepping.tell(exports, terminal.shownSize, terminal.lineMode.begun);
  // Each time the program waits, its rows so far, and its read is marked in the source.
  terminal.onWait = (exports) => {
    const { variables, stepping, source: shown } = now();
    const line = variables.add(exports, false);
    shown.mark(line);
    stepping.waits(line);
  };
  // Stopped before a line: its rows so far, and the line marked and said.
  terminal.onStop = (exports) => {
    const { variables, stepping } = now();
    const beat = stepping.beat(exports);
    if (beat !== false) {
      return beat;
    }
    variables.add(exports, false);
    return stepping.stopped(exports);
  };
  // A program the browser stopped (a trap) is said beside the terminal too, which shows its output.
  terminal.onEnd = (ended, outcome, exports) => {
    const { variables, stepping, predicting, source: shown } = now();
    if (outcome.failure) {
      const line = exports ? stepping.lineRunning(exports) : 0;
      status.textContent = line ? `${ended} stopped at line ${line}: ${trapOf(outcome.failure)}`
        : `This browser stopped ${ended}: ${outcome.failure}`;
    }
    predicting.cancel();
    shown.mark(exports ? variables.add(exports, true) : 0);
    stepping.ended(ended);
  };
  now().stepping.stopAtFirst = asked === 'step';
  if (replay?.settings) {
    now().setTo(replay.settings); // a link's, which the replay goes to
  }
  await terminal.run(name, null, replay);
}

// The table of variables, the stepping, the predictions and the timeline of program `name` in
// `section`, for the version that `description` describes, beside `source` (source.js's view or the
// editor); where the program was wired for another version, that wiring goes, and what the learner set
// (breakpoints, watches, predicting, a stop asked for) is carried over.
function wire(section, name, description, source, classes) {
  const { Variables, Stepping, Timeline, Predicting, copyText } = classes;
  const before = wired.get(name);
  if (before) {
    before.gone.abort();
    const bar = section.querySelector('.stepping');
    bar.replaceWith(bar.cloneNode(false));
    stepBar(section);
    const box = section.querySelector('.variables');
    box.replaceWith(box.cloneNode(false));
  }
  const gone = new AbortController();
  const variables = new Variables(section, name, description, copyText);
  const stepping = new Stepping(section, description, source, () => terminal.run(name), terminal, gone.signal);
  const predicting = new Predicting(section, description, variables);
  const timeline = new Timeline(section, name, { variables, stepping, source, terminal, signal: gone.signal });
  stepping.onStepped = (line, before, after) => predicting.ask(line, before, after);
  variables.onWatch = (index, on) => stepping.setWatching(index, on);
  if (description.unfit) {
    const said = document.createElement('p');
    said.className = 'unfit';
    said.textContent = `The table cannot follow this version of ${name}, which runs without it: line ` +
      `${description.unfit.line}: ${description.unfit.message}.`;
    section.querySelector('.variables').prepend(said);
  }
  // What the stepping is set to, for a link; and set so from one.
  const settings = () => ({
    row: timeline.index === null ? null : variables.dropped + timeline.index,
    breakpoints: wiring.source.breakpoints(),
    watching: variables.watched().map((index) => description.variables[index].name), predict: predicting.on,
    source: changes.get(name)?.runningText ?? null,
  });
  const setTo = ({ row, breakpoints, watching, predict }) => {
    for (const line of breakpoints) {
      wiring.source.setBreakpoint(line, true);
    }
    description.variables.forEach(({ name: variable }, index) => {
      if (watching.includes(variable)) {
        variables.watch(index, true);
      }
    });
    predicting.turn(predict);
    stepping.untilRow = row === null ? 0 : row + 1;
  };
  const wiring = { variables, stepping, predicting, timeline, settings, setTo, source, gone, classes, description };
  wired.set(name, wiring);
  if (before) {
    const { breakpoints, watching, predict } = before.settings();
    setTo({ row: null, breakpoints, watching, predict });
    stepping.stopAtFirst = before.stepping.stopAtFirst;
    stepping.untilRow = before.stepping.untilRow;
  }
  return wiring;
}

// The editor in place of program `name`'s source view, for the stepping too: its breakpoints carried.
function useSource(name, editor) {
  const breakpoints = shownSources.get(name)?.breakpoints() ?? [];
  shownSources.set(name, editor);
  const wiring = wired.get(name);
  if (wiring) {
    wiring.source = editor;
    wiring.stepping.source = editor;
    wiring.timeline.source = editor;
    editor.onToggle = (line, on) => wiring.stepping.setBreakpoint(line, on);
  }
  for (const line of breakpoints) {
    editor.setBreakpoint(line, true);
  }
}

// What a trap the engine reports is, in words the same in every engine: each names it its own way.
function trapOf(failure) {
  const named = [[/divi(de|sion) by zero/i, 'division by zero'],
    [/out of bounds|out-of-bounds/i, 'memory out of bounds'],
    [/call stack|stack overflow|too much recursion/i, 'stack overflow'], [/unreachable/i, 'unreachable code reached'],
    [/integer overflow/i, 'integer overflow in a division']];
  return named.find(([pattern]) => pattern.test(failure))?.[1] ?? failure;
}

// Puts the keyboard where `section`'s dialogue is typed: the terminal, or on a touch screen its field.
function typeHere(section) {
  if (matchMedia('(pointer: coarse)').matches) {
    section.querySelector('form.line input').focus();
  } else {
    terminal.focus();
  }
}

window.addEventListener('hashchange', () => open(true));
window.addEventListener('resize', () => terminal?.resize());
open(false);

// Offline after one visit: the service worker keeps the whole site (sw.js).
if ('serviceWorker' in navigator) {
  window.addEventListener('load', () => {
    // It keeps the programs' modules that this browser runs.
    const modules = !hasWebAssembly ? 'none' : promiseIntegration ? 'promising' : 'asyncify';
    navigator.serviceWorker.register(`sw.js?modules=${modules}`).catch(() => {});
  });
}

// For the browser test: the terminal, to read its screen and tell when a program has ended.
Object.defineProperty(window, 'consoleset', { get: () => terminal });
