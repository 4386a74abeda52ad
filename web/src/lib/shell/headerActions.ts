import { formatShortcutTooltip } from '$lib/shortcuts/format';
import type { editorState as EditorStateType } from '$lib/state/editorState.svelte';

type EditorState = typeof EditorStateType;

/** The copy button's tooltip: the first reason that applies, else what Ctrl+C would copy. */
export function copyTooltip(state: EditorState, feedbackVisible: boolean, osType: string | undefined): string {
  const tableShown = state.fileType === 'csv' && state.csv.showTable;
  if (state.copyInProgress) return 'Copy in progress';
  if (feedbackVisible) return 'Copied';
  if (state.loader.visible) return 'Unavailable while loading';
  if (tableShown) return formatShortcutTooltip('Copy CSV content', 'copy', osType);
  if (state.currentDocumentLength === 0) return 'Nothing to copy';
  const markdownPreview = state.fileType === 'markdown' && state.markdown.showPreview;
  const label =
    state.currentSelectionSize > 0
      ? 'Copy selection'
      : markdownPreview && state.activeSurface === 'markdown-preview'
        ? 'Copy preview text'
        : markdownPreview
          ? 'Copy markdown source'
          : 'Copy all content';
  return formatShortcutTooltip(label, 'copy', osType);
}

export function copyDisabled(state: EditorState): boolean {
  if (state.copyInProgress || state.loader.visible) return true;
  if (state.fileType === 'csv' && state.csv.showTable) return state.csv.copy === undefined;
  return state.currentDocumentLength === 0;
}

export function saveDisabledTooltip(state: EditorState): string | undefined {
  if (state.saveInProgress) return 'Saving…';
  if (state.loader.visible) return 'Unavailable while loading';
  if (!state.isDirty) return 'No changes to save';
  return undefined;
}
