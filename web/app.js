// The page: the list of programs, and the one chosen at its terminal with its manual page.
import { Console } from './console.js';

const programs = await (await fetch('programs.json')).json();
const list = document.getElementById('programs');
for (const { name, description } of programs) {
  const item = document.createElement('li');
  const link = document.createElement('a');
  link.href = `#${name}`;
  link.textContent = name;
  item.append(link, document.createTextNode(` ${description}`));
  list.append(item);
}

const main = document.getElementById('console');
main.hidden = false; // the terminal measures its room, so it is laid out before it opens
const terminal = new Console(document.getElementById('terminal'));
main.hidden = true;
const again = document.getElementById('again');
terminal.onEnd = () => {
  again.hidden = false;
};
again.addEventListener('click', () => choose());
window.addEventListener('resize', () => terminal.resize());
window.addEventListener('hashchange', () => choose());

async function choose() {
  const name = decodeURIComponent(location.hash.slice(1));
  if (!programs.some((program) => program.name === name)) {
    main.hidden = true;
    terminal.stop();
    return;
  }
  for (const link of list.querySelectorAll('a')) {
    if (link.hash === `#${name}`) {
      link.setAttribute('aria-current', 'page');
    } else {
      link.removeAttribute('aria-current');
    }
  }
  main.hidden = false;
  document.getElementById('title').textContent = name;
  again.hidden = true;
  terminal.resize();
  main.scrollIntoView({ block: 'start' });
  fetch(`man/${name}.txt`).then((response) => response.text()).then((text) => {
    document.getElementById('page').textContent = text;
  });
  await terminal.run(name);
}

// For the browser test: the console, to tell when a program has ended.
window.consoleset = terminal;
choose();
