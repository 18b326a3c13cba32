// A program's Main.cpp as a learner changes it, in place of the source view (source.js): CodeMirror
// (vendor/codemirror/editor.js), with the highlighting, line numbers and folded repeated blocks of that
// view, its undo, search and indenting keys (Escape, then Tab, leaves it), clang's messages at their
// lines, and the same ways to stop at a line: a click at a line's number, or F9 at the cursor's line,
// where the version that runs can stop. It stands in for the source view beside the stepping: it
// marks the line the program is stopped before or waits in, and the line of a row chosen.
import {
  Decoration, EditorState, HighlightStyle, tags, EditorView, GutterMarker, RangeSet, StateEffect, StateField, bracketMatching, cpp,
  defaultKeymap, drawSelection, foldEffect, foldGutter, foldKeymap, foldService, gutter,
  highlightActiveLine, highlightActiveLineGutter, highlightSelectionMatches, highlightSpecialChars, history,
  historyKeymap, indentOnInput, indentWithTab, keymap, lineNumbers, lintGutter, searchKeymap, setDiagnostics,
  syntaxHighlighting,
} from './vendor/codemirror/editor.js';

export const breakpointKey = 'F9';

// The source view's colours (watch.css), which read at 4.5:1 and more in both schemes: CodeMirror's own
// do not everywhere.
const highlighting = HighlightStyle.define([
  { tag: [tags.comment, tags.lineComment, tags.blockComment], color: 'light-dark(#5c6370, #9da5b4)',
    fontStyle: 'italic' },
  { tag: [tags.keyword, tags.typeName, tags.standard(tags.name), tags.processingInstruction, tags.meta,
    tags.controlKeyword, tags.modifier, tags.definitionKeyword, tags.operatorKeyword],
  color: 'light-dark(#8a2be2, #d7a6ff)' },
  { tag: [tags.string, tags.number, tags.bool, tags.null, tags.character, tags.literal, tags.atom],
    color: 'light-dark(#a0430a, #f0a070)' },
  { tag: [tags.function(tags.variableName), tags.definition(tags.variableName)],
    color: 'light-dark(#0b5cad, #8ab4f8)' },
]);

// The blocks the programs repeat, `//// name ////` to `//// end of name ////`: folded to their first line.
const marker = /^\s*\/\/\/\/ (.*) \/\/\/\/\s*$/;
function blockAt(state, from) {
  const first = state.doc.lineAt(from);
  const opened = first.text.match(marker);
  if (!opened || opened[1].startsWith('end of ')) {
    return null;
  }
  const title = opened[1].replace(/:.*/, '');
  for (let number = first.number + 1; number <= state.doc.lines; number += 1) {
    const line = state.doc.line(number);
    if (line.text.match(marker)?.[1] === `end of ${title}`) {
      return { from: first.to, to: line.to };
    }
  }
  return null;
}

// The lines with a breakpoint, moved with the text as it changes.
const toggled = StateEffect.define({ map: (value, mapping) => ({ pos: mapping.mapPos(value.pos), on: value.on }) });
const cleared = StateEffect.define();
const breakpointMarker = new class extends GutterMarker {
  toDOM() {
    const dot = document.createElement('span');
    dot.className = 'breakpoint';
    dot.textContent = '●';
    return dot;
  }
}();
const breakpointField = StateField.define({
  create: () => RangeSet.empty,
  update(set, transaction) {
    let next = set.map(transaction.changes);
    for (const effect of transaction.effects) {
      if (effect.is(cleared)) {
        next = RangeSet.empty;
      } else if (effect.is(toggled)) {
        next = effect.value.on ? next.update({ add: [breakpointMarker.range(effect.value.pos)] })
          : next.update({ filter: (from) => from !== effect.value.pos });
      }
    }
    return next;
  },
});

// The marked lines: the one about to run or waited in, and the row chosen's.
const marked = StateEffect.define();
const picked = StateEffect.define();
const lineMark = (className, current) => Decoration.line({
  attributes: current ? { class: className, 'aria-current': 'true' } : { class: className },
});
const markField = (effect, className, current) => StateField.define({
  create: () => ({ line: 0, set: Decoration.none }),
  update(value, transaction) {
    for (const each of transaction.effects) {
      if (each.is(effect)) {
        const line = each.value;
        return { line, set: line && line <= transaction.state.doc.lines
          ? Decoration.set([lineMark(className, current).range(transaction.state.doc.line(line).from)])
          : Decoration.none };
      }
    }
    return { line: value.line, set: value.set.map(transaction.changes) };
  },
  provide: (field) => EditorView.decorations.from(field, (value) => value.set),
});
const markedField = markField(marked, 'cm-marked', true);
const pickedField = markField(picked, 'cm-picked', false);

export class Editor {
  // An editor of `text` in `holder`, labelled `label`; `changed` is told of each change of the text.
  constructor(holder, text, label, changed) {
    this.lines = new Set(); // where the version that runs can stop
    this.onToggle = () => {}; // given a line and whether it now has a breakpoint
    const toggleAt = (view, pos) => {
      const line = view.state.doc.lineAt(pos);
      if (!this.lines.has(line.number)) {
        return false;
      }
      let on = true;
      view.state.field(breakpointField).between(line.from, line.from, () => {
        on = false;
      });
      view.dispatch({ effects: toggled.of({ pos: line.from, on }) });
      this.onToggle(line.number, on);
      return true;
    };
    this.view = new EditorView({
      parent: holder,
      state: EditorState.create({
        doc: text,
        extensions: [
          breakpointField,
          gutter({
            class: 'cm-breakpoints',
            markers: (view) => view.state.field(breakpointField),
            initialSpacer: () => breakpointMarker,
            domEventHandlers: { mousedown: (view, line) => toggleAt(view, line.from) },
          }),
          lineNumbers({ domEventHandlers: { mousedown: (view, line) => toggleAt(view, line.from) } }),
          foldGutter(),
          foldService.of((state, from) => blockAt(state, from)),
          lintGutter(),
          highlightActiveLineGutter(),
          highlightSpecialChars(),
          history(),
          drawSelection(),
          indentOnInput(),
          syntaxHighlighting(highlighting),
          bracketMatching(),
          highlightActiveLine(),
          highlightSelectionMatches(),
          markedField,
          pickedField,
          cpp(),
          keymap.of([
            { key: breakpointKey, run: (view) => toggleAt(view, view.state.selection.main.head) || true },
            ...defaultKeymap, ...historyKeymap, ...searchKeymap, ...foldKeymap, indentWithTab,
          ]),
          // In the order of Tab, as the text that scrolls its box (so checkers see the box reachable).
          EditorView.contentAttributes.of({ 'aria-label': label, tabindex: '0' }),
          EditorView.updateListener.of((update) => {
            if (update.docChanged) {
              changed(this.text);
            }
          }),
        ],
      }),
    });
    this.foldBlocks();
  }

  get text() {
    return this.view.state.doc.toString();
  }

  // Puts `text` in place of the whole, as one change that undo takes back.
  replace(text) {
    this.view.dispatch({ changes: { from: 0, to: this.view.state.doc.length, insert: text } });
    this.foldBlocks();
  }

  foldBlocks() {
    const { state } = this.view;
    const effects = [];
    for (let number = 1; number <= state.doc.lines; number += 1) {
      const block = blockAt(state, state.doc.line(number).from);
      if (block) {
        effects.push(foldEffect.of(block));
      }
    }
    this.view.dispatch({ effects });
  }

  focus() {
    this.view.focus();
  }

  // clang's messages, each at its line: [{ line, column, severity, message }].
  diagnose(diagnostics) {
    const { doc } = this.view.state;
    this.view.dispatch(setDiagnostics(this.view.state, diagnostics.filter(({ line }) => line >= 1 && line <= doc.lines)
      .map(({ line, column, severity, message }) => {
        const at = doc.line(line);
        const from = Math.min(at.from + Math.max(column - 1, 0), at.to);
        return { from, to: Math.min(from + 1, at.to), severity, message };
      })));
  }

  // The lines where the version that runs can stop; breakpoints elsewhere are dropped.
  setLines(lines) {
    this.lines = new Set(lines);
    const kept = this.breakpoints();
    this.view.dispatch({ effects: [cleared.of(null), ...kept.map((line) => toggled.of({
      pos: this.view.state.doc.line(line).from, on: true }))] });
  }

  // What source.js's view does, for the stepping: the marked lines, breakpoints, a line's text.
  mark(line) {
    if (this.view.state.field(markedField).line !== line) {
      this.view.dispatch({ effects: marked.of(line) });
      this.show(line);
    }
  }

  pick(line) {
    this.view.dispatch({ effects: picked.of(line) });
    this.show(line);
  }

  setBreakpoint(line, on) {
    if (!this.lines.has(line) || line > this.view.state.doc.lines || this.breakpoints().includes(line) === on) {
      return;
    }
    this.view.dispatch({ effects: toggled.of({ pos: this.view.state.doc.line(line).from, on }) });
    this.onToggle(line, on);
  }

  breakpoints() {
    const lines = [];
    const { doc } = this.view.state;
    this.view.state.field(breakpointField).between(0, doc.length, (from) => {
      const number = doc.lineAt(from).number;
      if (this.lines.has(number)) {
        lines.push(number);
      }
    });
    return lines;
  }

  // A line as the stepping asks for one: its text, and a way to bring it into view.
  line(number) {
    if (!number || number > this.view.state.doc.lines) {
      return null;
    }
    return { textContent: this.view.state.doc.line(number).text, scrollIntoView: () => this.show(number) };
  }

  show(line) {
    if (line && line <= this.view.state.doc.lines) {
      this.view.dispatch({ effects: EditorView.scrollIntoView(this.view.state.doc.line(line).from, { y: 'nearest' }) });
    }
  }
}
