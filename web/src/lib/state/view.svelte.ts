import { editorState } from './editorState.svelte';
import {
  FONT_SIZE_DEFAULT,
  FONT_SIZE_MAX,
  FONT_SIZE_MIN,
  persistSetting,
  roundClamp,
  saveSetting,
  reportRefusedSetting,
  systemTheme,
  type Theme
} from './settings.svelte';

export function setFontSize(size: number): void {
  const value = roundClamp(size, FONT_SIZE_MIN, FONT_SIZE_MAX);
  persistSetting('font_size', String(value), () => editorState.fontSize, (v) => (editorState.fontSize = v), value);
}
export const increaseFontSize = () => setFontSize(editorState.fontSize + 1);
export const decreaseFontSize = () => setFontSize(editorState.fontSize - 1);
export const resetFontSize = () => setFontSize(FONT_SIZE_DEFAULT);

/** View settings of the editor that no other feature reads. */
export const viewState = $state({ wordWrap: false });

export function setWordWrap(on: boolean): void {
  persistSetting('word_wrap', on ? 'true' : 'false', () => viewState.wordWrap, (v) => (viewState.wordWrap = v), on);
}

/** The local-storage theme when it is valid, else the system preference. */
export function readCachedTheme(): Theme {
  try {
    const cached = window.localStorage.getItem('theme');
    if (cached === 'dark' || cached === 'light') return cached;
  } catch {
    // Storage unavailable: fall through to the system preference.
  }
  return systemTheme();
}

/** The applied theme, shared by the theme button and the start sequence. */
export const themeState = $state({ dark: typeof document !== 'undefined' && document.documentElement.classList.contains('dark') });

function showTheme(dark: boolean): void {
  document.documentElement.classList.toggle('dark', dark);
  try {
    window.localStorage.setItem('theme', dark ? 'dark' : 'light');
  } catch {
    // The class is applied; only the first-paint cache is lost.
  }
  themeState.dark = dark;
}

/** Switches the theme at once, caches it for the next first paint and saves it without waiting. */
export function applyTheme(dark: boolean): void {
  const previous = document.documentElement.classList.contains('dark');
  showTheme(dark);
  saveSetting('theme', dark ? 'dark' : 'light').catch((error) =>
    reportRefusedSetting('theme', error, () => {
      if (themeState.dark === dark) showTheme(previous);
    })
  );
}
