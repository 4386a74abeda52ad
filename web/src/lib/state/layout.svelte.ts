import { roundClamp, saveSetting, saveSettingDebounced, reportRefusedSetting, SIDEBAR_MAX, SIDEBAR_MIN } from './settings.svelte';

/** The sidebar's open state and width in percent of the pane group. */
export const layoutState = $state({ sidebar: { open: false, width: 20 } });

export function setSidebarWidth(size: number): void {
  const width = roundClamp(size, SIDEBAR_MIN, SIDEBAR_MAX);
  const previous = layoutState.sidebar.width;
  layoutState.sidebar.width = width;
  saveSettingDebounced('sidebar_width', String(width), 300, (error) =>
    reportRefusedSetting('sidebar_width', error, () => {
      if (layoutState.sidebar.width === width) layoutState.sidebar.width = previous;
    })
  );
}

export function setSidebarOpen(open: boolean): void {
  const previous = layoutState.sidebar.open;
  layoutState.sidebar.open = open;
  saveSetting('sidebar_open', open ? 'true' : 'false').catch((error) =>
    reportRefusedSetting('sidebar_open', error, () => {
      if (layoutState.sidebar.open === open) layoutState.sidebar.open = previous;
    })
  );
}
