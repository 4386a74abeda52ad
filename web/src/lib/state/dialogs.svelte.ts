export type UnsavedChangesChoice = 'save' | 'discard' | 'cancel';

export interface SidebarFile {
  path: string;
  [field: string]: unknown;
}

export type ActiveDialog =
  | { type: 'none' }
  | { type: 'about' }
  | { type: 'settings' }
  | { type: 'keyboard-shortcuts' }
  | { type: 'delete'; file: SidebarFile }
  | { type: 'rename'; file: SidebarFile }
  | { type: 'unsaved-changes'; resolve: (choice: UnsavedChangesChoice) => void };

/** The one modal dialog the page shows; opening one replaces whatever was open. */
export const dialogStore = $state<{ active: ActiveDialog }>({ active: { type: 'none' } });

/**
 * Opening a dialog replaces whatever was open. A "Save changes?" question that is pushed aside (or
 * closed without an answer) counts as cancelled, so whoever asked is never left waiting.
 */
function show(next: ActiveDialog): void {
  const replaced = dialogStore.active;
  dialogStore.active = next;
  if (replaced.type === 'unsaved-changes') replaced.resolve('cancel');
}

export const openAbout = () => show({ type: 'about' });
export const openSettingsDialog = () => show({ type: 'settings' });
export const openKeyboardShortcutsDialog = () => show({ type: 'keyboard-shortcuts' });
export const openDeleteDialog = (file: SidebarFile) => show({ type: 'delete', file });
export const openRenameDialog = (file: SidebarFile) => show({ type: 'rename', file });
export const openUnsavedChangesDialog = (resolve: (choice: UnsavedChangesChoice) => void) =>
  show({ type: 'unsaved-changes', resolve });

export function closeDialog(): void {
  show({ type: 'none' });
}
