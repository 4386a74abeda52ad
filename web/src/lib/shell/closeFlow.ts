import { invokeCommand } from '$lib/bridge';
import { unsavedChangesGuard } from '$lib/document/unsavedGuard';
import { documentSaveAs } from '$lib/document/documentState.svelte';
import { wayOutOfRefusedSave } from '$lib/document/refusedSave';
import { tableActions } from '$lib/csv/csvTableState.svelte';

const saveAs = (): Promise<boolean> => documentSaveAs.get()?.() ?? Promise.resolve(false);

/**
 * The window's close request: the page asks about unsaved local changes first, then the core
 * flushes the window's unsaved text and destroys the window. When the flush fails the user learns
 * why, and may keep the text with Save As or leave it; otherwise the window stays.
 */
export async function onWindowCloseRequested(): Promise<void> {
  // A table edit still in its cell or in the table's queue is part of what the core must save.
  await tableActions.current?.settle().catch(() => {});
  if (!(await unsavedChangesGuard())) return;
  for (;;) {
    try {
      await invokeCommand('prepare_close');
      return;
    } catch (error) {
      console.error('Close: prepare_close failed:', error);
      const reason = typeof error === 'string' ? error : 'Could not save this jotta. The window was kept open.';
      // Kept elsewhere or left, the next close finds nothing of it to save.
      if ((await wayOutOfRefusedSave(reason, saveAs)) === 'stay') return;
    }
  }
}
