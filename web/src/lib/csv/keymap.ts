import { matchesCombination, parseCombination } from '$lib/hotkeys/hotkeys';

type Combination = ReturnType<typeof parseCombination>;

/** What a key does in the grid; `type` starts editing with the typed character. */
export type CellAction =
  | 'copy' | 'undo' | 'redo'
  | 'move-rows-up' | 'move-rows-down' | 'move-columns-left' | 'move-columns-right'
  | 'insert-row-above' | 'insert-row-below' | 'insert-column-left' | 'insert-column-right'
  | 'edit' | 'delete'
  | 'up' | 'down' | 'left' | 'right'
  | 'extend-up' | 'extend-down' | 'extend-left' | 'extend-right'
  | 'next-cell' | 'previous-cell' | 'first-column' | 'last-column' | 'first-cell' | 'last-cell'
  | 'page-up' | 'page-down' | 'clear-focus';

export type EditAction = 'copy' | 'commit-down' | 'cancel' | 'commit-next' | 'commit-previous';

const table = <A extends string>(entries: [string, A][]): [Combination, A][] =>
  entries.map(([combination, action]) => [parseCombination(combination), action]);

// Order matters only where one chord could match twice; the modifiers must match exactly.
const cellKeys = table<CellAction>([
  ['Mod+C', 'copy'], ['Mod+Z', 'undo'], ['Mod+Shift+Z', 'redo'], ['Mod+Y', 'redo'],
  ['Alt+ArrowUp', 'move-rows-up'], ['Alt+ArrowDown', 'move-rows-down'],
  ['Alt+ArrowLeft', 'move-columns-left'], ['Alt+ArrowRight', 'move-columns-right'],
  ['Mod+Alt+ArrowUp', 'insert-row-above'], ['Mod+Alt+ArrowDown', 'insert-row-below'],
  ['Mod+Alt+ArrowLeft', 'insert-column-left'], ['Mod+Alt+ArrowRight', 'insert-column-right'],
  ['Enter', 'edit'], ['F2', 'edit'], ['Delete', 'delete'], ['Backspace', 'delete'],
  ['ArrowUp', 'up'], ['ArrowDown', 'down'], ['ArrowLeft', 'left'], ['ArrowRight', 'right'],
  ['Shift+ArrowUp', 'extend-up'], ['Shift+ArrowDown', 'extend-down'],
  ['Shift+ArrowLeft', 'extend-left'], ['Shift+ArrowRight', 'extend-right'],
  ['Tab', 'next-cell'], ['Shift+Tab', 'previous-cell'], ['Home', 'first-column'], ['End', 'last-column'],
  ['Mod+Home', 'first-cell'], ['Mod+End', 'last-cell'], ['PageUp', 'page-up'], ['PageDown', 'page-down'],
  ['Escape', 'clear-focus']
]);

const editKeys = table<EditAction>([
  ['Mod+C', 'copy'], ['Enter', 'commit-down'], ['Escape', 'cancel'], ['Tab', 'commit-next'], ['Shift+Tab', 'commit-previous']
]);

type Keyish = Pick<KeyboardEvent, 'key' | 'code' | 'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey'>;

const lookup = <A>(keys: [Combination, A][], event: Keyish, mac: boolean) =>
  keys.find(([combination]) => matchesCombination(event as KeyboardEvent, combination, mac))?.[1];

/** The grid's action for a key pressed on a cell that is not being edited. */
export function cellKeyAction(event: Keyish, mac: boolean): CellAction | { type: string } | undefined {
  const action = lookup(cellKeys, event, mac);
  if (action) return action;
  // One printable character (letters of any script, digits, punctuation, space) replaces the cell.
  if ([...event.key].length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey) return { type: event.key };
  return undefined;
}

/** The cell editor's action for a key, or undefined to let the input have it. */
export const editKeyAction = (event: Keyish, mac: boolean): EditAction | undefined => lookup(editKeys, event, mac);
