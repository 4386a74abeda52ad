import { describe, expect, it } from 'vitest';
import { moveFocus, type Move } from './grid';
import { cellKeyAction, editKeyAction } from './keymap';

const key = (k: string, mods: { ctrl?: boolean; meta?: boolean; alt?: boolean; shift?: boolean } = {}) => ({
  key: k,
  code: '',
  ctrlKey: !!mods.ctrl,
  metaKey: !!mods.meta,
  altKey: !!mods.alt,
  shiftKey: !!mods.shift
});

describe('grid keys', () => {
  it.each([
    [key('c', { ctrl: true }), 'copy'],
    [key('z', { ctrl: true }), 'undo'],
    [key('Z', { ctrl: true, shift: true }), 'redo'],
    [key('y', { ctrl: true }), 'redo'],
    [key('ArrowUp', { alt: true }), 'move-rows-up'],
    [key('ArrowRight', { alt: true }), 'move-columns-right'],
    [key('ArrowDown', { ctrl: true, alt: true }), 'insert-row-below'],
    [key('ArrowLeft', { ctrl: true, alt: true }), 'insert-column-left'],
    [key('Enter'), 'edit'],
    [key('F2'), 'edit'],
    [key('Delete'), 'delete'],
    [key('Backspace'), 'delete'],
    [key('ArrowDown'), 'down'],
    [key('ArrowLeft', { shift: true }), 'extend-left'],
    [key('Tab'), 'next-cell'],
    [key('Tab', { shift: true }), 'previous-cell'],
    [key('Home', { ctrl: true }), 'first-cell'],
    [key('End'), 'last-column'],
    [key('PageDown'), 'page-down'],
    [key('Escape'), 'clear-focus']
  ])('%o is %s', (event, action) => {
    expect(cellKeyAction(event, false)).toBe(action);
  });

  it('uses Cmd for Mod on macOS and ignores Ctrl there', () => {
    expect(cellKeyAction(key('z', { meta: true }), true)).toBe('undo');
    expect(cellKeyAction(key('z', { ctrl: true }), true)).toBeUndefined();
  });

  it.each(['a', 'Z', '7', ' ', 'é', 'ж'])('typing %j starts editing with it', (typed) => {
    expect(cellKeyAction(key(typed, { shift: typed === 'Z' }), false)).toEqual({ type: typed });
  });

  it.each([key('a', { ctrl: true }), key('a', { alt: true }), key('Shift', { shift: true }), key('F5')])(
    'leaves %o to the page',
    (event) => expect(cellKeyAction(event, false)).toBeUndefined()
  );

  it.each([
    [key('Enter'), 'commit-down'],
    [key('Escape'), 'cancel'],
    [key('Tab'), 'commit-next'],
    [key('Tab', { shift: true }), 'commit-previous'],
    [key('c', { ctrl: true }), 'copy'],
    [key('ArrowLeft'), undefined],
    [key('x'), undefined]
  ])('in the cell editor %o is %s', (event, action) => {
    expect(editKeyAction(event, false)).toBe(action);
  });
});

describe('focus moves in a table of 10 rows and 3 columns', () => {
  it.each([
    [{ rowIndex: 0, colIndex: 1 }, 'up', { rowIndex: -1, colIndex: 1 }],
    [{ rowIndex: -1, colIndex: 1 }, 'up', { rowIndex: -1, colIndex: 1 }],
    [{ rowIndex: 9, colIndex: 1 }, 'down', { rowIndex: 9, colIndex: 1 }],
    [{ rowIndex: 3, colIndex: 0 }, 'left', { rowIndex: 3, colIndex: 0 }],
    [{ rowIndex: 3, colIndex: 2 }, 'next-cell', { rowIndex: 4, colIndex: 0 }],
    [{ rowIndex: 9, colIndex: 2 }, 'next-cell', { rowIndex: 9, colIndex: 2 }],
    [{ rowIndex: 3, colIndex: 0 }, 'previous-cell', { rowIndex: 2, colIndex: 2 }],
    [{ rowIndex: -1, colIndex: 0 }, 'previous-cell', { rowIndex: -1, colIndex: 0 }],
    [{ rowIndex: 5, colIndex: 1 }, 'last-cell', { rowIndex: 9, colIndex: 2 }],
    [{ rowIndex: 5, colIndex: 1 }, 'page-up', { rowIndex: 0, colIndex: 1 }],
    [{ rowIndex: 5, colIndex: 1 }, 'page-down', { rowIndex: 9, colIndex: 1 }]
  ] as const)('%o %s → %o', (from, move, to) => {
    expect(moveFocus(from, move as Move, 10, 3)).toEqual(to);
  });
});
