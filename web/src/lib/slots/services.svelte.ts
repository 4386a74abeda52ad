// Operations that neighbouring features (clipboard client, Markdown preview, library sidebar) lend
// to the shell. Each stays unset until its feature is built and mounted; the shell checks before use.
import type { EditorView } from '@codemirror/view';

export const neighbourServices: {
  copyEditorSelection?: (view: EditorView | undefined) => Promise<boolean>;
  cutEditorSelection?: (view: EditorView | undefined) => Promise<boolean>;
  copyPreviewText?: () => Promise<boolean>;
  selectAllPreviewText?: () => boolean;
} = {};

export interface PendingOpenFile {
  path: string;
  source: 'jottas' | 'local';
  requestId: number;
  revealInRecentList: boolean;
  lineNumber?: number;
}

/**
 * The library sidebar lends its search activation and its handling of file changes while mounted;
 * `pendingOpenFile` is the document being opened from it.
 */
export const libraryStore = $state({
  requestActivateSearch: undefined as (() => void) | undefined,
  handleLibraryMutation: undefined as ((mutation: { kind: string; [field: string]: unknown }) => void) | undefined,
  pendingOpenFile: undefined as PendingOpenFile | undefined
});

export function notifyLibraryMutation(mutation: { kind: string; [field: string]: unknown }): void {
  libraryStore.handleLibraryMutation?.(mutation);
}

/** Clears the pending open; with a request id only when it is still that request's. */
export function clearPendingOpenFile(requestId?: number): void {
  if (requestId === undefined || libraryStore.pendingOpenFile?.requestId === requestId) libraryStore.pendingOpenFile = undefined;
}
