import { EditorState, Text } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { IpcMessage } from '$lib/bridge/host';
// jsdom's typed arrays come from another realm than the encoder's; the bridge tells raw bodies from
// argument records with instanceof, so the test's encoder must answer this realm's arrays.
vi.hoisted(() => {
  const RealmEncoder = globalThis.TextEncoder;
  globalThis.TextEncoder = class extends RealmEncoder {
    encode(text?: string) {
      return new Uint8Array(super.encode(text));
    }
  } as typeof TextEncoder;
});

import { chunkEnd, copyChunkUnits, copyEditorRange, copySizeText, cutEditorSelection } from './clipboardClient';

describe('chunk cutting', () => {
  const doc = (text: string) => Text.of(text.split('\n'));

  it('sends exactly 1,048,576 units as one chunk and one unit more as two', () => {
    const exact = doc('a'.repeat(copyChunkUnits));
    expect(chunkEnd(exact, 0, exact.length)).toBe(copyChunkUnits);
    const more = doc('a'.repeat(copyChunkUnits + 1));
    expect(chunkEnd(more, 0, more.length)).toBe(copyChunkUnits);
    expect(chunkEnd(more, copyChunkUnits, more.length)).toBe(copyChunkUnits + 1);
  });

  it('never splits a surrogate pair', () => {
    const text = doc('a'.repeat(copyChunkUnits - 1) + '\u{1F600}' + 'b');
    const end = chunkEnd(text, 0, text.length);
    expect(end).toBe(copyChunkUnits - 1);
    expect(chunkEnd(text, end, text.length)).toBe(text.length);
  });

  it('cuts inside a range that starts anywhere and counts line breaks as one unit', () => {
    const text = doc('x\n'.repeat(copyChunkUnits));
    expect(chunkEnd(text, 5, text.length)).toBe(5 + copyChunkUnits);
  });

  it('writes sizes in MB with one decimal below 100', () => {
    expect(copySizeText(3_145_728)).toBe('3.0 MB');
    expect(copySizeText(262_144_000)).toBe('250 MB');
  });
});

type Reply = { completed: boolean; inputByteLength: number; byteLength: number };

function fakeCore(answer: (message: Extract<IpcMessage, { body: Uint8Array }>, final: boolean) => Reply | Promise<Reply>) {
  const chunks: Array<{ headers: Record<string, string>; size: number }> = [];
  const postMessage = vi.fn(async (message: IpcMessage) => {
    if (!('body' in message)) return [true, 'null', 0];
    chunks.push({ headers: message.headers, size: message.body.length });
    if (message.headers['x-vornalith-copy-cancel'] === '1') return [true, JSON.stringify({ completed: false, inputByteLength: 0, byteLength: 0 }), 0];
    try {
      return [true, JSON.stringify(await answer(message, message.headers['x-vornalith-copy-final'] === '1')), 0];
    } catch (error) {
      return [false, JSON.stringify(error), 0];
    }
  });
  window.webkit = { messageHandlers: { vornalith: { postMessage } } } as never;
  return chunks;
}

const viewOf = (text: string) => new EditorView({ state: EditorState.create({ doc: text }), parent: document.body });

describe('copyEditorRange', () => {
  afterEach(() => document.body.replaceChildren());

  it('sends numbered chunks and takes the converted size from the final answer', async () => {
    let received = 0;
    const chunks = fakeCore((message, final) => {
      received += message.body.length;
      return final ? { completed: true, inputByteLength: received, byteLength: received + 2 } : { completed: false, inputByteLength: 0, byteLength: 0 };
    });
    const view = viewOf('é'.repeat(copyChunkUnits) + '\nz\n');
    expect(await copyEditorRange(view, 0, view.state.doc.length)).toBe(true);
    expect(chunks.map((chunk) => [chunk.headers['x-vornalith-copy-index'], chunk.headers['x-vornalith-copy-final'], chunk.size])).toEqual([
      ['0', '0', 2 * copyChunkUnits],
      ['1', '1', 3]
    ]);
    expect(new Set(chunks.map((chunk) => chunk.headers['x-vornalith-copy-id'])).size).toBe(1);
  });

  it('cancels the copy in the core when a chunk is refused', async () => {
    const chunks = fakeCore(() => {
      throw 'Clipboard copy was replaced by a newer request.';
    });
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(await copyEditorRange(viewOf('text'), 0, 4)).toBe(false);
    expect(chunks.at(-1)?.headers['x-vornalith-copy-cancel']).toBe('1');
  });

  it('refuses an answer whose byte count differs from what was sent', async () => {
    fakeCore(() => ({ completed: true, inputByteLength: 1, byteLength: 1 }));
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(await copyEditorRange(viewOf('text'), 0, 4)).toBe(false);
    expect(String(error.mock.calls[0][1])).toContain('expected 4, received 1');
  });

  it('answers false to a second copy while one runs', async () => {
    let release: (reply: Reply) => void = () => {};
    fakeCore(() => new Promise<Reply>((resolve) => (release = resolve)));
    const view = viewOf('text');
    const first = copyEditorRange(view, 0, 4);
    expect(await copyEditorRange(view, 0, 4)).toBe(false);
    await vi.waitFor(() => expect(release).not.toBe(undefined));
    release({ completed: true, inputByteLength: 4, byteLength: 4 });
    expect(await first).toBe(true);
  });
});

describe('cutEditorSelection', () => {
  it('deletes the range once it is on the clipboard', async () => {
    fakeCore((message) => ({ completed: true, inputByteLength: message.body.length, byteLength: message.body.length }));
    const view = viewOf('keep cut keep');
    view.dispatch({ selection: { anchor: 5, head: 9 } });
    await cutEditorSelection(view);
    expect(view.state.doc.toString()).toBe('keep keep');
  });

  it('deletes nothing when the document changed while the copy ran', async () => {
    let release: () => void = () => {};
    fakeCore((message) => new Promise<Reply>((resolve) => (release = () => resolve({ completed: true, inputByteLength: message.body.length, byteLength: message.body.length }))));
    const view = viewOf('keep cut keep');
    view.dispatch({ selection: { anchor: 5, head: 9 } });
    const cut = cutEditorSelection(view);
    await vi.waitFor(() => expect(release).not.toBe(undefined));
    view.dispatch({ changes: { from: 0, insert: 'typed ' } });
    release();
    expect(await cut).toBe(false);
    expect(view.state.doc.toString()).toBe('typed keep cut keep');
  });

  it('deletes nothing when the copy fails', async () => {
    fakeCore(() => {
      throw 'Failed to write to clipboard: refused';
    });
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const view = viewOf('keep cut keep');
    view.dispatch({ selection: { anchor: 5, head: 9 } });
    await cutEditorSelection(view);
    expect(view.state.doc.toString()).toBe('keep cut keep');
  });
});
