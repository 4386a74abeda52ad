import { registerHotkey } from '$lib/hotkeys/hotkeys';
import { editorState } from '$lib/state/editorState.svelte';
import { openFindReplace, openGoToLine } from '$lib/state/popups.svelte';

/**
 * The page-wide find and go-to-line keys. Inside the editor its own keymap answers them, except for a
 * key the web view's shortcut blocker cancelled before the page saw it (Ctrl+F, Ctrl+G): the editor
 * skips cancelled events, so the page answers those too. Returns the operation that releases the keys.
 */
export function registerFindKeys(): () => void {
  const cancelledBeforePage = new WeakSet<Event>();
  const noteCancelled = (event: Event) => {
    if (event.defaultPrevented) cancelledBeforePage.add(event);
  };
  document.addEventListener('keydown', noteCancelled, true);

  const unlessEditorAnswers = (action: () => unknown) => (event: KeyboardEvent) => {
    const view = editorState.activeView;
    const focused = document.activeElement;
    if (view && focused && view.dom.contains(focused) && !cancelledBeforePage.has(event)) return;
    action();
  };
  const options = { stopPropagation: false };
  const releases = [
    registerHotkey('Mod+F', unlessEditorAnswers(() => openFindReplace(false)), options),
    registerHotkey(['Mod+Alt+F', 'Mod+H'], unlessEditorAnswers(() => openFindReplace(true)), options),
    registerHotkey('Mod+G', unlessEditorAnswers(openGoToLine), options),
    () => document.removeEventListener('keydown', noteCancelled, true)
  ];
  return () => releases.forEach((release) => release());
}
