import { ask, dialogStore, openUnsavedChangesDialog, type UnsavedChangesChoice } from '$lib/state/dialogs.svelte';
import { documentSave, documentState } from './documentState.svelte';

/** Asks "Save changes?"; the dialog closes before the choice is passed on, so it settles once. */
export const askUnsavedChanges = (): Promise<UnsavedChangesChoice> => ask(openUnsavedChangesDialog);

export async function saveCurrentDocument(): Promise<boolean> {
  const save = documentSave.get();
  return save ? save() : false;
}

/** Whether the page may leave the current document: true means go on. */
export async function unsavedChangesGuard(options: { hasUnsavedLocalChanges?: () => boolean } = {}): Promise<boolean> {
  if (documentState.saveInProgress && !(await saveCurrentDocument())) return false;
  const unsaved = options.hasUnsavedLocalChanges ? options.hasUnsavedLocalChanges() : documentState.isDirty;
  if (!unsaved || documentState.source !== 'local') return true;
  if (dialogStore.active.type === 'unsaved-changes') return false;
  const choice = await askUnsavedChanges();
  if (choice === 'cancel') return false;
  if (choice === 'discard') return true;
  return saveCurrentDocument();
}
