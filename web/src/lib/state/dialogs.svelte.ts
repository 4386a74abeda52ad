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
export const dialogsStore = dialogStore;

export const openAbout = () => (dialogStore.active = { type: 'about' });
export const openSettingsDialog = () => (dialogStore.active = { type: 'settings' });
export const openKeyboardShortcutsDialog = () => (dialogStore.active = { type: 'keyboard-shortcuts' });
export const openDeleteDialog = (file: SidebarFile) => (dialogStore.active = { type: 'delete', file });
export const openRenameDialog = (file: SidebarFile) => (dialogStore.active = { type: 'rename', file });
export const openUnsavedChangesDialog = (resolve: (choice: UnsavedChangesChoice) => void) =>
  (dialogStore.active = { type: 'unsaved-changes', resolve });

export function closeDialog(): void {
  dialogStore.active = { type: 'none' };
}
