// The keys a phone's keyboard lacks, and typing with a phone's keyboard.
//
// While a program runs, on-screen Ctrl-C and Ctrl-D keys act as those keys do
// at the terminal (the style sheet shows them on touch screens and in narrow
// windows). On a touch screen the line is typed in a text field of the page's
// own: phones' keyboards compose words in a native field correctly, and the
// terminal's own input is known to lose or repeat text with some of them. The
// field's text is echoed at the terminal as it changes, as a console shows a
// line being typed, and Enter hands it to the program.

const touchScreen = matchMedia('(pointer: coarse)');

export function wireKeys(section, terminal) {
  for (const button of section.querySelectorAll('.keys button')) {
    const key = button.dataset.key === 'interrupt' ? '\x03' : '\x04';
    button.addEventListener('click', () => {
      terminal.typed(key);
      if (!touchScreen.matches) {
        terminal.focus();
      }
    });
  }

  const form = section.querySelector('form.line');
  const field = form.querySelector('input');
  form.hidden = false;
  field.addEventListener('input', () => {
    if (terminal.running && !terminal.fromFile) {
      terminal.lineMode.setLine(field.value);
    }
  });
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    if (terminal.running && !terminal.fromFile) {
      terminal.lineMode.setLine(field.value);
      terminal.typed('\r');
    } else {
      terminal.typed('\r'); // runs an ended program again
    }
    field.value = '';
  });
}

// On a touch screen, a tap on the terminal brings up the keyboard for the field, not for the
// terminal's own input.
export function touchTyping(terminal, section) {
  if (!touchScreen.matches) {
    return false;
  }
  terminal.terminal.textarea?.setAttribute('inputmode', 'none');
  const field = section.querySelector('form.line input');
  section.querySelector('.terminal').onclick = () => field.focus();
  return true;
}
