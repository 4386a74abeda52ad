import { formatShortcutTooltip } from '$lib/shortcuts/format';
import { copyState } from '$lib/clipboard/copyState.svelte';
import { tableActions } from '$lib/csv/csvTableState.svelte';
import { documentState } from '$lib/document/documentState.svelte';
import { editorState as state } from '$lib/state/editorState.svelte';

/** The copy button's tooltip: the first reason that applies, else what Ctrl+C would copy. */
export function copyTooltip(feedbackVisible: boolean, osType: string | undefined): string {
  const tableShown = state.fileType === 'csv' && state.csv.showTable;
  if (copyState.inProgress) return 'Copy in progress';
  if (feedbackVisible) return 'Copied';
  if (state.loader.visible) return 'Unavailable while loading';
  if (tableShown) return formatShortcutTooltip('Copy CSV content', 'copy', osType);
  if (documentState.length === 0) return 'Nothing to copy';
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

export function copyDisabled(): boolean {
  if (copyState.inProgress || state.loader.visible) return true;
  if (state.fileType === 'csv' && state.csv.showTable) return tableActions.current === undefined;
  return documentState.length === 0;
}

export function saveDisabledTooltip(): string | undefined {
  if (documentState.saveInProgress) return 'Saving…';
  if (state.loader.visible) return 'Unavailable while loading';
  if (!documentState.isDirty) return 'No changes to save';
  return undefined;
}
