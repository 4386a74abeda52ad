import type { Text } from '@codemirror/state';
import { Channel, createTextChunkAssembler, errorMessage, invokeCommand } from '$lib/bridge';
import { applyEditorChange, replaceEditorDocument, type EditorSession, type IndentConfig } from '$lib/editor/session';
import { appToast } from '$lib/notices/appToast';
import { editorState, csvTableShown } from '$lib/state/editorState.svelte';
import { finishProgressLoader } from '$lib/state/loader.svelte';
import { findTransformation } from './catalog';
import { textFromChunks } from './textFromChunks';

/** The open document as a run sees it; every member is read live. */
export interface TransformDocument {
  readonly key: string;
  readonly editorSession: EditorSession;
  readonly indentConfig: IndentConfig;
  /** A whole-document result in another language switches the document to it. */
  setOutputLanguage(language: string): void;
}

type TransformResult =
  | { kind: 'show-message'; message: string; level: string }
  | { kind: 'replace-text'; chunkCount: number; message: string | null; level: string | null };

type ChannelMessage = { type: 'progress'; current: number; total: number } | { type: 'chunk'; index: number; text: string };

const overlayDelay = 150;

/**
 * The running transformation: whether one runs (one per window, by the run's own state: an overlay
 * that is still fading out no longer counts, and a run started within the overlay's delay is still
 * refused), and its cancel action, shown by the loading overlay while it is set.
 */
export const transformRun = $state({ running: false, cancel: undefined as (() => void) | undefined });

// The overlay of a finished run fades out through this flag's lifetime.
let finishing = false;
let requestCounter = 0;

/** Whether a run must wait: one is running, or another flow holds the loading overlay. */
export function transformationsBusy(): boolean {
  return transformRun.running || (editorState.loader.visible && !finishing);
}

export function showNotice(level: string | null, message: string): void {
  if (level === 'error') appToast.error(message);
  else if (level === 'info') appToast.info(message);
  else if (level === 'success' || level === null) appToast.success(message);
}

/**
 * Runs one transformation on the selection, the whole document or, for an insert, at the cursor;
 * true when a result was applied or a notice shown. The overlay's delay counts from `chosenAt`, the
 * moment the user chose the action (a `performance.now()` time).
 */
export async function runTransformation(id: string, document: TransformDocument, chosenAt = performance.now()): Promise<boolean> {
  const item = findTransformation(id);
  if (!item) {
    appToast.error('Unknown transformation.');
    return false;
  }
  if (transformationsBusy() || csvTableShown()) return false;
  const session = document.editorSession;
  const state = session.state;
  if (!state) {
    appToast.error('No editor document is ready for transformations.');
    return false;
  }

  const main = state.selection.main;
  const insert = item.applyMode === 'insert';
  const onSelection = insert || (item.supportsSelection && !main.empty);
  const text = insert ? '' : onSelection ? state.sliceDoc(main.from, main.to) : state.doc.toString();
  const requestId = ++requestCounter;
  const request: Record<string, unknown> = { actionId: id, text, requestId };
  if (id.endsWith('.format')) request.params = { indentConfig: document.indentConfig };

  // The result applies only to the document and version it was computed from.
  const startKey = document.key;
  const startDoc: Text = state.doc;

  transformRun.running = true;
  let cancelledByUser = false;
  const assembler = createTextChunkAssembler();
  const channel = new Channel<ChannelMessage>((message) => {
    if (message.type === 'progress') {
      editorState.loader.progress = Math.round((message.current / Math.max(message.total, 1)) * 100);
    } else {
      assembler.handleChunk(message);
    }
  });
  editorState.loader.message = `${item.title}…`;
  editorState.loader.subMessage = '';
  editorState.loader.progress = 0;
  // The palette may have taken a slow frame to leave the screen: that time is part of the wait too.
  const overlayTimer = setTimeout(() => (editorState.loader.visible = true), overlayDelay - (performance.now() - chosenAt));
  transformRun.cancel = () => {
    cancelledByUser = true;
    invokeCommand('cancel_transformation', { requestId }).catch(() => {});
  };

  try {
    const result = await invokeCommand<TransformResult>('execute_transformation', { request, onEvent: channel });
    if (result.kind === 'show-message') {
      showNotice(result.level, result.message);
      session.view?.focus();
      return true;
    }
    const output = textFromChunks(await assembler.waitForChunks(result.chunkCount));
    const current = document.editorSession;
    if (document.key !== startKey || current !== session || current.state?.doc !== startDoc) {
      appToast.info('The document changed while the transformation ran, so its result was not applied.');
      return false;
    }
    const options = { userEvent: `input.transform.${id}`, separateUndoStep: true };
    if (onSelection) {
      applyEditorChange(session, { from: main.from, to: main.to, insert: output }, {
        ...options,
        selection: insert ? { anchor: main.from + output.length } : undefined
      });
    } else {
      if (item.outputLanguage) document.setOutputLanguage(item.outputLanguage);
      replaceEditorDocument(session, output, options);
    }
    if (result.message !== null) showNotice(result.level, result.message);
    return true;
  } catch (error) {
    if (!cancelledByUser) appToast.error(errorMessage(error, 'Failed to run transformation.'));
    return false;
  } finally {
    assembler.reset();
    clearTimeout(overlayTimer);
    transformRun.cancel = undefined;
    transformRun.running = false;
    finishing = true;
    finishProgressLoader(undefined, undefined, undefined, () => (finishing = false));
  }
}
