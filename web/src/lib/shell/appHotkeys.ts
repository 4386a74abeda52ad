import { emitAppEvent, currentOsType } from '$lib/bridge';
import { registerHotkey } from '$lib/hotkeys/hotkeys';
import { editorState } from '$lib/state/editorState.svelte';
import { openSettingsDialog } from '$lib/state/dialogs.svelte';
import { openTransformationsPalette } from '$lib/state/popups.svelte';
import { setWordWrap, viewState } from '$lib/state/view.svelte';
import { applyEditActionToFocusedInput, routeViewAction } from './editActions';

function emit(event: string) {
  emitAppEvent(event).catch((error) => console.warn(`[Hotkeys] Failed to emit ${event}:`, error));
}

/** The page-wide keys, active also in text fields; returns the operation that releases them all. */
export function registerAppHotkeys(): () => void {
  const act = (action: () => unknown) => (event: KeyboardEvent) => {
    event.preventDefault();
    action();
  };
  const macConsumes = (action: () => unknown) =>
    act(() => {
      if (currentOsType() !== 'macos') action();
    });
  const releases = [
    registerHotkey('Mod+N', act(() => emit('menu://new-file'))),
    registerHotkey('Mod+O', act(() => emit('menu://open-file'))),
    registerHotkey('Mod+S', act(() => emit('menu://save-file'))),
    registerHotkey('Mod+Shift+S', act(() => emit('menu://save-file-as'))),
    registerHotkey('Mod+,', macConsumes(openSettingsDialog)),
    registerHotkey('Alt+Z', macConsumes(() => setWordWrap(!viewState.wordWrap))),
    registerHotkey(['Mod+=', 'Mod+Shift+='], act(() => routeViewAction('increaseFontSize'))),
    registerHotkey('Mod+-', act(() => routeViewAction('decreaseFontSize'))),
    registerHotkey('Mod+0', act(() => routeViewAction('resetFontSize'))),
    registerHotkey(['Mod+K', 'Mod+Shift+P'], act(openTransformationsPalette))
  ];
  return () => releases.forEach((release) => release());
}

/**
 * Linux: undo and redo in a focused text field outside the editor act on the field; everywhere else the
 * key goes on to its normal handler (the editor's keymap, the CSV table).
 */
export function registerTextFieldEditKeys(): () => void {
  const fieldAction = (action: string) => (event: KeyboardEvent) => {
    if (applyEditActionToFocusedInput(action, editorState.activeView?.dom)) {
      event.preventDefault();
      event.stopPropagation();
    }
  };
  const options = { preventDefault: false, stopPropagation: false };
  const releases = [
    registerHotkey('Mod+Z', fieldAction('undo'), options),
    registerHotkey(['Mod+Shift+Z', 'Mod+Y'], fieldAction('redo'), options)
  ];
  return () => releases.forEach((release) => release());
}
