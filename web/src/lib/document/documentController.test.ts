import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Text } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { answerRawText, emitCoreEvent, installCore, installCoreCommands, settle } from '../../test/core';
import { applyEditorChange, attachEditorBindings, createEditorState } from '$lib/editor/session';
import { appToast } from '$lib/notices/appToast';
import { dialogStore, type RefusedSaveChoice } from '$lib/state/dialogs.svelte';
import { DocumentController } from './documentController.svelte';

function answerRefusedSave(choice: RefusedSaveChoice) {
  const active = dialogStore.active;
  if (active.type !== 'refused-save') throw new Error(`dialog is ${active.type}`);
  active.resolve(choice);
}

describe('edits of a large document whose text reaches the page late', () => {
  const big = 'x'.repeat(5_000_000);
  let controller: DocumentController;
  beforeEach(() => {
    controller = new DocumentController();
  });
  afterEach(() => controller.stop());

  function bindEditor() {
    const session = controller.editorSession;
    const state = createEditorState(session, controller.text, 'text');
    attachEditorBindings(session, {
      setValue: (doc) => (controller.value = doc),
      setDocumentLength: () => {},
      setLineCount: () => {},
      setLine: () => {},
      setCol: () => {},
      setSelectionSize: () => {},
      onViewUpdate: () => {}
    });
    const view = new EditorView({ state });
    session.view = view;
    return view;
  }

  it('tells autosave about the edit before flushing the jotta it leaves', async () => {
    const calls = installCore();
    controller.text = big;
    controller.trackTextChange();
    const edited = big + '!';
    createEditorState(controller.editorSession, big, 'text');
    applyEditorChange(controller.editorSession, { from: big.length, insert: '!' }, { focus: false });
    await controller.startUntitledDocument();
    const sent = calls.filter((call) => ['autosave_notify_changed', 'autosave_flush_before_switch'].includes(call.cmd));
    expect(sent.map((call) => [call.cmd, call.args.generation])).toEqual([
      ['autosave_notify_changed', 1],
      ['autosave_notify_changed', 2],
      ['autosave_flush_before_switch', 2]
    ]);
    expect(sent[2].args.content).toBe(edited);
  });

  it('keeps the text from being edited while the flush before a switch runs, and gives it back when the flush fails', async () => {
    const session = controller.editorSession;
    createEditorState(session, 'draft', 'text');
    const readOnlyDuringFlush: boolean[] = [];
    installCoreCommands({
      autosave_flush_before_switch: () => {
        readOnlyDuringFlush.push(session.state!.readOnly);
        throw 'Disk full.';
      }
    });
    await controller.start();
    emitCoreEvent('files://reset-to-blank', null);
    await vi.waitFor(() => expect(dialogStore.active).toMatchObject({ type: 'refused-save', reason: 'Disk full.' }));
    answerRefusedSave('cancel');
    await settle();
    expect(readOnlyDuringFlush).toEqual([true]);
    expect(controller.editorSession).toBe(session);
    expect(session.state!.readOnly).toBe(false);
  });

  it('counts a typed change at once: the jotta turns dirty and a local file asks before closing', async () => {
    const calls = installCore();
    controller.text = big;
    const view = bindEditor();
    view.dispatch({ changes: { from: 0, insert: '!' } });
    await settle();
    expect(calls.filter((call) => call.cmd === 'autosave_notify_changed').map((call) => call.args.generation)).toEqual([1]);
    view.destroy();
    controller.stop();

    controller = new DocumentController();
    controller.session = { kind: 'saved', documentId: 'l', documentGeneration: 1, path: '/big.txt', source: 'local', lastSavedDoc: Text.of([big]), lastSavedEol: 'lf', lastSavedEncoding: 'utf-8' };
    controller.text = big;
    const local = bindEditor();
    expect(controller.isDirty).toBe(false);
    local.dispatch({ changes: { from: 0, insert: '!' } });
    expect(controller.isDirty).toBe(true);
    await vi.waitFor(() => expect(controller.text).toBe('!' + big), { timeout: 2000 });
    local.dispatch({ changes: { from: 0, to: 1 } });
    expect(controller.isDirty).toBe(true);
    await vi.waitFor(() => expect(controller.text).toBe(big), { timeout: 2000 });
    expect(controller.isDirty).toBe(false);
    local.destroy();
  });
});

describe('dirty tracking of a local file', () => {
  it('compares with the document it opened, which the editor shares, and turns clean again when an edit is undone', async () => {
    installCoreCommands({ read_file_content: () => 'raw', autosave_activate_document: () => ({ eol: 'lf', encoding: 'utf-8' }) });
    answerRawText('raw', 'one\ntwo\n');
    const controller = new DocumentController();
    await controller.openDocument({ documentId: 'l', generation: 1, displayPath: '/tmp/notes.txt', source: 'local' });
    const session = controller.editorSession;
    expect(controller.session.lastSavedDoc).toBe(session.state!.doc);
    applyEditorChange(session, { from: 0, insert: '!' }, { focus: false });
    controller.text = session.state!.doc.toString();
    expect(controller.isDirty).toBe(true);
    applyEditorChange(session, { from: 0, to: 1 }, { focus: false });
    controller.text = session.state!.doc.toString();
    expect(controller.isDirty).toBe(false);
    controller.changeLineEnding('crlf');
    expect(controller.isDirty).toBe(true);
    controller.stop();
  });
});

describe('a jotta whose text cannot be saved before the window leaves it', () => {
  const jotta = { kind: 'saved', documentId: 'j', documentGeneration: 1, path: '/notes/gone.md', source: 'jottas' } as const;
  let controller: DocumentController;
  beforeEach(() => {
    controller = new DocumentController();
    controller.session = { ...jotta, lastSavedDoc: Text.of(['old']), lastSavedEol: 'lf', lastSavedEncoding: 'utf-8' };
    createEditorState(controller.editorSession, 'typed text', 'text');
    dialogStore.active = { type: 'none' };
  });
  afterEach(() => controller.stop());

  // Every flush that would write is refused; leaving (the discard) is not.
  const refuseFlush = (args: Record<string, unknown>) => {
    if (args.discard !== true) throw 'Notes root must be a non-symlink directory: /home/u/Documents/Vornalith is a symbolic link.';
    return null;
  };

  it('says why at every refused attempt, and the user may stay', async () => {
    const calls = installCore((cmd, args) => (cmd === 'autosave_flush_before_switch' ? refuseFlush(args) : null));
    for (let attempt = 0; attempt < 2; attempt += 1) {
      const switching = controller.startUntitledDocument();
      await vi.waitFor(() => expect(dialogStore.active).toMatchObject({ type: 'refused-save', reason: expect.stringContaining('symbolic link') }));
      answerRefusedSave('cancel');
      await switching;
      expect(controller.session.kind).toBe('saved');
      expect(controller.currentText()).toBe('typed text');
    }
    expect(calls.filter((call) => call.cmd === 'autosave_flush_before_switch')).toHaveLength(2);
  });

  it('leaves without saving only when the user confirmed, forgetting the text in the core', async () => {
    const calls = installCore((cmd, args) => (cmd === 'autosave_flush_before_switch' ? refuseFlush(args) : null));
    const switching = controller.startUntitledDocument();
    await vi.waitFor(() => expect(dialogStore.active.type).toBe('refused-save'));
    answerRefusedSave('leave');
    await switching;
    expect(controller.session.kind).toBe('untitled');
    expect(calls.filter((call) => call.cmd === 'autosave_flush_before_switch').map((call) => call.args.discard)).toEqual([undefined, true]);
  });

  it('keeps the text with Save As, then switches', async () => {
    const calls = installCore((cmd, args) => {
      if (cmd === 'autosave_flush_before_switch') return refuseFlush(args);
      if (cmd === 'pick_save_document') return { documentId: 'k', generation: 1, displayPath: '/home/u/kept.md', source: 'local' };
      if (cmd === 'write_file_content') return { documentId: 'k', generation: 1, displayPath: '/home/u/kept.md', source: 'local' };
      return null;
    });
    const switching = controller.startUntitledDocument();
    await vi.waitFor(() => expect(dialogStore.active.type).toBe('refused-save'));
    answerRefusedSave('save-as');
    await switching;
    const written = calls.find((call) => call.cmd === 'write_file_content');
    expect(written?.args).toMatchObject({ documentId: 'k', content: 'typed text' });
    expect(calls.find((call) => call.cmd === 'pick_save_document')?.args).toMatchObject({ currentDocumentId: 'j' });
    expect(controller.session.kind).toBe('untitled');
    expect(calls.some((call) => call.args.discard === true)).toBe(false);
  });
});
