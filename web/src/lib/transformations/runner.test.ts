import { EditorSelection, EditorState } from '@codemirror/state';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installCore, settle } from '../../test/core';
import type { EditorSession } from '$lib/editor/session';
import { appToast } from '$lib/notices/appToast';
import { editorState } from '$lib/state/editorState.svelte';
import { runTransformation, transformRun, type TransformDocument } from './runner.svelte';

vi.mock('$lib/notices/appToast', () => ({
  appToast: { success: vi.fn(), info: vi.fn(), error: vi.fn() }
}));

function documentWith(text: string, from: number, to = from) {
  const session: EditorSession = {
    state: EditorState.create({ doc: text, selection: EditorSelection.single(from, to) })
  };
  const languages: string[] = [];
  const document: TransformDocument = {
    key: 'doc-1',
    editorSession: session,
    indentConfig: { indentMode: 'tab', indentSize: 4 },
    setOutputLanguage: (language) => languages.push(language)
  };
  return { session, document, languages };
}

/** A core whose execute_transformation streams `result` in two chunks, after `gate` resolves. */
function coreAnswering(result: string, gate: Promise<void> = Promise.resolve()) {
  return installCore(async (cmd, args) => {
    if (cmd !== 'execute_transformation') return null;
    await gate;
    const channel = Number(String(args.onEvent).split(':')[1]);
    const half = Math.floor(result.length / 2);
    const send = (seq: number, message: unknown) => window.__VORNALITH_IPC__!.channel!(channel, seq, JSON.stringify(message));
    send(0, { type: 'progress', current: 1, total: 2 });
    send(1, { type: 'chunk', index: 1, text: result.slice(half) });
    send(2, { type: 'chunk', index: 0, text: result.slice(0, half) });
    return { kind: 'replace-text', chunkCount: 2, message: 'Done it.', level: 'success' };
  });
}

describe('runTransformation', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    editorState.loader.visible = false;
    editorState.csv.showTable = false;
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.clearAllMocks();
  });

  it('replaces the selection with the joined chunks and sends parameters only to formatters', async () => {
    const calls = coreAnswering('ab\r\ncd');
    const { session, document } = documentWith('keep sel', 5, 8);
    await expect(runTransformation('text.uppercase', document)).resolves.toBe(true);
    expect(session.state!.doc.toString()).toBe('keep ab\ncd');
    expect(appToast.success).toHaveBeenCalledWith('Done it.');
    const request = calls.find((call) => call.cmd === 'execute_transformation')!.args.request as Record<string, unknown>;
    expect(request).toEqual({ actionId: 'text.uppercase', text: 'sel', requestId: expect.any(Number) });

    const { document: other } = documentWith('{}', 0);
    await runTransformation('json.format', other);
    const format = calls.filter((call) => call.cmd === 'execute_transformation').at(-1)!.args.request as Record<string, unknown>;
    expect(format.params).toEqual({ indentConfig: { indentMode: 'tab', indentSize: 4 } });
    expect(format.requestId).toBeGreaterThan(request.requestId as number);
  });

  it('inserts at the cursor with an empty text and switches the language after a whole-document run', async () => {
    const calls = coreAnswering('id-1');
    const { session, document, languages } = documentWith('ab', 1);
    await runTransformation('generate.uuid-v4', document);
    expect((calls.at(-1)!.args.request as Record<string, unknown>).text).toBe('');
    expect(session.state!.doc.toString()).toBe('aid-1b');
    expect(session.state!.selection.main.head).toBe(5);

    const csv = documentWith('a,b\n1,2\n', 2);
    await runTransformation('csv.to-json', csv.document);
    expect(csv.session.state!.doc.toString()).toBe('id-1');
    expect(csv.languages).toEqual(['json']);
  });

  it('allows one run at a time and drops a result whose document changed meanwhile', async () => {
    let open!: () => void;
    coreAnswering('NEW', new Promise<void>((resolve) => (open = resolve)));
    const { session, document } = documentWith('old text', 0, 3);
    const first = runTransformation('text.uppercase', document);
    await settle();
    await expect(runTransformation('text.lowercase', document)).resolves.toBe(false);

    session.state = session.state!.update({ changes: { from: 8, insert: '!' } }).state;
    open();
    await expect(first).resolves.toBe(false);
    expect(session.state!.doc.toString()).toBe('old text!');
    expect(appToast.info).toHaveBeenCalledWith('The document changed while the transformation ran, so its result was not applied.');
  });

  it('a run the user cancelled from the overlay ends without a notice and leaves the text', async () => {
    let fail!: (reason: unknown) => void;
    const calls = installCore((cmd) =>
      cmd === 'execute_transformation' ? new Promise((_, reject) => (fail = reject)) : null
    );
    const { session, document } = documentWith('abc', 0, 3);
    const run = runTransformation('hash.sha-512', document);
    await settle();
    expect(transformRun.cancel).toBeDefined();
    transformRun.cancel!();
    await settle();
    const request = calls.find((call) => call.cmd === 'execute_transformation')!.args.request as Record<string, unknown>;
    expect(calls.find((call) => call.cmd === 'cancel_transformation')!.args).toEqual({ requestId: request.requestId });
    fail('Transformation cancelled.');
    await expect(run).resolves.toBe(false);
    expect(appToast.error).not.toHaveBeenCalled();
    expect(transformRun.cancel).toBeUndefined();
    expect(session.state!.doc.toString()).toBe('abc');
  });

  it.each([
    ['at once', 0, 150],
    ['while the palette took 100 ms to leave the screen', 100, 50],
    ['while the palette took longer than the delay to leave', 400, 0]
  ])('shows the overlay 150 ms after the choice, chosen %s', async (_, chosenAgo, overlayAfter) => {
    let fail!: (reason: unknown) => void;
    installCore((cmd) => (cmd === 'execute_transformation' ? new Promise((_, reject) => (fail = reject)) : null));
    const { document } = documentWith('abc', 0, 3);
    const run = runTransformation('hash.sha-512', document, performance.now() - chosenAgo);
    await settle();
    if (overlayAfter > 0) {
      vi.advanceTimersByTime(overlayAfter - 1);
      expect(editorState.loader.visible).toBe(false);
    }
    vi.advanceTimersByTime(overlayAfter > 0 ? 1 : 0);
    expect(editorState.loader.visible).toBe(true);

    fail('Transformation failed.');
    await run;
    vi.runAllTimers();
    expect(editorState.loader.visible).toBe(false);
  });

  it('shows the command error unless the user cancelled, and refuses unknown identifiers', async () => {
    installCore((cmd) => {
      if (cmd === 'execute_transformation') throw 'Transformation cancelled.';
      return null;
    });
    const { session, document } = documentWith('abc', 0, 3);
    await expect(runTransformation('hash.md5', document)).resolves.toBe(false);
    expect(appToast.error).toHaveBeenCalledWith('Transformation cancelled.');
    expect(session.state!.doc.toString()).toBe('abc');

    await expect(runTransformation('hash.md6', document)).resolves.toBe(false);
    expect(appToast.error).toHaveBeenCalledWith('Unknown transformation.');
  });
});
