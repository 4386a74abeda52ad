import { invokeCommand, errorMessage } from '$lib/bridge';
import { appToast } from '$lib/notices/appToast';

export type Theme = 'dark' | 'light';
export type StartupBehavior = 'new' | 'last';
export type IndentMode = 'spaces' | 'tab';
export type LineEnding = 'lf' | 'crlf';
export type DocumentEncoding = 'utf-8' | 'utf-8-bom' | 'utf-16le' | 'utf-16be' | 'windows-1252';

export interface AppSettings {
  theme: Theme;
  fontSize: number;
  wordWrap: boolean;
  sidebarWidth: number;
  sidebarOpen: boolean;
  startupBehavior: StartupBehavior;
  lastActiveFile: string | null;
  defaultIndentMode: IndentMode;
  defaultIndentSize: number;
  confirmBeforeDelete: boolean;
  automaticUpdateChecks: boolean;
  defaultLineEnding: LineEnding;
  defaultEncoding: DocumentEncoding;
}

export const encodingOptions: ReadonlyArray<{ value: DocumentEncoding; label: string; shortLabel: string }> = [
  { value: 'utf-8', label: 'UTF-8', shortLabel: 'UTF-8' },
  { value: 'utf-8-bom', label: 'UTF-8 with BOM', shortLabel: 'UTF-8 BOM' },
  { value: 'utf-16le', label: 'UTF-16 LE', shortLabel: 'UTF-16 LE' },
  { value: 'utf-16be', label: 'UTF-16 BE', shortLabel: 'UTF-16 BE' },
  { value: 'windows-1252', label: 'Windows-1252', shortLabel: 'Windows 1252' }
];

export function isEncodingValue(value: unknown): value is DocumentEncoding {
  return typeof value === 'string' && encodingOptions.some((option) => option.value === value);
}
export const isDocumentEncoding = isEncodingValue;

// Read once when the page's code loads; without a window (or a media query) it counts as dark.
export const systemPrefersDark: boolean = (() => {
  try {
    return window.matchMedia('(prefers-color-scheme: dark)').matches;
  } catch {
    return true;
  }
})();

export const systemTheme = (): Theme => (systemPrefersDark ? 'dark' : 'light');

// The ranges the setters keep their values in; values read from the database go through them too,
// since the database may hold what an older version or another program wrote there.
export const FONT_SIZE_MIN = 10;
export const FONT_SIZE_MAX = 24;
export const FONT_SIZE_DEFAULT = 14;
export const SIDEBAR_MIN = 15;
export const SIDEBAR_MAX = 30;
export const INDENT_SIZE_MIN = 1;
export const INDENT_SIZE_MAX = 8;

/** Rounds half upward, then clamps. */
export function roundClamp(value: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, Math.floor(value + 0.5)));
}

/** The integer read from the leading digits after an optional sign ("+12" gives 12), or NaN. */
function decimalInteger(text: string | undefined): number {
  return text === undefined || text === '' ? NaN : parseInt(text, 10);
}

function integerOr(text: string | undefined, fallback: number): number {
  const value = decimalInteger(text);
  return Number.isFinite(value) ? value : fallback;
}

/** Derives the page's settings record from the stored key/value texts; a missing key counts as absent. */
export function deriveSettings(stored: Record<string, string | null | undefined>): AppSettings {
  const text = (key: string) => (typeof stored[key] === 'string' ? (stored[key] as string) : undefined);
  const theme = text('theme');
  return {
    theme: theme === 'dark' || theme === 'light' ? theme : systemTheme(),
    fontSize: roundClamp(integerOr(text('font_size'), FONT_SIZE_DEFAULT), FONT_SIZE_MIN, FONT_SIZE_MAX),
    wordWrap: text('word_wrap') === 'true',
    sidebarWidth: roundClamp(integerOr(text('sidebar_width'), 20), SIDEBAR_MIN, SIDEBAR_MAX),
    sidebarOpen: text('sidebar_open') === 'true',
    startupBehavior: text('startup_behavior') === 'last' ? 'last' : 'new',
    lastActiveFile: text('last_active_file') ?? null,
    defaultIndentMode: text('default_indent_mode') === 'tab' ? 'tab' : 'spaces',
    defaultIndentSize: roundClamp(integerOr(text('default_indent_size'), 2), INDENT_SIZE_MIN, INDENT_SIZE_MAX),
    confirmBeforeDelete: text('confirm_before_delete') !== 'false',
    automaticUpdateChecks: text('automatic_update_checks') !== 'false',
    defaultLineEnding: text('default_line_ending') === 'crlf' ? 'crlf' : 'lf',
    defaultEncoding: isEncodingValue(text('default_encoding')) ? (text('default_encoding') as DocumentEncoding) : 'utf-8'
  };
}

export async function loadSettings(): Promise<AppSettings> {
  const stored = await invokeCommand<Record<string, string>>('get_all_settings');
  return deriveSettings(stored ?? {});
}

export function saveSetting(key: string, value: string): Promise<void> {
  return invokeCommand<void>('set_app_setting', { key, value });
}

const pendingSaves = new Map<string, ReturnType<typeof setTimeout>>();

/** Saves only the last of a burst of values for one key, `delay` ms after the last call. */
export function saveSettingDebounced(
  key: string,
  value: string,
  delay = 300,
  onRefused?: (error: unknown) => void
): void {
  clearTimeout(pendingSaves.get(key));
  pendingSaves.set(
    key,
    setTimeout(() => {
      pendingSaves.delete(key);
      saveSetting(key, value).catch((error) => onRefused?.(error));
    }, delay)
  );
}

/**
 * What the page does when the core refuses a setting: put the previous value back (unless the user
 * has changed it again meanwhile) and say why, so a refused value is never silently kept.
 */
export function reportRefusedSetting(key: string, error: unknown, revert: () => void): void {
  revert();
  appToast.error(errorMessage(error, 'The setting could not be saved.'), { id: `setting-refused-${key}` });
}

// Per key while saves are unanswered: how many, and the last value the core took (or the value held
// before the first of them). A refusal goes back to that value, not to one that may be refused too.
const unanswered = new Map<string, { count: number; accepted: unknown }>();

/** Applies a value at once and saves it without waiting; a refusal reverts it and is shown. */
export function persistSetting<T>(key: string, text: string, read: () => T, write: (value: T) => void, value: T): void {
  const entry = unanswered.get(key) ?? { count: 0, accepted: read() };
  entry.count += 1;
  unanswered.set(key, entry);
  write(value);
  saveSetting(key, text)
    .then(
      () => (entry.accepted = value),
      (error) =>
        reportRefusedSetting(key, error, () => {
          if (read() === value) write(entry.accepted as T);
        })
    )
    .finally(() => {
      entry.count -= 1;
      if (entry.count === 0) unanswered.delete(key);
    });
}

export const settingsStore = $state({
  startupBehavior: 'new' as StartupBehavior,
  defaultIndentMode: 'spaces' as IndentMode,
  defaultIndentSize: 2,
  confirmBeforeDelete: true,
  automaticUpdateChecks: true,
  defaultLineEnding: 'lf' as LineEnding,
  defaultEncoding: 'utf-8' as DocumentEncoding
});

export function applySettingsToStore(settings: AppSettings): void {
  settingsStore.startupBehavior = settings.startupBehavior;
  settingsStore.defaultIndentMode = settings.defaultIndentMode;
  settingsStore.defaultIndentSize = settings.defaultIndentSize;
  settingsStore.confirmBeforeDelete = settings.confirmBeforeDelete;
  settingsStore.automaticUpdateChecks = settings.automaticUpdateChecks;
  settingsStore.defaultLineEnding = settings.defaultLineEnding;
  settingsStore.defaultEncoding = settings.defaultEncoding;
}

type StoreKey = keyof typeof settingsStore;

function setStoreField<K extends StoreKey>(field: K, key: string, value: (typeof settingsStore)[K], text: string): void {
  persistSetting(
    key,
    text,
    () => settingsStore[field],
    (v) => (settingsStore[field] = v),
    value
  );
}

export const setStartupBehavior = (value: StartupBehavior) => setStoreField('startupBehavior', 'startup_behavior', value, value);
export const setDefaultIndentMode = (value: IndentMode) => setStoreField('defaultIndentMode', 'default_indent_mode', value, value);
export function setDefaultIndentSize(size: number): void {
  const value = roundClamp(size, INDENT_SIZE_MIN, INDENT_SIZE_MAX);
  setStoreField('defaultIndentSize', 'default_indent_size', value, String(value));
}
export const setConfirmBeforeDelete = (on: boolean) =>
  setStoreField('confirmBeforeDelete', 'confirm_before_delete', on, on ? 'true' : 'false');
export const setDefaultLineEnding = (value: LineEnding) => setStoreField('defaultLineEnding', 'default_line_ending', value, value);
export const setDefaultEncoding = (value: DocumentEncoding) => setStoreField('defaultEncoding', 'default_encoding', value, value);
export const getDefaultLineEnding = () => settingsStore.defaultLineEnding;
export const getDefaultEncoding = () => settingsStore.defaultEncoding;

/** Tells the core which document the next start reopens; not awaited. */
export function setLastActiveDocument(descriptor: { documentId?: string; generation?: number } | null): void {
  invokeCommand('set_last_active_document', {
    documentId: descriptor?.documentId ?? null,
    documentGeneration: descriptor?.generation ?? null
  }).catch(() => {});
}
