import { EditorState } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { describe, expect, it } from 'vitest';
import { goToEditorLine, parseLineInput } from './goToEditorLine';

describe('parseLineInput', () => {
  it.each([
    [' 12 ', 12],
    ['007', 7],
    ['+5', undefined],
    ['5.0', undefined],
    ['1e3', undefined],
    ['', undefined],
    ['-1', undefined]
  ])('%j gives %s', (text, value) => {
    expect(parseLineInput(text)).toBe(value);
  });
});

describe('goToEditorLine', () => {
  const view = () =>
    new EditorView({ state: EditorState.create({ doc: Array.from({ length: 10 }, (_, i) => `line ${i + 1}`).join('\n') }) });

  it.each([
    [3.9, 3],
    [50, 10],
    [0, 1]
  ])('line %d puts the cursor at the start of line %d', (line, expected) => {
    const editor = view();
    let userEvent: string | undefined;
    editor.dispatch = ((spec: { userEvent?: string }) => {
      userEvent = spec.userEvent;
      EditorView.prototype.dispatch.call(editor, spec);
    }) as EditorView['dispatch'];
    expect(goToEditorLine(editor, line, false)).toBe(true);
    const head = editor.state.selection.main.head;
    expect(editor.state.doc.lineAt(head).number).toBe(expected);
    expect(head).toBe(editor.state.doc.line(expected).from);
    expect(userEvent).toBe('select.goToLine');
  });

  it('answers false without a view or a number', () => {
    expect(goToEditorLine(undefined, 3)).toBe(false);
    expect(goToEditorLine(view(), NaN)).toBe(false);
  });
});
