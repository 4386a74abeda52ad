// Operations that neighbouring features (clipboard client, Markdown preview, library sidebar) lend
// to the shell. Each stays unset until its feature is built and mounted; the shell checks before use.
import type { EditorView } from '@codemirror/view';

export const neighbourServices: {
  copyEditorSelection?: (view: EditorView | undefined) => Promise<boolean>;
  cutEditorSelection?: (view: EditorView | undefined) => Promise<boolean>;
  copyPreviewText?: () => Promise<boolean>;
  selectAllPreviewText?: () => boolean;
} = {};

/** The library sidebar lends its search activation while mounted. */
export const libraryStore = $state({ requestActivateSearch: undefined as (() => void) | undefined });
