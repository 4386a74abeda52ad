import { invokeCommand } from '$lib/bridge';
import { appToast } from '$lib/notices/appToast';
import { unsavedChangesGuard } from '$lib/document/unsavedGuard';
import { tableActions } from '$lib/csv/csvTableState.svelte';

/**
 * The window's close request: the page asks about unsaved local changes first, then the core
 * flushes the window's unsaved text and destroys the window. The window stays when either says no.
 */
export async function onWindowCloseRequested(): Promise<void> {
  // A table edit still in its cell or in the table's queue is part of what the core must save.
  await tableActions.current?.settle().catch(() => {});
  if (!(await unsavedChangesGuard())) return;
  try {
    await invokeCommand('prepare_close');
  } catch (error) {
    console.error('Close: prepare_close failed:', error);
    appToast.error(typeof error === 'string' ? error : 'Could not save this jotta. The window was kept open.');
  }
}
