// A small WebDriver client for the browser test, for WebKit: WebKitGTK's
// WebKitWebDriver drives its MiniBrowser by the W3C WebDriver protocol, plain
// HTTP and JSON. A session stands in for a puppeteer page, with as much of its
// interface as the test uses: going to an address, finding and clicking
// elements, typing at the element that has the focus, running a function in
// the page, choosing a file and taking a screenshot.
import { spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { createServer } from 'node:net';

const elementKey = 'element-6066-11e4-a52e-4f735466cecf';
// WebDriver's codes for the keys the test presses.
const keys = {
  Enter: '\uE007', Backspace: '\uE003', Tab: '\uE004', Escape: '\uE00C', Shift: '\uE008', Control: '\uE009',
  Alt: '\uE00A',
  PageUp: '\uE00E', PageDown: '\uE00F', End: '\uE010', Home: '\uE011', ArrowLeft: '\uE012', ArrowUp: '\uE013',
  ArrowRight: '\uE014', ArrowDown: '\uE015', ...Object.fromEntries(Array.from({ length: 12 }, (_, n) => [`F${n + 1}`,
    String.fromCharCode(0xE031 + n)])),
  // A letter's key, as puppeteer names it.
  ...Object.fromEntries(Array.from({ length: 26 }, (_, n) => [`Key${String.fromCharCode(65 + n)}`,
    String.fromCharCode(97 + n)])),
};
const release = '\uE000';

async function freePort() {
  return new Promise((resolve) => {
    const probe = createServer().listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// Starts the driver on a free port, with `home` as the home folder of the browsers it starts (where
// MiniBrowser saves downloads); `close` stops it.
export async function startDriver(command, home) {
  const port = await freePort();
  const driver = spawn(command, [`--port=${port}`], { stdio: 'ignore', env: { ...process.env, HOME: home } });
  const address = `http://127.0.0.1:${port}`;
  for (let tries = 0; ; ++tries) {
    try {
      const response = await fetch(`${address}/status`);
      if ((await response.json()).value?.ready) {
        break;
      }
    } catch (error) {
      if (tries > 100) {
        driver.kill();
        throw error;
      }
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return { address, close: () => driver.kill() };
}

async function call(address, method, path, body) {
  const response = await fetch(`${address}${path}`, {
    method,
    headers: { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const { value } = await response.json();
  if (!response.ok) {
    throw new Error(`WebDriver ${method} ${path}: ${value?.error}: ${value?.message}`);
  }
  return value;
}

export class Session {
  static async start(address, capabilities) {
    const { sessionId } = await call(address, 'POST', '/session', { capabilities: { alwaysMatch: capabilities } });
    const session = new Session(address, sessionId);
    await session.command('POST', '/window/rect', { width: 1280, height: 1000 });
    return session;
  }

  constructor(address, id) {
    this.address = address;
    this.id = id;
    this.held = '';
    this.keyboard = {
      type: (text) => this.sendKeys(text),
      press: (key) => this.pressKey(keys[key] ?? key),
      down: (key) => {
        this.held += keys[key];
      },
      up: (key) => {
        this.held = this.held.replace(keys[key], '');
      },
    };
  }

  command(method, path, body) {
    return call(this.address, method, `/session/${this.id}${path}`, body);
  }

  close() {
    return this.command('DELETE', '');
  }

  // Keys typed at the element that has the focus, with the modifier keys held down.
  async sendKeys(text) {
    const focused = await this.command('GET', '/element/active');
    await this.command('POST', `/element/${focused[elementKey]}/value`,
      { text: this.held ? `${this.held}${text}${release}` : text });
  }

  // A key pressed wherever the focus is, with the modifier keys held down: as a key action, since
  // keys sent to an element that is a file input would be taken for a file's name.
  async pressKey(key) {
    const held = [...this.held];
    const actions = [...held.map((value) => ({ type: 'keyDown', value })), { type: 'keyDown', value: key },
      { type: 'keyUp', value: key }, ...held.reverse().map((value) => ({ type: 'keyUp', value }))];
    await this.command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  }

  // The mouse pressed at one point of the window and let go at another.
  async drag(fromX, fromY, toX, toY) {
    const at = (x, y) => ({ type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport' });
    await this.command('POST', '/actions', { actions: [{ type: 'pointer', id: 'mouse',
      parameters: { pointerType: 'mouse' }, actions: [at(fromX, fromY), { type: 'pointerDown', button: 0 },
        { ...at(toX, toY), duration: 200 }, { type: 'pointerUp', button: 0 }] }] });
    await this.command('DELETE', '/actions');
  }

  async goto(url) {
    await this.command('POST', '/url', { url });
    await this.collectErrors();
  }

  async reload() {
    await this.command('POST', '/refresh', {}); // WebKit's driver wants a body, if an empty one
    await this.collectErrors();
  }

  // Errors the page does not handle, gathered from here on (those of loading it are not seen).
  collectErrors() {
    return this.evaluate(() => {
      window.pageErrors = [];
      window.addEventListener('error', (event) => window.pageErrors.push(event.message));
      window.addEventListener('unhandledrejection', (event) => window.pageErrors.push(String(event.reason)));
    });
  }

  async errors() {
    return (await this.evaluate(() => window.pageErrors)) ?? [];
  }

  // Runs a function in the page with `parameters` and gives what it returns (a promise is waited
  // for), or runs a script's text.
  evaluate(script, ...parameters) {
    const source = typeof script === 'function' ? `return (${script}).apply(null, arguments);` : script;
    return this.command('POST', '/execute/sync', { script: source, args: parameters });
  }

  $eval(selector, script) {
    return this.evaluate(`return (${script})(document.querySelector(${JSON.stringify(selector)}));`);
  }

  async find(selector) {
    const found = await this.command('POST', '/elements', { using: 'css selector', value: selector });
    return found.length > 0 ? found[0][elementKey] : null;
  }

  async waitForSelector(selector, seconds = 20) {
    const deadline = Date.now() + seconds * 1000;
    for (;;) {
      const element = await this.find(selector);
      if (element) {
        return { click: () => this.command('POST', `/element/${element}/click`, {}) };
      }
      if (Date.now() > deadline) {
        throw new Error(`waited ${seconds} s for ${selector}`);
      }
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }

  async click(selector) {
    await (await this.waitForSelector(selector)).click();
  }

  // Chooses `path` in the file input `selector`, as a person does in the chooser it opens.
  async chooseFile(selector, path) {
    const input = await this.find(selector);
    await this.command('POST', `/element/${input}/value`, { text: path });
  }

  async screenshot({ path }) {
    writeFileSync(path, Buffer.from(await this.command('GET', '/screenshot'), 'base64'));
  }
}
