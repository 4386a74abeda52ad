import { onMount } from 'svelte';
import { registerPopup, setPopupOpenState, type PopupRequest } from '$lib/state/popups.svelte';

/**
 * A dialog opened through the popup registry: registers while mounted and reports every change of
 * its open state. `onOpen` runs before a registry request opens it.
 */
export function popupDialog(id: string, onOpen: (request: PopupRequest) => void = () => {}) {
  const dialog = $state({ open: false });
  onMount(() =>
    registerPopup(id, {
      open: (request) => {
        if (request.id !== id) return;
        onOpen(request);
        dialog.open = true;
      },
      close: () => (dialog.open = false)
    })
  );
  $effect(() => setPopupOpenState(id, dialog.open));
  return dialog;
}
