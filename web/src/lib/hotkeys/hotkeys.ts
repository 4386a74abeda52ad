// A small page-wide hotkey registry. Combinations use the catalog's notation ("Mod+Shift+S"):
// "Mod" is Cmd on macOS and Ctrl elsewhere, and the pressed modifiers must be exactly those listed.

import { currentOsType } from '$lib/bridge';

export interface HotkeyOptions {
  /** Prevent the browser's default action on a match (default true). */
  preventDefault?: boolean;
  /** Stop the event's propagation on a match (default true). */
  stopPropagation?: boolean;
  /** Act also while focus is in a text field (default true: the page's keys are global). */
  enableOnFormTags?: boolean;
  target?: EventTarget;
}

// Physical keys of the symbol and digit keys, so "=" still matches when Shift turns it into "+".
const KEY_CODES: Record<string, string> = {
  '=': 'Equal',
  '-': 'Minus',
  ',': 'Comma',
  '.': 'Period',
  '/': 'Slash',
  '0': 'Digit0',
  '1': 'Digit1',
  '2': 'Digit2',
  '3': 'Digit3',
  '4': 'Digit4',
  '5': 'Digit5',
  '6': 'Digit6',
  '7': 'Digit7',
  '8': 'Digit8',
  '9': 'Digit9'
};

interface Combination {
  mod: boolean;
  alt: boolean;
  shift: boolean;
  key: string;
}

export function parseCombination(combination: string): Combination {
  const tokens = combination.split('+');
  const key = tokens.pop() as string;
  return { mod: tokens.includes('Mod'), alt: tokens.includes('Alt'), shift: tokens.includes('Shift'), key };
}

export function matchesCombination(event: KeyboardEvent, combination: Combination, mac: boolean): boolean {
  const mod = mac ? event.metaKey : event.ctrlKey;
  const other = mac ? event.ctrlKey : event.metaKey;
  if (mod !== combination.mod || other || event.altKey !== combination.alt || event.shiftKey !== combination.shift) {
    return false;
  }
  const key = combination.key;
  if (event.key !== undefined && event.key.toLowerCase() === key.toLowerCase()) return true;
  // Layouts without Latin letters still reach the physical key.
  const code = KEY_CODES[key] ?? (/^[A-Z]$/i.test(key) ? `Key${key.toUpperCase()}` : undefined);
  return code !== undefined && event.code === code;
}

function inTextField(event: KeyboardEvent): boolean {
  const target = event.target as HTMLElement | null;
  if (!target || !(target instanceof HTMLElement)) return false;
  return target.isContentEditable || ['INPUT', 'TEXTAREA', 'SELECT'].includes(target.tagName);
}

/** Registers one or more combinations for one callback; returns the operation that releases them. */
export function registerHotkey(
  combinations: string | string[],
  callback: (event: KeyboardEvent) => void,
  options: HotkeyOptions = {}
): () => void {
  const { preventDefault = true, stopPropagation = true, enableOnFormTags = true, target = document } = options;
  const parsed = (Array.isArray(combinations) ? combinations : [combinations]).map(parseCombination);
  const listener = (event: Event) => {
    const keyEvent = event as KeyboardEvent;
    if (keyEvent.isComposing) return;
    if (!enableOnFormTags && inTextField(keyEvent)) return;
    const mac = currentOsType() === 'macos';
    if (!parsed.some((combination) => matchesCombination(keyEvent, combination, mac))) return;
    if (preventDefault) keyEvent.preventDefault();
    if (stopPropagation) keyEvent.stopPropagation();
    callback(keyEvent);
  };
  target.addEventListener('keydown', listener);
  return () => target.removeEventListener('keydown', listener);
}
