import { invokeCommand } from '$lib/bridge';
import { ask, openRefusedSaveDialog, type RefusedSaveChoice } from '$lib/state/dialogs.svelte';

/** How a refused save before leaving a text ended: kept elsewhere, left after confirming, or stay. */
export type WayOut = 'kept' | 'left' | 'stay';

/**
 * The window must save a text before it leaves it (for another document, or to close) and the save
 * failed. Asked at every refused attempt, so that the window never just does nothing: the user
 * learns why, and keeps the text with Save As, leaves it after confirming, or stays.
 */
export async function wayOutOfRefusedSave(reason: string, saveAs: () => Promise<boolean>): Promise<WayOut> {
  const choice = await ask<RefusedSaveChoice>((resolve) => openRefusedSaveDialog(reason, resolve));
  if (choice === 'cancel') return 'stay';
  if (choice === 'save-as') return (await saveAs()) ? 'kept' : 'stay';
  // The window's autosave state goes without a write, so that no later autosave writes what was left.
  await invokeCommand('autosave_flush_before_switch', { content: '', generation: 0, discard: true });
  return 'left';
}
