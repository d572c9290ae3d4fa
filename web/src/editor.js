// The code editor: CodeMirror with line numbers, the library's tokens as highlighting, the
// library's messages as marks (underline, gutter, hover), and completion and hover of command
// and key names from the library's tables.

import { EditorState, StateEffect, StateField, RangeSetBuilder } from '@codemirror/state';
import {
  EditorView, Decoration, keymap, lineNumbers, highlightActiveLine, highlightActiveLineGutter,
  drawSelection, hoverTooltip, highlightSpecialChars,
} from '@codemirror/view';
import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';
import { autocompletion, completionKeymap } from '@codemirror/autocomplete';
import { lintGutter, setDiagnostics, lintKeymap } from '@codemirror/lint';
import { searchKeymap, highlightSelectionMatches } from '@codemirror/search';

/// Replaces the token marks: a list of { from, to, kind } in editor positions, in order.
export const setTokens = StateEffect.define();
/// Marks characters that the code page cannot hold: a list of { from, to }.
export const setUnmapped = StateEffect.define();

const tokenMarks = {};
function tokenMark(kind, extra) {
  const key = kind + (extra || '');
  if (!tokenMarks[key])
    tokenMarks[key] = Decoration.mark({ class: 'tok-' + kind + (extra ? ' ' + extra : '') });
  return tokenMarks[key];
}

const tokenField = StateField.define({
  create: () => ({ decorations: Decoration.none, tokens: [] }),
  update(value, tr) {
    let next = value;
    if (tr.docChanged) {
      next = { decorations: value.decorations.map(tr.changes), tokens: value.tokens,
               stale: true };
    }
    for (const e of tr.effects) {
      if (!e.is(setTokens)) continue;
      const builder = new RangeSetBuilder();
      for (const t of e.value) {
        if (t.to > t.from) builder.add(t.from, t.to, tokenMark(t.kind, t.unclosed ? 'unclosed' : ''));
      }
      next = { decorations: builder.finish(), tokens: e.value, stale: false };
    }
    return next;
  },
  provide: (f) => EditorView.decorations.from(f, (v) => v.decorations),
});

const unmappedMark = Decoration.mark({ class: 'not-in-code-page',
                                       attributes: { title: 'No code page 437 byte' } });
const unmappedField = StateField.define({
  create: () => Decoration.none,
  update(value, tr) {
    let next = value.map(tr.changes);
    for (const e of tr.effects) {
      if (!e.is(setUnmapped)) continue;
      next = Decoration.set(e.value.filter((u) => u.to > u.from)
          .map((u) => unmappedMark.range(u.from, u.to)));
    }
    return next;
  },
  provide: (f) => EditorView.decorations.from(f),
});

/// The token at `pos` of the last scan, or null.
export function tokenAt(state, pos) {
  const { tokens, stale } = state.field(tokenField);
  if (stale) return null;
  let lo = 0;
  let hi = tokens.length - 1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    const t = tokens[mid];
    if (t.to < pos) lo = mid + 1;
    else if (t.from > pos) hi = mid - 1;
    else return t;
  }
  return null;
}

export function scannedTokens(state) {
  return state.field(tokenField).tokens;
}

/// Completion of the word under the cursor as the scanner cut it: key names for the first
/// word of a definition (its key spec), command names for the others.
function completionSource(vocabulary) {
  const commands = vocabulary.commands.map((c) => ({
    label: c.name, type: 'function',
    detail: 'opcode ' + c.opcode + (c.operand === 'none' ? '' : ', then a ' + c.operand),
  }));
  const keys = vocabulary.keys.map((k) => ({
    label: k.name, type: 'keyword', detail: 'key code ' + k.keyCode,
  }));
  return (context) => {
    const { tokens, stale } = context.state.field(tokenField);
    if (stale) return null;
    const index = tokens.findIndex((t) => t.from < context.pos && context.pos <= t.to);
    const t = index >= 0 ? tokens[index] : null;
    if (!t) return context.explicit ? { from: context.pos, options: commands } : null;
    if (t.kind !== 'key' && t.kind !== 'command' && t.kind !== 'unknown') return null;
    const startsDefinition = t.definition >= 0 &&
        (index === 0 || tokens[index - 1].definition !== t.definition);
    const atKeySpec = t.kind === 'key' || startsDefinition;
    return { from: t.from, options: atKeySpec ? keys : commands };
  };
}

/// Hover of a command or key name: its table entry.
function tableHover(vocabulary) {
  const byOpcode = new Map(vocabulary.commands.map((c) => [c.opcode, c]));
  return hoverTooltip((view, pos) => {
    const t = tokenAt(view.state, pos);
    if (!t || (t.kind !== 'command' && t.kind !== 'key')) return null;
    let text;
    if (t.kind === 'command') {
      const c = byOpcode.get(t.code);
      if (!c) return null;
      text = c.name + ': opcode ' + c.opcode +
          (c.operand === 'none' ? '' : ', followed by a ' + c.operand);
    } else {
      const names = vocabulary.keys.filter((k) => k.keyCode === t.code).map((k) => k.name);
      text = (names.join(', ') || 'key') + ': key code ' + t.code;
    }
    return {
      pos: t.from, end: t.to, above: true,
      create() {
        const dom = document.createElement('div');
        dom.className = 'table-hover';
        dom.textContent = text;
        return { dom };
      },
    };
  });
}

/// A new editor in `parent`; `onChange(view)` after each change of the text, `onCursor(view)`
/// after each move of the cursor.
export function createEditor(parent, vocabulary, { onChange, onCursor, label }) {
  const state = EditorState.create({
    doc: '',
    extensions: [
      lineNumbers(),
      highlightActiveLineGutter(),
      highlightSpecialChars(),
      history(),
      drawSelection(),
      highlightActiveLine(),
      highlightSelectionMatches(),
      lintGutter(),
      tokenField,
      unmappedField,
      autocompletion({ override: [completionSource(vocabulary)], icons: false }),
      tableHover(vocabulary),
      EditorState.tabSize.of(8),
      EditorView.contentAttributes.of({ 'aria-label': label, spellcheck: 'false',
                                        autocapitalize: 'off', autocorrect: 'off' }),
      keymap.of([...completionKeymap, ...defaultKeymap, ...historyKeymap, ...searchKeymap,
                 ...lintKeymap]),
      EditorView.updateListener.of((update) => {
        if (update.docChanged) onChange(update.view);
        else if (update.selectionSet) onCursor(update.view);
      }),
    ],
  });
  return new EditorView({ state, parent });
}

export { setDiagnostics };
