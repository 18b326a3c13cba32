// What a person does at a terminal can leave the page: the dialogue copied as
// text, and a link that replays it (its format is linkformat.js's). A link
// that cannot be read is said, and nothing runs. Replayed, each line is typed
// when the program next waits for input, so that it is echoed after its
// prompt, as when it was typed.
import { Unreadable, dialogueIn, fragmentOf, replayOf } from './linkformat.js';

// What was typed in the dialogue that a link holds (`shared`, its fragment after the program's name), to
// replay once `ask` (given the settings) has resolved, when the person asked, with what the stepping
// was set to (and a changed program's source) as its `settings`; null where it cannot be read, which
// is said in the section in place of the terminal, with a way to run the program without it.
export async function sharedReplay(section, name, shared, ask) {
  let typed;
  let settings;
  try {
    ({ typed, settings } = await dialogueIn(name, shared));
  } catch (error) {
    if (!(error instanceof Unreadable)) {
      throw error;
    }
    const said = document.createElement('p');
    said.className = 'unable';
    said.textContent = `This link to a dialogue of ${name} cannot be read: ${error.message ||
      'it was cut short or altered, or was not made by this page'}. Nothing was run. `;
    const plain = document.createElement('a');
    plain.href = `#${name}`;
    plain.textContent = `Run ${name} on its own`;
    said.append(plain);
    section.querySelector('.terminal').replaceChildren(said);
    return null;
  }
  await ask(settings);
  return Object.assign(replayOf(typed), { settings });
}

// Puts `text` on the clipboard, within the click or key that asked for it; false where the browser
// would not.
export async function copyText(text) {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    // Where the clipboard's interface is missing or refused (a page not served securely), the
    // editing command still copies a selection made for it.
    const field = document.createElement('textarea');
    field.value = text;
    field.setAttribute('readonly', '');
    field.style.position = 'fixed';
    field.style.opacity = '0';
    document.body.append(field);
    field.select();
    const copied = document.execCommand('copy');
    field.remove();
    return copied;
  }
}

const touchScreen = matchMedia('(pointer: coarse)');

// The controls that take a dialogue out of the page: Copy dialogue, and Link to this dialogue, which
// shares the link where the browser can (phones) and otherwise copies it, and shows it either way; the
// link holds what `settings` gives of the stepping (linkformat.js).
export function wireLinks(section, terminal, name, settings) {
  const status = section.querySelector('.status');
  // The link, once made, in a field of its own below the controls, to copy by hand where the page could not.
  const shown = document.createElement('p');
  shown.className = 'link';
  shown.hidden = true;
  const label = document.createElement('label');
  const field = document.createElement('input');
  field.type = 'url';
  field.readOnly = true;
  label.append('Link ', field);
  shown.append(label);
  section.querySelector('.controls').after(shown);
  section.querySelector('.copy').addEventListener('click', async () => {
    const lines = terminal.screenLines();
    status.textContent = lines.length === 0 ? `${name} has shown nothing to copy yet`
      : await copyText(`${lines.join('\n')}\n`) ? `Copied the dialogue, ${lines.length} lines`
        : 'This browser would not let the page copy the dialogue';
  });
  section.querySelector('.share').addEventListener('click', async () => {
    const { typed, fromFile } = terminal.record();
    if (fromFile) {
      shown.hidden = true;
      status.textContent = `This run of ${name} read a file, which a link cannot hold: run it from the keyboard ` +
        'to link to its dialogue';
      return;
    }
    const url = new URL(location.href);
    url.hash = await fragmentOf(name, typed, settings());
    field.value = url.href;
    shown.hidden = false;
    if (touchScreen.matches && typeof navigator.share === 'function') {
      try {
        await navigator.share({ title: `${name}'s dialogue`, url: url.href });
        status.textContent = 'Shared the link to this dialogue';
        return;
      } catch (error) {
        if (error.name === 'AbortError') {
          status.textContent = '';
          return;
        }
      }
    }
    status.textContent = await copyText(url.href)
      ? `Copied the link to this dialogue (${url.href.length} characters)`
      : 'The link to this dialogue is below; this browser would not let the page copy it';
    field.select();
  });
}
