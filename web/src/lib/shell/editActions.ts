import { redo, selectAll, undo } from '@codemirror/commands';
import { csvTableShown, editorState } from '$lib/state/editorState.svelte';
import { openFindReplace, openGoToLine } from '$lib/state/popups.svelte';
import { copyState } from '$lib/clipboard/copyState.svelte';
import { decreaseFontSize, increaseFontSize, resetFontSize } from '$lib/state/view.svelte';
import { copyEditorSelection, cutEditorSelection } from '$lib/clipboard/clipboardClient';
import { tableActions } from '$lib/csv/csvTableState.svelte';
import { copyPreviewSelectionOrAll, selectAllInPreview } from '$lib/preview/previewSurface';
import { librarySearch } from '$lib/slots/librarySearch.svelte';

export type EditAction = 'undo' | 'redo' | 'cut' | 'copy' | 'goToLine' | 'find' | 'findFiles' | 'replace' | 'selectAll';
export type ViewAction = 'increaseFontSize' | 'decreaseFontSize' | 'resetFontSize';

const NON_TEXT_INPUTS = new Set(['button', 'checkbox', 'color', 'file', 'hidden', 'image', 'radio', 'range', 'reset', 'submit']);

function focusedTextField(editorElement: Element | undefined): HTMLElement | undefined {
  const focused = document.activeElement as HTMLElement | null;
  if (!focused || (editorElement && editorElement.contains(focused))) return undefined;
  if (focused instanceof HTMLTextAreaElement || focused.isContentEditable) return focused;
  if (focused instanceof HTMLInputElement && !NON_TEXT_INPUTS.has((focused.type || 'text').toLowerCase())) return focused;
  return undefined;
}

/** Applies an edit action to a focused text field outside the editor; answers whether there was one. */
export function applyEditActionToFocusedInput(action: string, editorElement: Element | undefined): boolean {
  const target = focusedTextField(editorElement);
  if (!target) return false;
  try {
    if (action === 'selectAll') {
      if (target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement) {
        target.select();
      } else {
        const range = document.createRange();
        range.selectNodeContents(target);
        const selection = window.getSelection();
        selection?.removeAllRanges();
        selection?.addRange(range);
      }
    } else {
      document.execCommand(action);
    }
  } catch {
    // The field keeps whatever the browser managed to do.
  }
  return true;
}

/** The Markdown preview has the user's attention. */
export const previewHasFocus = () => editorState.activeSurface === 'markdown-preview';
const previewFocused = () => editorState.fileType === 'markdown' && editorState.markdown.showPreview && previewHasFocus();

function runOnEditor(command: typeof undo): void {
  const view = editorState.activeView;
  if (!view) return;
  command(view);
  view.focus();
}

/** Sends an edit action to whichever surface has focus: a text field, the preview, the table or the editor. */
export async function routeEditAction(action: EditAction | string): Promise<void> {
  if (action === 'copy' && copyState.inProgress) return;
  const view = editorState.activeView;
  const table = csvTableShown();
  const focused = document.activeElement;
  const copyInsideTable = action === 'copy' && table && !!focused?.closest('[data-testid="csv-table"]');
  if (!copyInsideTable && ['undo', 'redo', 'cut', 'copy', 'selectAll'].includes(action)) {
    if (applyEditActionToFocusedInput(action, view?.dom)) return;
  }
  const preview = previewFocused();
  switch (action) {
    case 'undo':
    case 'redo':
      if (preview) return;
      if (table) tableActions.get()?.[action]();
      else runOnEditor(action === 'undo' ? undo : redo);
      return;
    case 'cut':
      if (preview || table) return;
      await cutEditorSelection(view);
      return;
    case 'copy':
      if (preview) await copyPreviewSelectionOrAll();
      else if (table) await tableActions.get()?.copy();
      else await copyEditorSelection(view);
      return;
    case 'goToLine':
      if (!table || preview) openGoToLine();
      return;
    case 'find':
    case 'replace':
      if (!table || preview) openFindReplace(action === 'replace');
      return;
    case 'findFiles':
      librarySearch.get()?.();
      return;
    case 'selectAll':
      if (preview) selectAllInPreview();
      else if (!table) runOnEditor(selectAll);
      return;
  }
}

export function routeViewAction(action: ViewAction | string): void {
  if (action === 'increaseFontSize') increaseFontSize();
  else if (action === 'decreaseFontSize') decreaseFontSize();
  else if (action === 'resetFontSize') resetFontSize();
}
