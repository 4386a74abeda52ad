import { undo, undoDepth } from '@codemirror/commands';
import { EditorSelection, type Text } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  applyEditorChange,
  attachEditorBindings,
  createEditorSession,
  createEditorState,
  detachEditorBindings,
  flushPendingValuePush,
  replaceEditorDocument,
  type EditorBindings,
  type EditorSession
} from './session';

function recorder() {
  const pushes: string[] = [];
  const docs: Text[] = [];
  const figures = { length: 0, lines: 0, line: 0, col: 0, selection: 0 };
  const bindings: EditorBindings = {
    setValue: (doc) => {
      docs.push(doc);
      pushes.push(doc.toString());
    },
    setDocumentLength: (length) => (figures.length = length),
    setLineCount: (lines) => (figures.lines = lines),
    setLine: (line) => (figures.line = line),
    setCol: (col) => (figures.col = col),
    setSelectionSize: (size) => (figures.selection = size),
    onViewUpdate: () => {}
  };
  return { pushes, docs, figures, bindings };
}

function sessionWith(text: string) {
  const session = createEditorSession();
  createEditorState(session, text, 'text');
  const record = recorder();
  attachEditorBindings(session, record.bindings);
  return { session, ...record };
}

describe('text synchronisation', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('pushes a text below 5,000,000 units with every change, as the editor\'s own document', () => {
    const { session, pushes, docs, figures } = sessionWith('x'.repeat(4_999_998));
    pushes.length = 0;
    applyEditorChange(session, { from: 0, insert: 'y' });
    expect(pushes).toHaveLength(1);
    expect(pushes[0].length).toBe(4_999_999);
    expect(docs.at(-1)).toBe(session.state!.doc);
    expect(figures.length).toBe(4_999_999);
  });

  it('pushes a text of 5,000,000 units 300 ms after the last change, figures at once', () => {
    const { session, pushes, figures } = sessionWith('x'.repeat(4_999_999));
    pushes.length = 0;
    applyEditorChange(session, { from: 0, insert: 'a\n' });
    expect(figures).toMatchObject({ length: 5_000_001, lines: 2 });
    vi.advanceTimersByTime(200);
    applyEditorChange(session, { from: 0, insert: 'b' });
    vi.advanceTimersByTime(299);
    expect(pushes).toHaveLength(0);
    vi.advanceTimersByTime(1);
    expect(pushes).toHaveLength(1);
    expect(pushes[0].startsWith('ba\nx')).toBe(true);
  });

  it('flushes a pending push at once and drops it when the bindings go', () => {
    const { session, pushes, bindings } = sessionWith('x'.repeat(5_000_000));
    pushes.length = 0;
    applyEditorChange(session, { from: 0, insert: 'a' });
    flushPendingValuePush(session);
    expect(pushes).toHaveLength(1);
    applyEditorChange(session, { from: 0, insert: 'b' });
    detachEditorBindings(session);
    vi.advanceTimersByTime(1000);
    expect(pushes).toHaveLength(1);
    attachEditorBindings(session, bindings);
    vi.advanceTimersByTime(300);
    expect(pushes[1].startsWith('ba')).toBe(true);
  });

  it('reports the main cursor in code units and the sum of all ranges', () => {
    const { session, figures } = sessionWith('\t\u{1F600}ab\nline two');
    applyEditorChange(session, [], { selection: { anchor: 4 } });
    expect(figures).toMatchObject({ line: 1, col: 5, selection: 0 });
    applyEditorChange(session, [], {
      selection: EditorSelection.create([EditorSelection.range(0, 3), EditorSelection.range(6, 10)], 1)
    });
    expect(figures).toMatchObject({ line: 2, col: 5, selection: 7 });
  });
});

describe('changes made by the page', () => {
  let session: EditorSession;
  beforeEach(() => {
    session = createEditorSession();
    createEditorState(session, 'one two', 'text');
  });

  it('leaves no undo step when the text is unchanged', () => {
    expect(replaceEditorDocument(session, 'one two')).toBe(false);
    expect(undoDepth(session.state!)).toBe(0);
  });

  it('answers false without a state', () => {
    expect(replaceEditorDocument(createEditorSession(), 'x')).toBe(false);
    expect(applyEditorChange(createEditorSession(), { from: 0, insert: 'x' })).toBe(false);
  });

  it('keeps a separate undo step apart from typing around it, and can leave history alone', () => {
    const view = new EditorView({ state: session.state!, parent: document.body });
    session.view = view;
    view.dispatch({ changes: { from: 7, insert: '!' }, userEvent: 'input.type' });
    applyEditorChange(session, { from: 0, to: 3, insert: 'ONE' }, { separateUndoStep: true, focus: false });
    view.dispatch({ changes: { from: 8, insert: '?' }, userEvent: 'input.type' });
    expect(undoDepth(view.state)).toBe(3);
    applyEditorChange(session, { from: 0, insert: '>' }, { addToHistory: false, focus: false });
    expect(undoDepth(view.state)).toBe(3);
    undo(view);
    undo(view);
    expect(view.state.doc.toString()).toBe('>one two!');
    view.destroy();
  });
});

describe('pushes that would repeat the page\'s own text', () => {
  it('does not push the text the state was built from, nor the same document twice', () => {
    const { session, pushes, bindings } = sessionWith('built from the page');
    expect(pushes).toEqual([]);
    detachEditorBindings(session);
    attachEditorBindings(session, bindings);
    flushPendingValuePush(session);
    expect(pushes).toEqual([]);
    applyEditorChange(session, { from: 0, insert: '>' });
    flushPendingValuePush(session);
    expect(pushes).toEqual(['>built from the page']);
  });
});
