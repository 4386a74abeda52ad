import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { EditorView } from '@codemirror/view';
import { installCore, settle } from '../../test/core';
import { applyEditorChange, attachEditorBindings, createEditorState } from '$lib/editor/session';
import { documentState } from './documentState.svelte';
import { appToast } from '$lib/notices/appToast';
import { DocumentController } from './documentController.svelte';
import { reportExternalOpenResult } from './externalOpen';
import { pressureSize, shrankEnough } from './memoryPressure';
import { cutAtCodePoint, normaliseLineBreaks } from './text';

type Handler = (args: Record<string, unknown>) => unknown;

function core(handlers: Record<string, Handler>) {
  return installCore((cmd, args) => {
    const handler = handlers[cmd];
    if (handler) return handler(args);
    return null;
  });
}

const emit = (name: string, payload: unknown) => window.__VORNALITH_IPC__!.event!(name, JSON.stringify(payload));

describe('document session', () => {
  let controller: DocumentController;
  beforeEach(() => {
    controller = new DocumentController();
  });
  afterEach(() => controller.stop());

  it('saves an untitled buffer once when Save is pressed twice quickly', async () => {
    let release: () => void = () => {};
    const calls = core({
      save_untitled_jotta: () =>
        new Promise((resolve) => {
          release = () => resolve({ path: '/notes/hello.py', documentId: 'doc-1', documentGeneration: 1, detectedLanguage: 'python' });
        })
    });
    controller.text = 'print("hello")';
    const first = controller.requestSave({ kind: 'save' });
    const second = controller.requestSave({ kind: 'save' });
    await settle();
    release();
    expect(await first).toBe(true);
    expect(await second).toBe(true);
    expect(calls.filter((call) => call.cmd === 'save_untitled_jotta')).toHaveLength(1);
    expect(controller.session).toMatchObject({ kind: 'saved', documentId: 'doc-1', lastSavedValue: 'print("hello")' });
    expect(documentState.saveInProgress).toBe(false);
  });

  it('raises the edit generation of a jotta with every change and never of a local file', async () => {
    const calls = core({});
    controller.trackTextChange('a');
    controller.trackTextChange('ab');
    controller.trackTextChange('ab');
    await settle();
    expect(calls.filter((call) => call.cmd === 'autosave_notify_changed').map((call) => call.args.generation)).toEqual([1, 2]);
    controller.session = { kind: 'saved', documentId: 'l', documentGeneration: 1, path: '/a.txt', source: 'local', lastSavedValue: 'ab', lastSavedEol: 'lf', lastSavedEncoding: 'utf-8' };
    controller.text = 'abc';
    controller.trackTextChange('abc');
    await settle();
    expect(calls.filter((call) => call.cmd === 'autosave_notify_changed')).toHaveLength(2);
    expect(controller.isDirty).toBe(true);
  });

  it('answers a content request and adopts the jotta the core created from it', async () => {
    const calls = core({});
    await controller.start();
    controller.text = 'first words';
    controller.trackTextChange('first words');
    emit('autosave://request-content', { requestId: 7 });
    await settle();
    expect(calls.find((call) => call.cmd === 'autosave_submit_content')?.args).toEqual({ requestId: 7, generation: 1, content: 'first words' });
    controller.text = 'first words and more';
    emit('autosave://document-created', { path: '/notes/first.txt', documentId: 'j-1', documentGeneration: 1, detectedLanguage: 'text' });
    expect(controller.session).toMatchObject({ kind: 'saved', documentId: 'j-1', source: 'jottas', lastSavedValue: 'first words' });
    emit('autosave://document-created', { path: '/notes/other.txt', documentId: 'j-2', documentGeneration: 1 });
    expect(controller.session).toMatchObject({ documentId: 'j-1' });
  });

  it('starts autosave of the first buffer with the line ending and encoding the settings give', async () => {
    const calls = core({ get_all_settings: () => ({ default_line_ending: 'crlf', default_encoding: 'windows-1252' }) });
    await controller.start();
    expect({ eol: controller.eol, encoding: controller.encoding }).toEqual({ eol: 'crlf', encoding: 'windows-1252' });
    expect(calls.filter((call) => call.cmd === 'autosave_activate_untitled').map((call) => call.args)).toEqual([
      { languageHint: 'auto', eol: 'crlf', encoding: 'windows-1252' }
    ]);
  });

  it('keeps the shown document when the encoding confirmation is declined', async () => {
    const calls = core({
      read_file_content: () => {
        throw { kind: 'encodingChoiceRequired', suggestedEncoding: 'windows-1252', reason: 'legacySingleByte', message: 'x' };
      }
    });
    const error = vi.spyOn(appToast, 'error');
    controller.text = 'shown text';
    const opening = controller.openDocument({ documentId: 'd', generation: 1, displayPath: '/tmp/legacy.txt', source: 'local' });
    await vi.waitFor(() => expect(controller.pendingConfirmation).toBeDefined());
    expect(controller.pendingConfirmation).toMatchObject({ encoding: 'windows-1252', reason: 'legacySingleByte' });
    controller.resolveEncodingConfirmation(false);
    await opening;
    expect(controller.text).toBe('shown text');
    expect(controller.session.kind).toBe('untitled');
    expect(calls.filter((call) => call.cmd === 'read_file_content')).toHaveLength(1);
    expect(error).not.toHaveBeenCalled();
  });

  it('opens a confirmed legacy file with LF breaks and the line ending the core reports', async () => {
    let reads = 0;
    const encoder = new TextEncoder();
    core({
      read_file_content: (args) => {
        reads += 1;
        if (args.encoding === null) throw { kind: 'encodingChoiceRequired', suggestedEncoding: 'windows-1252', reason: 'legacySingleByte' };
        return 'raw';
      },
      detect_by_filename: () => null,
      autosave_activate_document: () => ({ eol: 'crlf', encoding: 'windows-1252' })
    });
    // The read answers raw bytes, which travel as an ArrayBuffer.
    const handler = window.webkit!.messageHandlers!.vornalith!;
    const answer = handler.postMessage;
    handler.postMessage = async (message) => {
      const reply = await answer(message);
      return reply[0] && reply[1] === '"raw"' ? [true, encoder.encode('Café\r\nnaïve\r').buffer as ArrayBuffer, 0] : reply;
    };
    const opening = controller.openDocument({ documentId: 'd', generation: 1, displayPath: '/tmp/legacy.txt', source: 'local' });
    await vi.waitFor(() => expect(controller.pendingConfirmation).toBeDefined());
    controller.resolveEncodingConfirmation(true);
    await opening;
    expect(reads).toBe(2);
    expect(controller.text).toBe('Café\nnaïve\n');
    expect({ eol: controller.eol, encoding: controller.encoding, dirty: controller.isDirty }).toEqual({ eol: 'crlf', encoding: 'windows-1252', dirty: false });
  });
});

describe('files from outside', () => {
  it.each([
    [{ skippedCount: 1, acceptedCount: 1, newlyTrackedCount: 1 }, 'warning', '1 file could not be opened because it was invalid, unavailable, or too large.'],
    [{ skippedCount: 2, acceptedCount: 0, newlyTrackedCount: 0 }, 'warning', '2 files could not be opened because they were invalid, unavailable, or too large.'],
    [{ skippedCount: 0, acceptedCount: 2, newlyTrackedCount: 2, document: null }, 'error', 'The files were added to the library, but the last file could not be opened.'],
    [{ skippedCount: 0, acceptedCount: 3, newlyTrackedCount: 3 }, 'success', '3 files were added to the library.']
  ])('%j', (counts, kind, message) => {
    const spy = vi.spyOn(appToast, kind as 'warning');
    const document = { documentId: 'd', generation: 1, displayPath: '/a', source: 'local' as const };
    reportExternalOpenResult({ document, requestedCount: 3, ...counts } as never);
    expect(spy).toHaveBeenCalledWith(message);
  });

  it('shows nothing for one newly tracked file that opened', () => {
    const spies = (['warning', 'error', 'success'] as const).map((kind) => vi.spyOn(appToast, kind));
    reportExternalOpenResult({ document: { documentId: 'd', generation: 1, displayPath: '/a', source: 'local' }, requestedCount: 1, acceptedCount: 1, newlyTrackedCount: 1, skippedCount: 0 });
    spies.forEach((spy) => expect(spy).not.toHaveBeenCalled());
  });
});

describe('text helpers', () => {
  it('turns CR LF and lone CR into LF', () => {
    expect(normaliseLineBreaks('a\r\nb\rc\n')).toBe('a\nb\nc\n');
  });

  it('cuts the naming sample on a code-point boundary', () => {
    expect(cutAtCodePoint('ab\u{1F600}', 3)).toBe('ab');
    expect(cutAtCodePoint('abc\u{1F600}', 3)).toBe('abc');
    expect(cutAtCodePoint('ab', 3)).toBe('ab');
  });
});

describe('memory pressure after a shrink', () => {
  it.each([
    [8 * 1024 * 1024, 0, true],
    [8 * 1024 * 1024 - 1, 0, false],
    [8 * 1024 * 1024, 6 * 1024 * 1024, false],
    [16 * 1024 * 1024, 10 * 1024 * 1024, true],
    [16 * 1024 * 1024, 11 * 1024 * 1024, false]
  ])('%i units to %i units: %s', (before, after, expected) => {
    expect(shrankEnough(before, after)).toBe(expected);
  });

  it('sizes the buffer from used memory within its bounds', () => {
    const MiB = 1024 * 1024;
    expect(pressureSize(8000 * MiB, 1000 * MiB)).toBe(50 * MiB);
    expect(pressureSize(8000 * MiB, 100 * MiB)).toBe(20 * MiB);
    expect(pressureSize(8000 * MiB, 8000 * MiB)).toBe(150 * MiB);
    expect(pressureSize(600 * MiB, 8000 * MiB)).toBe(150 * MiB);
    expect(pressureSize(520 * MiB, 8000 * MiB)).toBe(130 * MiB);
  });
});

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
      setValue: (text) => (controller.text = text),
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
    const calls = core({});
    controller.text = big;
    controller.trackTextChange(big);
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
    core({
      autosave_flush_before_switch: () => {
        readOnlyDuringFlush.push(session.state!.readOnly);
        throw 'Disk full.';
      }
    });
    const error = vi.spyOn(appToast, 'error');
    await controller.start();
    emit('files://reset-to-blank', null);
    await vi.waitFor(() => expect(error).toHaveBeenCalledWith('Disk full.'));
    expect(readOnlyDuringFlush).toEqual([true]);
    expect(controller.editorSession).toBe(session);
    expect(session.state!.readOnly).toBe(false);
  });

  it('counts a typed change at once: the jotta turns dirty and a local file asks before closing', async () => {
    const calls = core({});
    controller.text = big;
    const view = bindEditor();
    view.dispatch({ changes: { from: 0, insert: '!' } });
    await settle();
    expect(calls.filter((call) => call.cmd === 'autosave_notify_changed').map((call) => call.args.generation)).toEqual([1]);
    view.destroy();
    controller.stop();

    controller = new DocumentController();
    controller.session = { kind: 'saved', documentId: 'l', documentGeneration: 1, path: '/big.txt', source: 'local', lastSavedValue: big, lastSavedEol: 'lf', lastSavedEncoding: 'utf-8' };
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
