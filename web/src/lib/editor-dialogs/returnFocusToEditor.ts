import { editorState } from '$lib/state/editorState.svelte';

/**
 * A closing dialog about the document hands the keyboard to the editor, not to the element that
 * opened it (often the page body, or a menu that has gone).
 */
export function returnFocusToEditor(event: Event): void {
  const view = editorState.activeView;
  if (!view) return;
  event.preventDefault();
  view.focus();
}
