export interface ShortcutDefinition {
  id: string;
  label: string;
  keys: string[];
}

export interface ShortcutGroup {
  id: string;
  label: string;
  shortcuts: ShortcutDefinition[];
}

const s = (id: string, label: string, ...keys: string[]): ShortcutDefinition => ({ id, label, keys });

/** Every shortcut the page offers, in platform-neutral notation; the single source of shortcut texts. */
export const shortcutCatalog: readonly ShortcutGroup[] = [
  {
    id: 'general',
    label: 'General',
    shortcuts: [
      s('new-jotta', 'New Jotta', 'Mod+N'),
      s('open-file', 'Open File', 'Mod+O'),
      s('save-file', 'Save', 'Mod+S'),
      s('save-file-as', 'Save As', 'Mod+Shift+S'),
      s('settings', 'Settings', 'Mod+,')
    ]
  },
  {
    id: 'navigation',
    label: 'Navigation',
    shortcuts: [
      s('toggle-sidebar', 'Toggle Sidebar', 'Mod+B'),
      s('find-files', 'Find Files', 'Mod+P'),
      s('go-to-line', 'Go To Line', 'Mod+G'),
      s('sidebar-previous', 'Previous Sidebar Result', 'ArrowUp'),
      s('sidebar-next', 'Next Sidebar Result', 'ArrowDown'),
      s('sidebar-open', 'Open Highlighted Sidebar Result', 'Enter')
    ]
  },
  {
    id: 'editor',
    label: 'Editor',
    shortcuts: [
      s('undo', 'Undo', 'Mod+Z'),
      s('redo', 'Redo', 'Mod+Shift+Z', 'Mod+Y'),
      s('cut', 'Cut', 'Mod+X'),
      s('copy', 'Copy', 'Mod+C'),
      s('paste', 'Paste', 'Mod+V'),
      s('select-all', 'Select All', 'Mod+A'),
      s('find', 'Find', 'Mod+F'),
      s('replace', 'Replace', 'Mod+Alt+F', 'Mod+H'),
      s('word-wrap', 'Toggle Word Wrap', 'Alt+Z'),
      s('transformations', 'Open Transformations', 'Mod+K', 'Mod+Shift+P'),
      s('indent', 'Indent Selection', 'Tab'),
      s('outdent', 'Outdent Selection', 'Shift+Tab')
    ]
  },
  {
    id: 'find-replace',
    label: 'Find & Replace',
    shortcuts: [
      s('find-next', 'Next Match', 'Enter'),
      s('find-previous', 'Previous Match', 'Shift+Enter'),
      s('replace-next', 'Apply Replacement', 'Enter'),
      s('find-replace-close', 'Close Find & Replace', 'Escape')
    ]
  },
  {
    id: 'view',
    label: 'View',
    shortcuts: [
      s('increase-font-size', 'Increase Font Size', 'Mod+=', 'Mod+Shift+='),
      s('decrease-font-size', 'Decrease Font Size', 'Mod+-'),
      s('reset-font-size', 'Reset Font Size', 'Mod+0')
    ]
  },
  {
    id: 'csv-table',
    label: 'CSV Table',
    shortcuts: [
      s('csv-undo', 'Undo Table Edit', 'Mod+Z'),
      s('csv-redo', 'Redo Table Edit', 'Mod+Shift+Z', 'Mod+Y'),
      s('csv-move-row-up', 'Move Selected Rows Up', 'Alt+ArrowUp'),
      s('csv-move-row-down', 'Move Selected Rows Down', 'Alt+ArrowDown'),
      s('csv-move-column-left', 'Move Selected Columns Left', 'Alt+ArrowLeft'),
      s('csv-move-column-right', 'Move Selected Columns Right', 'Alt+ArrowRight'),
      s('csv-insert-row-above', 'Insert Row Above', 'Mod+Alt+ArrowUp'),
      s('csv-insert-row-below', 'Insert Row Below', 'Mod+Alt+ArrowDown'),
      s('csv-insert-column-left', 'Insert Column Left', 'Mod+Alt+ArrowLeft'),
      s('csv-insert-column-right', 'Insert Column Right', 'Mod+Alt+ArrowRight'),
      s('csv-start-edit', 'Edit Focused Cell', 'Enter', 'F2'),
      s('csv-clear', 'Clear Cell or Selection', 'Delete', 'Backspace'),
      s('csv-move-up', 'Move Focus Up', 'ArrowUp'),
      s('csv-move-down', 'Move Focus Down', 'ArrowDown'),
      s('csv-move-left', 'Move Focus Left', 'ArrowLeft'),
      s('csv-move-right', 'Move Focus Right', 'ArrowRight'),
      s('csv-extend-up', 'Extend Selection Up', 'Shift+ArrowUp'),
      s('csv-extend-down', 'Extend Selection Down', 'Shift+ArrowDown'),
      s('csv-extend-left', 'Extend Selection Left', 'Shift+ArrowLeft'),
      s('csv-extend-right', 'Extend Selection Right', 'Shift+ArrowRight'),
      s('csv-next-cell', 'Move to Next Cell', 'Tab'),
      s('csv-previous-cell', 'Move to Previous Cell', 'Shift+Tab'),
      s('csv-first-column', 'Move to First Column', 'Home'),
      s('csv-last-column', 'Move to Last Column', 'End'),
      s('csv-first-cell', 'Move to First Cell', 'Mod+Home'),
      s('csv-last-cell', 'Move to Last Cell', 'Mod+End'),
      s('csv-page-up', 'Move One Page Up', 'PageUp'),
      s('csv-page-down', 'Move One Page Down', 'PageDown'),
      s('csv-clear-selection', 'Clear Table Selection', 'Escape')
    ]
  }
];

export function findShortcut(id: string): ShortcutDefinition {
  for (const group of shortcutCatalog) {
    const found = group.shortcuts.find((shortcut) => shortcut.id === id);
    if (found) return found;
  }
  throw new Error(`Unknown shortcut: ${id}`);
}
