import { resetColorSwatchCache } from '$lib/editor/swatches';
import { cancelFindBridge } from '$lib/find/findBridge';
import { editorState } from '$lib/state/editorState.svelte';
import { closePopup } from '$lib/state/popups.svelte';

/**
 * What the page showed of the document it leaves: the open popup, the find panel's text and counts,
 * the table view, the editor's colour swatches. The next document starts in the text editor.
 */
export function resetPageForNextDocument(): void {
  closePopup();
  editorState.activeView = undefined;
  const find = editorState.findReplace;
  find.findText = find.replaceText = find.searchError = '';
  find.matchCount = find.currentMatch = 0;
  cancelFindBridge();
  resetColorSwatchCache();
  editorState.csv.showTable = false;
  editorState.activeSurface = 'editor';
}
