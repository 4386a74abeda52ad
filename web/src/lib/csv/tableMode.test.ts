import { undo, undoDepth } from '@codemirror/commands';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createEditorSession, createEditorState } from '$lib/editor/session';
import { editorState } from '$lib/state/editorState.svelte';
import { CsvTableMode } from './tableMode.svelte';

function setUp(text: string) {
  const session = createEditorSession();
  createEditorState(session, text, 'csv');
  const host = { editorSession: session, language: 'csv', text, onTableChanged: vi.fn() };
  return { session, mode: new CsvTableMode(host) };
}

afterEach(() => {
  vi.useRealTimers();
  editorState.csv.showTable = false;
});

describe('mirror queue', () => {
  it('writes at most two mirrors per pass, each its own undo step under its event', async () => {
    vi.useFakeTimers();
    const { session, mode } = setUp('a\n1');
    const texts = ['a\n2', 'a\n2\n3', 'b\n2\n3'];
    texts.forEach((text, version) => mode.onMirrorUpdate({ text, userEvent: 'input.table', version }));
    expect(session.state!.doc.toString()).toBe('a\n1');
    await vi.advanceTimersToNextTimerAsync();
    expect(session.state!.doc.toString()).toBe('a\n2\n3');
    await vi.advanceTimersToNextTimerAsync();
    expect(session.state!.doc.toString()).toBe('b\n2\n3');
    expect(undoDepth(session.state!)).toBe(3);
    let state = session.state!;
    undo({ state, dispatch: (tr) => (state = tr.state) });
    expect(state.doc.toString()).toBe('a\n2\n3');
  });

  it('a parse drops the queued mirrors and takes the parsed text outside the history', async () => {
    vi.useFakeTimers();
    const { session, mode } = setUp('a\n1');
    mode.onMirrorUpdate({ text: 'a\n9', userEvent: 'input.table', version: 1 });
    mode.onMirrorReset('a\n1\n2');
    await vi.runAllTimersAsync();
    expect(session.state!.doc.toString()).toBe('a\n1\n2');
    expect(undoDepth(session.state!)).toBe(0);
  });

  it('returning to text writes the queued mirrors first, and the flush adds no history when they agree', async () => {
    vi.useFakeTimers();
    const { session, mode } = setUp('a\n1');
    editorState.fileType = 'csv';
    editorState.csv.showTable = true;
    mode.tableInfo.liveMirrorEnabled = true;
    mode.view = {
      waitForPendingActions: async () => {},
      flushToTextHistory: async () => ({ text: 'a\n3', version: 2 })
    };
    mode.onMirrorUpdate({ text: 'a\n2', userEvent: 'input.table', version: 1 });
    mode.onMirrorUpdate({ text: 'a\n3', userEvent: 'delete.table.cell', version: 2 });
    const done = mode.requestShowTable(false);
    await vi.runAllTimersAsync();
    await done;
    expect(session.state!.doc.toString()).toBe('a\n3');
    expect(undoDepth(session.state!)).toBe(2);
    expect(editorState.csv.showTable).toBe(false);
  });
});
