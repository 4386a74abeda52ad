import { afterEach, describe, expect, it, vi } from 'vitest';
import { ActionQueue, loaderMessageFor } from './actionQueue';
import { CsvGridInteraction, type GridHost } from './gridInteraction.svelte';
import type { CsvTableModel } from './tableModel.svelte';
import type { CsvMutationRequest } from './types';

function fakeTable(rows: string[][], headers: string[]) {
  const sent: [CsvMutationRequest, string][] = [];
  const model = {
    snapshot: { headers, rowCount: rows.length, delimiter: ',', errors: 0, version: 1, liveMirrorEnabled: true },
    getCachedCellValue: (row: number, col: number) => (row === -1 ? headers[col] : rows[row]?.[col]) ?? '',
    fetchCellValue: async (row: number, col: number) => rows[row]?.[col] ?? '',
    runMutation: vi.fn(async (mutation: CsvMutationRequest, userEvent: string) => {
      sent.push([mutation, userEvent]);
      if (mutation.type === 'delete-rows') model.snapshot.rowCount -= mutation.end - mutation.start + 1;
      return true;
    }),
    undo: vi.fn(async () => true),
    redo: vi.fn(async () => true)
  };
  const host: GridHost = {
    model: model as unknown as CsvTableModel,
    columnTitle: (col) => headers[col] || `Column ${col + 1}`,
    scrollToIndex: vi.fn(),
    onColumnsMoved: vi.fn(),
    focusGrid: vi.fn(),
    cellElement: () => null,
    copy: vi.fn(async () => true)
  };
  return { interaction: new CsvGridInteraction(host), sent, model };
}

const key = (k: string, mods: Partial<KeyboardEvent> = {}) =>
  new KeyboardEvent('keydown', { key: k, cancelable: true, ...mods });

afterEach(() => vi.restoreAllMocks());

describe('cell editing', () => {
  it('sends a changed value as one edit and nothing for an unchanged one', async () => {
    const { interaction, sent } = fakeTable([['1', 'Ada']], ['id', 'name']);
    await interaction.startEditing(0, 1, 'Ada');
    interaction.commitEdit();
    await interaction.startEditing(0, 1, 'Ada');
    interaction.editValue = 'Grace';
    interaction.commitEdit();
    await interaction.waitForPendingActions();
    expect(sent).toEqual([[{ type: 'edit-cell', rowIndex: 0, colIndex: 1, newValue: 'Grace' }, 'input.table']]);
  });

  it('shows an empty header\'s generated title as a placeholder and writes nothing unless typed', async () => {
    const { interaction, sent } = fakeTable([['1', 'x', 'y']], ['id', 'name', '']);
    await interaction.editHeader(2);
    expect([interaction.editValue, interaction.editPlaceholder]).toEqual(['', 'Column 3']);
    interaction.commitEdit();
    await interaction.editHeader(2);
    interaction.editValue = 'age';
    interaction.commitEdit();
    await interaction.waitForPendingActions();
    expect(sent).toEqual([[{ type: 'edit-header', colIndex: 2, newValue: 'age' }, 'input.table']]);
  });

  it('replaces the cell with a typed letter, and Escape leaves the cell as it was', async () => {
    const { interaction, sent } = fakeTable([['1', 'Ada']], ['id', 'name']);
    interaction.focusedCell = { rowIndex: 0, colIndex: 1 };
    const typed = key('q');
    interaction.handleCellKeydown(typed);
    expect(typed.defaultPrevented).toBe(true);
    expect(interaction.editingCell).toEqual({ rowIndex: 0, colIndex: 1 });
    expect(interaction.editValue).toBe('q');
    interaction.handleEditKeydown(key('Escape'));
    await interaction.waitForPendingActions();
    expect(interaction.editingCell).toBeUndefined();
    expect(sent).toEqual([]);
  });

  it('edits a cell of several lines in a text area holding every line', async () => {
    const { interaction, sent } = fakeTable([['1', 'Port\r\nJewel of the Pacific']], ['id', 'note']);
    interaction.focusedCell = { rowIndex: 0, colIndex: 1 };
    interaction.handleCellKeydown(key('Enter'));
    await vi.waitFor(() => expect(interaction.editingCell).toEqual({ rowIndex: 0, colIndex: 1 }));
    expect([interaction.editValue, interaction.editMultiline]).toEqual(['Port\r\nJewel of the Pacific', true]);
    interaction.commitEdit();
    await interaction.editFocused();
    interaction.editValue += '\nsince 1536';
    interaction.handleEditKeydown(key('Enter'));
    await interaction.waitForPendingActions();
    expect(sent).toEqual([
      [{ type: 'edit-cell', rowIndex: 0, colIndex: 1, newValue: 'Port\r\nJewel of the Pacific\nsince 1536' }, 'input.table']
    ]);
    // A one-line cell keeps the one-line editor.
    interaction.focusedCell = { rowIndex: 0, colIndex: 0 };
    await interaction.editFocused();
    expect(interaction.editMultiline).toBe(false);
  });
});

describe('structure changes', () => {
  it('deleting rows 3..5 of 6 focuses the new last row in the same column', async () => {
    const rows = Array.from({ length: 6 }, (_, i) => [String(i), `n${i}`]);
    const { interaction, sent } = fakeTable(rows, ['id', 'name']);
    interaction.focusedCell = { rowIndex: 3, colIndex: 1 };
    interaction.selectionBlock = { startRow: 3, endRow: 5, startCol: 0, endCol: 1 };
    await interaction.deleteSelection();
    expect(sent[0]).toEqual([{ type: 'delete-rows', start: 3, end: 5 }, 'delete.table.row']);
    expect(interaction.focusedCell).toEqual({ rowIndex: 2, colIndex: 1 });
  });

  it('deleting the last remaining row leaves nothing focused', async () => {
    const { interaction } = fakeTable([['1', 'a']], ['id', 'name']);
    interaction.focusedCell = { rowIndex: 0, colIndex: 0 };
    await interaction.deleteSelectedRows();
    expect(interaction.focusedCell).toBeUndefined();
  });

  it('does not move row 0 up', async () => {
    const { interaction, sent } = fakeTable([['1'], ['2']], ['id']);
    interaction.focusedCell = { rowIndex: 0, colIndex: 0 };
    expect(interaction.canMoveSelectedRowsUp()).toBe(false);
    interaction.handleCellKeydown(key('ArrowUp', { altKey: true }));
    await interaction.waitForPendingActions();
    expect(sent).toEqual([]);
  });

  it('makes select-all a column selection on the header row and a row selection elsewhere', () => {
    const { interaction } = fakeTable([['1', 'a'], ['2', 'b']], ['id', 'name']);
    interaction.selectionBlock = { startRow: 0, endRow: 1, startCol: 0, endCol: 1 };
    interaction.focusedCell = { rowIndex: -1, colIndex: 0 };
    expect([interaction.isColumnSelection, interaction.isRowSelection]).toEqual([true, false]);
    interaction.focusedCell = { rowIndex: 1, colIndex: 0 };
    expect([interaction.isColumnSelection, interaction.isRowSelection]).toEqual([false, true]);
  });
});

describe('action queue', () => {
  it.each([
    ['delete.table.row', 600_000, 0, 'Deleting row…'],
    ['input.table', 600_000, 0, undefined],
    ['delete.table.cell', 600_000, 0, undefined],
    ['delete.table.selection', 600_000, 6_000, 'Clearing selection…'],
    ['delete.table.selection', 600_000, 100, undefined],
    ['delete.table.row', 499_999, 0, undefined]
  ])('%s on %i rows (%i cells) shows %s', (event, rows, cells, message) => {
    expect(loaderMessageFor(event, rows, cells)).toBe(message);
  });

  it('runs actions one at a time in order and goes on after a failure', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const queue = new ActionQueue();
    const order: string[] = [];
    let release!: () => void;
    const first = queue.run(() => new Promise<boolean>((resolve) => (release = () => resolve(true))).then((r) => (order.push('first'), r)));
    const failing = queue.run(async () => {
      order.push('second');
      throw new Error('refused');
    });
    const third = queue.run(async () => (order.push('third'), true));
    const idle = queue.idle();
    await Promise.resolve();
    expect(order).toEqual([]);
    release();
    await idle;
    expect(order).toEqual(['first', 'second', 'third']);
    expect(await Promise.all([first, failing, third])).toEqual([true, false, true]);
  });
});
