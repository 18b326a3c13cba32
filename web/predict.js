// Predict, then see: with the switch "Predict each step" on, each Step runs its line but holds back
// what it did. The learner is asked which variables the line changed and to what, in a field a
// variable, each filled in with its value before the line; Check (or Enter) then shows the row, each
// value marked right or wrong, in words as well as by colour, and the tally of the steps predicted. A
// value is right when it is the same value, whatever its form: 2.50 for 2.5, 'a' or 97 for a
// character, true or 1. Continue and breakpoints ask nothing.

const escapes = { 0: 0, a: 7, b: 8, t: 9, n: 10, v: 11, f: 12, r: 13, '\\': 92, "'": 39, '"': 34 };

// The value that `text` stands for, of a variable of `kind`, in the form the table gives as well:
// a number, true or false, or a character's code; undefined for none, null for an empty field.
export function valueOf(kind, text) {
  const written = text.trim();
  if (written === '') {
    return null;
  }
  if (kind === 'truth') {
    return { true: 1, false: 0, 1: 1, 0: 0 }[written.toLowerCase()];
  }
  if (kind === 'character' || kind === 'code') {
    // '\n' 10, as the table shows it; 'a' or a; \n; or the code alone.
    const shown = written.match(/^'(.*)'(?:\s+(-?\d+))?$/s);
    const character = shown ? shown[1] : /^-?\d+$/.test(written) ? null : written;
    if (character === null) {
      const code = Number(written);
      return kind === 'character' ? ((code % 256) + 256) % 256 : code;
    }
    const code = character.length === 2 && character[0] === '\\' ? escapes[character[1]]
      : [...character].length === 1 && character.codePointAt(0) < 256 ? character.codePointAt(0) : undefined;
    return code;
  }
  if (!/^[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?$|^[+-]?infinity$/i.test(written)) {
    return undefined;
  }
  const number = Number(written.replace(/infinity/i, 'Infinity'));
  if (kind === 'single') {
    return Math.fround(number);
  }
  return Number.isInteger(number) ? number : undefined;
}

// Whether `predicted` stands for the value shown as `shown`.
export function sameValue(kind, predicted, shown) {
  const expected = valueOf(kind, shown);
  const given = valueOf(kind, predicted);
  return given !== undefined && given === expected;
}

export class Predicting {
  // The switch in `section`'s stepping bar, and the question below it about the variables that
  // `description` names; `variables` (variables.js) holds back its rows while the learner answers.
  constructor(section, description, variables) {
    this.description = description;
    this.variables = variables;
    this.asked = 0;
    this.right = 0;
    const bar = section.querySelector('.stepping');
    this.stepButton = bar.querySelector('.step');
    this.switch = document.createElement('button');
    this.switch.type = 'button';
    this.switch.className = 'predict';
    this.switch.textContent = 'Predict each step';
    this.switch.setAttribute('aria-pressed', 'false');
    this.switch.addEventListener('click', () => this.turn(!this.on));
    bar.querySelector('.stopped').before(this.switch, ' ');
    this.form = document.createElement('form');
    this.form.className = 'prediction';
    this.form.hidden = true;
    this.form.noValidate = true;
    this.question = document.createElement('p');
    this.question.className = 'question';
    this.question.id = `${section.id}-question`;
    this.form.setAttribute('aria-labelledby', this.question.id);
    this.fields = description.variables.map(({ name }) => {
      const label = document.createElement('label');
      const field = document.createElement('input');
      field.type = 'text';
      field.autocomplete = 'off';
      field.spellcheck = false;
      field.setAttribute('autocapitalize', 'off');
      const mark = document.createElement('span');
      mark.className = 'mark';
      mark.id = `${section.id}-predicted-${name}`;
      field.setAttribute('aria-describedby', mark.id);
      label.append(Object.assign(document.createElement('code'), { textContent: name }), ' ', field, ' ', mark);
      return { label, field, mark };
    });
    const check = document.createElement('button');
    this.checkButton = check;
    check.type = 'submit';
    check.className = 'check';
    check.textContent = 'Check';
    const nothing = document.createElement('button');
    nothing.type = 'button';
    nothing.className = 'nothing';
    nothing.textContent = 'Nothing changes';
    nothing.addEventListener('click', () => {
      this.fields.forEach(({ field }, index) => {
        field.value = this.before[index];
      });
      this.form.requestSubmit();
    });
    this.tally = document.createElement('p');
    this.tally.className = 'tally';
    this.tally.setAttribute('role', 'status');
    const buttons = document.createElement('div');
    buttons.append(check, ' ', nothing);
    this.form.append(this.question, ...this.fields.map(({ label }) => label), buttons);
    bar.append(this.form, this.tally);
    this.form.addEventListener('submit', (event) => {
      event.preventDefault();
      this.check();
    });
    this.answered = null;
  }

  get on() {
    return this.switch.getAttribute('aria-pressed') === 'true';
  }

  turn(on) {
    this.switch.setAttribute('aria-pressed', String(on));
    if (!on && this.answered) {
      this.check();
    }
  }

  // A run begins: the tally starts again.
  started() {
    this.asked = 0;
    this.right = 0;
    this.tally.textContent = '';
    this.cancel();
  }

  // A question left unanswered when the run ends or another begins.
  cancel() {
    if (this.answered) {
      this.form.hidden = true;
      const answered = this.answered;
      this.answered = null;
      this.variables.release();
      answered();
    }
  }

  // Asks what line `line` changed, the values `before` it and `after` it known (as the table shows
  // them); settles once the learner has checked. Nothing where the switch is off.
  ask(line, before, after) {
    if (!this.on) {
      return null;
    }
    this.variables.holding = true;
    this.before = before;
    this.after = after;
    this.question.textContent = `Line ${line} ran. What are the values now? Change those that line ${line} changed.`;
    this.fields.forEach(({ label, field, mark }, index) => {
      field.value = before[index];
      field.readOnly = false;
      field.placeholder = before[index] === '' ? 'not declared' : '';
      field.removeAttribute('aria-invalid');
      label.className = '';
      mark.textContent = '';
    });
    this.form.hidden = false;
    this.fields[0].field.focus();
    return new Promise((resolve) => {
      this.answered = resolve;
    });
  }

  // Marks each value right or wrong, counts the step and shows the row.
  check() {
    if (!this.answered) {
      return;
    }
    const kinds = this.description.variables.map(({ kind }) => kind);
    let wrong = 0;
    this.fields.forEach(({ label, field, mark }, index) => {
      const right = field.value.trim() === this.after[index] || sameValue(kinds[index], field.value, this.after[index]);
      label.className = right ? 'right' : 'wrong';
      field.setAttribute('aria-invalid', String(!right));
      mark.textContent = right ? '\u2713 right' : `\u2717 wrong: it is ${this.after[index] || 'not declared'}`;
      wrong += right ? 0 : 1;
      field.readOnly = true;
    });
    ++this.asked;
    this.right += wrong === 0 ? 1 : 0;
    const values = this.fields.length;
    this.tally.textContent = `${values - wrong} of ${values} values right; ${this.right} of ${this.asked} ` +
      `${this.asked === 1 ? 'step' : 'steps'} right`;
    const answered = this.answered;
    this.answered = null;
    this.variables.release();
    answered();
    this.stepButton.focus({ preventScroll: true });
  }
}
