export type UnsavedChangesChoice = 'save' | 'discard' | 'cancel';

/** What to do with a text that must be saved before the window leaves it, and cannot be. */
export type RefusedSaveChoice = 'save-as' | 'leave' | 'cancel';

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
  | { type: 'unsaved-changes'; resolve: (choice: UnsavedChangesChoice) => void }
  | { type: 'refused-save'; reason: string; resolve: (choice: RefusedSaveChoice) => void };

/** The one modal dialog the page shows; opening one replaces whatever was open. */
export const dialogStore = $state<{ active: ActiveDialog }>({ active: { type: 'none' } });

/**
 * Opening a dialog replaces whatever was open. A question that is pushed aside (or closed without
 * an answer) counts as cancelled, so whoever asked is never left waiting.
 */
function show(next: ActiveDialog): void {
  const replaced = dialogStore.active;
  dialogStore.active = next;
  if (replaced.type === 'unsaved-changes' || replaced.type === 'refused-save') replaced.resolve('cancel');
}

export const openAbout = () => show({ type: 'about' });
export const openSettingsDialog = () => show({ type: 'settings' });
export const openKeyboardShortcutsDialog = () => show({ type: 'keyboard-shortcuts' });
export const openDeleteDialog = (file: SidebarFile) => show({ type: 'delete', file });
export const openRenameDialog = (file: SidebarFile) => show({ type: 'rename', file });
export const openUnsavedChangesDialog = (resolve: (choice: UnsavedChangesChoice) => void) =>
  show({ type: 'unsaved-changes', resolve });

export const openRefusedSaveDialog = (reason: string, resolve: (choice: RefusedSaveChoice) => void) =>
  show({ type: 'refused-save', reason, resolve });

export function closeDialog(): void {
  show({ type: 'none' });
}

/**
 * Opens a question (`open` gets its resolver) and settles once with the answer; the question's
 * dialog closes before the answer is passed on, while a dialog that replaced it stays open.
 */
export function ask<Choice>(open: (resolve: (choice: Choice) => void) => void): Promise<Choice> {
  return new Promise((resolve) => {
    let answered = false;
    const answer = (choice: Choice) => {
      if (answered) return;
      answered = true;
      const active = dialogStore.active;
      if ('resolve' in active && active.resolve === answer) closeDialog();
      resolve(choice);
    };
    open(answer);
  });
}
