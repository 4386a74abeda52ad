import { encodingOptions } from '$lib/state/settings.svelte';
import { languageOption } from '../languages';

export const lineEndingOptions = [
  { value: 'lf', shortLabel: 'LF', label: 'LF (Unix, macOS, Linux)' },
  { value: 'crlf', shortLabel: 'CRLF', label: 'CRLF (Windows)' }
] as const;

export const indentText = (config: { indentMode: string; indentSize: number }) =>
  config.indentMode === 'tab' ? `Tab: ${config.indentSize}` : `Spaces: ${config.indentSize}`;

export const encodingShortLabel = (value: string) =>
  encodingOptions.find((option) => option.value === value)?.shortLabel ?? 'UTF-8';

/** The entry the language trigger shows and its label: "Auto (Python)" while detecting. */
export function languageTriggerText(language: string, detected: string) {
  if (language === 'auto') {
    const entry = languageOption(detected);
    return { entry, label: `Auto (${entry?.label ?? 'Plain text'})` };
  }
  const entry = languageOption(language);
  return entry ? { entry, label: entry.label } : { entry: undefined, label: 'Plain text' };
}

export const parseErrorText = (errors: number) => (errors > 0 ? `⚠ ${errors} parse error${errors > 1 ? 's' : ''}` : '');

/** "Default (2 spaces)", "Default (1 space)", "Default (4-wide tab)". */
export function defaultIndentDescription(mode: string, size: number): string {
  return mode === 'tab' ? `${size}-wide tab` : `${size} space${size === 1 ? '' : 's'}`;
}
