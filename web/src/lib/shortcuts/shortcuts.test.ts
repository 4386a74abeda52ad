import { describe, expect, it } from 'vitest';
import { findShortcut, shortcutCatalog } from './catalog';
import { formatShortcutKeys, formatShortcutTooltip, searchShortcuts } from './format';

const shown = (query: string, os: string) =>
  searchShortcuts(query, os).map((group) => [group.id, group.shortcuts.map((shortcut) => shortcut.label)]);

describe('catalog', () => {
  it('has 59 shortcuts in six groups with unique ids and at least one key each', () => {
    expect(shortcutCatalog.map((group) => [group.id, group.shortcuts.length])).toEqual([
      ['general', 5],
      ['navigation', 6],
      ['editor', 12],
      ['find-replace', 4],
      ['view', 3],
      ['csv-table', 29]
    ]);
    const all = shortcutCatalog.flatMap((group) => group.shortcuts);
    expect(new Set(all.map((shortcut) => shortcut.id)).size).toBe(59);
    expect(all.every((shortcut) => shortcut.keys.length > 0)).toBe(true);
  });

  it('throws for an unknown id', () => {
    expect(() => findShortcut('nope')).toThrow('Unknown shortcut: nope');
  });
});

describe('formatShortcutKeys', () => {
  it.each([
    ['Mod+Shift+S', 'Ctrl+Shift+S', 'Ctrl+Shift+S', '⌘ ⇧ S'],
    ['Mod+Alt+ArrowUp', 'Ctrl+Alt+↑', 'Ctrl+Alt+↑', '⌘ ⌥ ↑'],
    ['Shift+Tab', 'Shift+⇥', 'Shift+⇥', '⇧ ⇥'],
    ['Escape', 'Esc', 'Esc', 'Esc'],
    ['Mod+,', 'Ctrl+,', 'Ctrl+,', '⌘ ,'],
    ['Shift+Mod+=', 'Ctrl+Shift+=', 'Ctrl+Shift+=', '⌘ ⇧ ='],
    ['Mod+Home', 'Ctrl+Home', 'Ctrl+Home', '⌘ Home'],
    ['Delete', '⌦', '⌦', '⌦']
  ])('%s', (keys, windows, linux, mac) => {
    expect(formatShortcutKeys(keys, 'windows')).toBe(windows);
    expect(formatShortcutKeys(keys, 'linux')).toBe(linux);
    expect(formatShortcutKeys(keys, 'macos')).toBe(mac);
    expect(formatShortcutKeys(keys, 'android')).toBe(windows);
  });

  it('builds tooltips from the first combination only', () => {
    expect(formatShortcutTooltip('Save', 'save-file', 'linux')).toBe('Save (Ctrl+S)');
    expect(formatShortcutTooltip('Save', 'save-file', 'macos')).toBe('Save (⌘ S)');
    expect(formatShortcutTooltip('Redo', 'redo', 'windows')).toBe('Redo (Ctrl+Shift+Z)');
    expect(() => formatShortcutTooltip('x', 'missing', 'linux')).toThrow('Unknown shortcut: missing');
  });
});

describe('searchShortcuts', () => {
  it('shows everything for an empty query', () => {
    expect(searchShortcuts('   ', 'linux').flatMap((group) => group.shortcuts)).toHaveLength(59);
  });

  it.each([
    ['  SAVE  ', 'linux', [['general', ['Save', 'Save As']]]],
    ['csv', 'linux', [['csv-table', shortcutCatalog[5].shortcuts.map((shortcut) => shortcut.label)]]],
    ['ctrl+y', 'windows', [['editor', ['Redo']], ['csv-table', ['Redo Table Edit']]]],
    ['ctrl+y', 'macos', []],
    ['⌘ y', 'macos', [['editor', ['Redo']], ['csv-table', ['Redo Table Edit']]]],
    ['zzz', 'linux', []]
  ])('%j on %s', (query, os, expected) => {
    expect(shown(query, os)).toEqual(expected);
  });

  it.each(['arrowup', '↑'])('finds the written and the formatted form: %s', (query) => {
    expect(shown(query, 'linux')).toEqual([
      ['navigation', ['Previous Sidebar Result']],
      ['csv-table', ['Move Selected Rows Up', 'Insert Row Above', 'Move Focus Up', 'Extend Selection Up']]
    ]);
  });
});
