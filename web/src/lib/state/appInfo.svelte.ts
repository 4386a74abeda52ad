import { invokeCommand } from '$lib/bridge';
import { appToast } from '$lib/notices/appToast';
import { openAbout } from './dialogs.svelte';

export type UpdatePolicy = 'disabled' | 'system-managed' | 'self-update';

export const updateStore = $state({
  appName: 'Vornalith',
  appVersion: '',
  currentVersion: '',
  updatePolicy: 'disabled' as UpdatePolicy | string,
  updateStatus: 'idle',
  updateMessage: 'Check for updates to see whether a newer release is available.',
  availableVersion: '',
  updatePublishedAt: '',
  updateDiscoverySource: null as string | null
});

let loaded = false;

function applyPolicy(policy: string): void {
  updateStore.updatePolicy = policy;
  if (policy === 'system-managed') {
    updateStore.updateStatus = 'system-managed';
    updateStore.updateMessage = 'Updates for this build are managed by your package manager.';
  }
}

/** Fills the store once per page life; a failed attempt is tried again on the next call. */
export async function loadAppInfo(): Promise<void> {
  if (loaded) return;
  const info = await invokeCommand<{ appName: string; appVersion: string; updatePolicy: string }>('get_app_info');
  updateStore.appName = info.appName;
  updateStore.appVersion = info.appVersion;
  updateStore.currentVersion = info.appVersion;
  applyPolicy(info.updatePolicy);
  loaded = true;
}

export async function openAboutDialog(): Promise<void> {
  await loadAppInfo();
  openAbout();
}
export const showAboutDialog = openAboutDialog;

export async function checkForUpdates({ openDialog = true, notify = true } = {}): Promise<void> {
  await loadAppInfo();
  if (openDialog) openAbout();
  applyPolicy(updateStore.updatePolicy);
  if (notify) appToast.message(updateStore.updateMessage);
}
