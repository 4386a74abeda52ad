import { findShortcut, shortcutCatalog, type ShortcutGroup } from './catalog';

const MODIFIER_ORDER = ['Mod', 'Alt', 'Shift'];

const MAC_TOKENS: Record<string, string> = { Mod: '⌘', Alt: '⌥', Shift: '⇧' };
const PC_TOKENS: Record<string, string> = { Mod: 'Ctrl', Alt: 'Alt', Shift: 'Shift' };
const KEY_SYMBOLS: Record<string, string> = {
  ArrowUp: '↑',
  ArrowDown: '↓',
  ArrowLeft: '←',
  ArrowRight: '→',
  Enter: '↵',
  Escape: 'Esc',
  Backspace: '⌫',
  Delete: '⌦',
  Tab: '⇥',
  Space: '␣'
};

/** A key combination as the user sees it: "macos" gets symbols joined by blanks, any other type the Windows form. */
export function formatShortcutKeys(combination: string, osType: string | undefined): string {
  const tokens = combination.split('+');
  const key = tokens.pop() as string;
  const modifiers = tokens.sort((a, b) => MODIFIER_ORDER.indexOf(a) - MODIFIER_ORDER.indexOf(b));
  const mac = osType === 'macos';
  const names = mac ? MAC_TOKENS : PC_TOKENS;
  const parts = [...modifiers.map((m) => names[m] ?? m), KEY_SYMBOLS[key] ?? key];
  return parts.join(mac ? ' ' : '+');
}

export function formatShortcutTooltip(label: string, shortcutId: string, osType: string | undefined): string {
  const [first] = findShortcut(shortcutId).keys;
  if (first === undefined) throw new Error(`Shortcut has no keys: ${shortcutId}`);
  return `${label} (${formatShortcutKeys(first, osType)})`;
}

/** Groups and shortcuts whose group label, label, written keys or platform keys contain the query. */
export function searchShortcuts(query: string, osType: string | undefined): ShortcutGroup[] {
  const needle = query.trim().toLocaleLowerCase();
  if (needle === '') return shortcutCatalog.map((group) => ({ ...group, shortcuts: [...group.shortcuts] }));
  const matches = (text: string) => text.toLocaleLowerCase().includes(needle);
  return shortcutCatalog
    .map((group) => ({
      ...group,
      shortcuts: group.shortcuts.filter(
        (shortcut) =>
          matches(group.label) ||
          matches(shortcut.label) ||
          shortcut.keys.some((keys) => matches(keys) || matches(formatShortcutKeys(keys, osType)))
      )
    }))
    .filter((group) => group.shortcuts.length > 0);
}
