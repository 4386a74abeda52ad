import type { Text } from '@codemirror/state';
import type { EditorView } from '@codemirror/view';
import { invokeCommand } from '$lib/bridge';
import { appToast } from '$lib/notices/appToast';
import { editorState } from '$lib/state/editorState.svelte';
import { copyState } from './copyState.svelte';

export const copyChunkUnits = 1_048_576;
export const immediateProgressSize = 52_428_800;
export const progressDelay = 500;

interface ChunkAnswer {
  completed: boolean;
  inputByteLength: number;
  byteLength: number;
}

let copyInFlight = false;

/**
 * Where the chunk that starts at `position` ends: at most `limit` units further and never past `to`,
 * and one unit earlier when the cut would fall between the halves of a surrogate pair.
 */
export function chunkEnd(doc: Text, position: number, to: number, limit = copyChunkUnits): number {
  let end = Math.min(position + limit, to);
  if (end < to && end > position + 1) {
    const before = doc.sliceString(end - 1, end).charCodeAt(0);
    if (before >= 0xd800 && before <= 0xdbff) end -= 1;
  }
  return end;
}

/** Bytes as "12.5 MB" below 100 MB and "250 MB" from there on. */
export function copySizeText(bytes: number): string {
  const megabytes = bytes / 1_048_576;
  return `${megabytes < 100 ? megabytes.toFixed(1) : megabytes.toFixed(0)} MB`;
}

/** The notice of one copy: shown after a delay (or at once for a large copy), then replaced by the outcome. */
export class CopyProgressToast {
  private toastId: string | number | undefined;
  private preparingTimer: ReturnType<typeof setTimeout> | undefined;
  private ownsProgressState = false;

  constructor(size: number) {
    if (size >= immediateProgressSize) this.showPreparing();
    else
      this.preparingTimer = setTimeout(() => {
        this.preparingTimer = undefined;
        this.showPreparing();
      }, progressDelay);
  }

  noteBytes(count: number): void {
    if (count >= immediateProgressSize) this.showPreparing();
  }

  private cancelDelay(): void {
    clearTimeout(this.preparingTimer);
    this.preparingTimer = undefined;
  }

  private showPreparing(): void {
    this.cancelDelay();
    if (this.toastId !== undefined) return;
    this.toastId = appToast.loading('Preparing copy…');
    this.ownsProgressState = true;
    copyState.inProgress = true;
  }

  succeed(bytes: number): void {
    this.cancelDelay();
    if (this.toastId !== undefined) appToast.success(`Copied to clipboard · ${copySizeText(bytes)}`, { id: this.toastId });
    this.finishProgress();
  }

  fail(): void {
    this.cancelDelay();
    appToast.error('Failed to copy text', this.toastId === undefined ? {} : { id: this.toastId });
    this.finishProgress();
  }

  private finishProgress(): void {
    if (!this.ownsProgressState) return;
    this.ownsProgressState = false;
    copyState.inProgress = false;
  }
}

function newCopyId(): string {
  if (typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = [...bytes].map((b) => b.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

const encoder = new TextEncoder();

/** Copies a range of the editor's text to the system clipboard in chunks through the core. */
export async function copyEditorRange(view: EditorView, from: number, to: number): Promise<boolean> {
  if (from >= to || copyInFlight) return false;
  copyInFlight = true;
  const notice = new CopyProgressToast(to - from);
  const copyId = newCopyId();
  const doc = view.state.doc;
  const lineBreak = view.state.lineBreak;
  try {
    let position = from;
    let index = 0;
    let byteCount = 0;
    while (position < to) {
      const end = chunkEnd(doc, position, to);
      const bytes = encoder.encode(doc.sliceString(position, end, lineBreak));
      byteCount += bytes.length;
      notice.noteBytes(byteCount);
      const final = end === to;
      const answer = await invokeCommand<ChunkAnswer>('clipboard_write_chunk', bytes, {
        headers: {
          'x-vornalith-copy-id': copyId,
          'x-vornalith-copy-index': String(index),
          'x-vornalith-copy-final': final ? '1' : '0'
        }
      });
      if (answer.completed !== final) throw new Error('Clipboard copy completed in an unexpected state.');
      if (final) {
        if (answer.inputByteLength !== byteCount) {
          throw new Error(
            `Clipboard copy input size mismatch: expected ${byteCount}, received ${answer.inputByteLength}.`
          );
        }
        byteCount = answer.byteLength;
      }
      position = end;
      index += 1;
    }
    notice.succeed(byteCount);
    if (editorState.activeView === view && view.dom.isConnected) view.focus();
    return true;
  } catch (error) {
    invokeCommand('clipboard_write_chunk', new Uint8Array(0), {
      headers: { 'x-vornalith-copy-id': copyId, 'x-vornalith-copy-cancel': '1' }
    }).catch(() => {});
    notice.fail();
    console.error('Clipboard copy failed:', error);
    return false;
  } finally {
    copyInFlight = false;
  }
}

export function editorHasSelection(view: EditorView | undefined | null): boolean {
  return !!view && !view.state.selection.main.empty;
}

export async function copySelectedText(view: EditorView | undefined | null): Promise<boolean> {
  if (!view || view.state.selection.main.empty) return false;
  const { from, to } = view.state.selection.main;
  return copyEditorRange(view, from, to);
}

export async function copyWholeDocument(view: EditorView | undefined | null): Promise<boolean> {
  if (!view) return false;
  return copyEditorRange(view, 0, view.state.doc.length);
}

/** The selection when there is one, else the whole document. */
export async function copyEditorSelection(view: EditorView | undefined | null): Promise<boolean> {
  if (!view) return false;
  return editorHasSelection(view) ? copySelectedText(view) : copyWholeDocument(view);
}

/**
 * Copies the selection and deletes it once it is on the clipboard. When the document changed while
 * the copy ran, the copied range no longer names the copied text, so nothing is deleted.
 */
export async function cutEditorSelection(view: EditorView | undefined | null): Promise<boolean> {
  if (!view || view.state.selection.main.empty) return false;
  const { from, to } = view.state.selection.main;
  const docAtStart = view.state.doc;
  if (!(await copyEditorRange(view, from, to))) return false;
  if (view.state.doc !== docAtStart || !view.dom.isConnected) return false;
  view.dispatch({ changes: { from, to }, userEvent: 'delete.cut' });
  view.focus();
  return true;
}

/** Copies the CSV table through the core with the same progress notice. */
export async function copyCsvTable(size: number): Promise<boolean> {
  if (copyInFlight) return false;
  copyInFlight = true;
  const notice = new CopyProgressToast(size);
  try {
    const answer = await invokeCommand<ChunkAnswer>('csv_copy_to_clipboard');
    notice.succeed(answer.byteLength);
    return true;
  } catch (error) {
    notice.fail();
    console.error('CSV clipboard copy failed:', error);
    return false;
  } finally {
    copyInFlight = false;
  }
}

/** Writes a short text straight to the clipboard; rejects with the command's error. */
export async function writeTextToClipboard(text: string, options: { label?: string } = {}): Promise<void> {
  await invokeCommand('plugin:clipboard-manager|write_text', options.label === undefined ? { text } : { label: options.label, text });
}

export function editorSelectAll(view: EditorView | undefined | null): void {
  if (!view) return;
  view.dispatch({ selection: { anchor: 0, head: view.state.doc.length }, userEvent: 'select' });
  view.focus();
}
