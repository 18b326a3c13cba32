// What the editor (editor.js) takes from CodeMirror's packages, which import each other by name:
// build-site.mjs bundles this file and them into one module, vendor/codemirror/editor.js, which the
// page fetches only when a learner asks to change a program.
export { Decoration, EditorView, GutterMarker, drawSelection, gutter, highlightActiveLine,
  highlightActiveLineGutter, highlightSpecialChars, keymap, lineNumbers } from '@codemirror/view';
export { Compartment, EditorState, RangeSet, StateEffect, StateField } from '@codemirror/state';
export { cpp } from '@codemirror/lang-cpp';
export { lintGutter, setDiagnostics } from '@codemirror/lint';
export { defaultKeymap, history, historyKeymap, indentWithTab, redo, undo } from '@codemirror/commands';
export { highlightSelectionMatches, searchKeymap } from '@codemirror/search';
export { tags } from '@lezer/highlight';
export { HighlightStyle, bracketMatching, foldEffect, foldGutter, foldKeymap, foldService, indentOnInput,
  syntaxHighlighting } from '@codemirror/language';
