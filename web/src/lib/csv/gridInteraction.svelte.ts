import { tick } from 'svelte';
import { currentOsType } from '$lib/bridge';
import { ActionQueue, loaderMessageFor } from './actionQueue';
import {
  blockBetween,
  isColumnSelection,
  isRowSelection,
  movedStart,
  moveFocus,
  type CellPosition,
  type Move,
  type SelectionBlock
} from './grid';
import { isMultiline } from './cellLines';
import { cellKeyAction, editKeyAction, type CellAction } from './keymap';
import type { CsvTableModel } from './tableModel.svelte';
import type { CsvMutationRequest } from './types';
import type { ScrollAlign } from './virtualizer';

export interface GridHost {
  model: CsvTableModel;
  columnTitle: (col: number) => string;
  scrollToIndex: (row: number, options?: { align?: ScrollAlign }) => void;
  onColumnsMoved: (start: number, end: number, newStart: number) => void;
  focusGrid: () => void;
  /** The drawn element of a cell, once it is drawn. */
  cellElement: (cell: CellPosition) => HTMLElement | null;
  copy: () => Promise<boolean>;
}

const moves: Partial<Record<CellAction, Move>> = {
  up: 'up', down: 'down', left: 'left', right: 'right', 'next-cell': 'next-cell', 'previous-cell': 'previous-cell',
  'first-column': 'first-column', 'last-column': 'last-column', 'first-cell': 'first-cell', 'last-cell': 'last-cell',
  'page-up': 'page-up', 'page-down': 'page-down'
};
const extensions: Partial<Record<CellAction, Move>> = {
  'extend-up': 'up', 'extend-down': 'down', 'extend-left': 'left', 'extend-right': 'right'
};

/** Focus, selection and the cell editor of the grid, and the table actions they lead to. */
export class CsvGridInteraction {
  focusedCell: CellPosition | undefined = $state.raw();
  editingCell: CellPosition | undefined = $state.raw();
  editValue = $state('');
  /** The text the editor opened with, to tell an unchanged commit; a generated title shows as placeholder. */
  editPlaceholder = $state('');
  /** The editor is a text area, so that the lines of a cell survive editing (Shift+Enter adds one). */
  editMultiline = $state(false);
  selectionBlock: SelectionBlock | undefined = $state.raw();
  isSelecting = $state(false);
  private readonly queue = new ActionQueue();
  private anchor: CellPosition | undefined;

  constructor(private readonly host: GridHost) {}

  private get rows(): number {
    return this.host.model.snapshot.rowCount;
  }

  private get cols(): number {
    return this.host.model.snapshot.headers.length;
  }

  get isRowSelection(): boolean {
    return isRowSelection(this.selectionBlock, this.focusedCell, this.rows, this.cols);
  }

  get isColumnSelection(): boolean {
    return isColumnSelection(this.selectionBlock, this.focusedCell, this.rows, this.cols);
  }

  private rowRange(): [number, number] | undefined {
    const block = this.selectionBlock;
    if (block && this.isRowSelection) return [Math.max(0, block.startRow), block.endRow];
    const row = this.focusedCell?.rowIndex;
    return row !== undefined && row >= 0 ? [row, row] : undefined;
  }

  private colRange(): [number, number] | undefined {
    const block = this.selectionBlock;
    if (block && this.isColumnSelection) return [block.startCol, block.endCol];
    const col = this.focusedCell?.colIndex;
    return col !== undefined && col >= 0 ? [col, col] : undefined;
  }

  private enqueue(mutation: CsvMutationRequest | 'undo' | 'redo', userEvent: string, selectedCells = 0): Promise<boolean> {
    const message = loaderMessageFor(userEvent, this.rows, selectedCells);
    const model = this.host.model;
    const action =
      mutation === 'undo' ? () => model.undo() : mutation === 'redo' ? () => model.redo() : () => model.runMutation(mutation, userEvent);
    return this.queue.run(action, message ? { message, rows: this.rows } : undefined);
  }

  waitForPendingActions = (): Promise<void> => this.queue.idle();

  // ----- editing -----

  async startEditing(row: number, col: number, initial: string, options: { caret?: number; placeholder?: string } = {}): Promise<void> {
    this.editingCell = { rowIndex: row, colIndex: col };
    this.focusedCell = { rowIndex: row, colIndex: col };
    this.editValue = initial;
    this.editPlaceholder = options.placeholder ?? '';
    this.editMultiline = isMultiline(initial);
    await tick();
    const input = this.host
      .cellElement({ rowIndex: row, colIndex: col })
      ?.querySelector<HTMLInputElement | HTMLTextAreaElement>('.csv-edit-input');
    if (!input) return;
    input.focus();
    if (options.caret === undefined) input.select();
    else {
      const at = Math.min(Math.max(0, options.caret), initial.length);
      input.setSelectionRange(at, at);
    }
  }

  /** Enter or F2: edit the focused cell with its whole text, fetched when the page does not hold it. */
  async editFocused(): Promise<void> {
    const cell = this.focusedCell;
    if (!cell) return;
    const { rowIndex: row, colIndex: col } = cell;
    if (row === -1) return this.editHeader(col);
    const cached = this.host.model.getCachedCellValue(row, col);
    if (cached !== '') return this.startEditing(row, col, cached);
    try {
      const value = await this.host.model.fetchCellValue(row, col);
      if (this.focusedCell?.rowIndex === row && this.focusedCell.colIndex === col) await this.startEditing(row, col, value);
    } catch (error) {
      console.error('Failed to fetch CSV cell value', error);
    }
  }

  /** An empty header offers its generated title as a placeholder only, so that editing writes nothing unasked. */
  editHeader(col: number, caret?: number): Promise<void> {
    const stored = this.host.model.snapshot.headers[col] ?? '';
    return this.startEditing(-1, col, stored, { caret, placeholder: stored === '' ? this.host.columnTitle(col) : '' });
  }

  commitEdit = (): void => {
    const cell = this.editingCell;
    if (!cell) return;
    const value = this.editValue;
    this.editingCell = undefined;
    this.editPlaceholder = '';
    if (value === this.host.model.getCachedCellValue(cell.rowIndex, cell.colIndex)) return;
    const mutation: CsvMutationRequest =
      cell.rowIndex === -1
        ? { type: 'edit-header', colIndex: cell.colIndex, newValue: value }
        : { type: 'edit-cell', rowIndex: cell.rowIndex, colIndex: cell.colIndex, newValue: value };
    void this.enqueue(mutation, 'input.table');
  };

  cancelEdit = (): void => {
    this.editingCell = undefined;
    this.editPlaceholder = '';
  };

  clearCell(): void {
    const cell = this.focusedCell;
    if (!cell || this.host.model.getCachedCellValue(cell.rowIndex, cell.colIndex) === '') return;
    const mutation: CsvMutationRequest =
      cell.rowIndex === -1
        ? { type: 'edit-header', colIndex: cell.colIndex, newValue: '' }
        : { type: 'clear-cell', rowIndex: cell.rowIndex, colIndex: cell.colIndex };
    void this.enqueue(mutation, 'delete.table.cell');
  }

  // ----- structure -----

  async deleteSelection(): Promise<void> {
    const block = this.selectionBlock;
    if (!block) return this.clearCell();
    const focus = this.focusedCell;
    const n = this.rows;
    const m = this.cols;
    if (this.isRowSelection) {
      const start = Math.max(0, block.startRow);
      this.focusedCell = this.selectionBlock = undefined;
      const applied = await this.enqueue({ type: 'delete-rows', start, end: block.endRow }, 'delete.table.row');
      if (!applied) return this.restore(focus, block);
      const remaining = n - (block.endRow - start + 1);
      const col = focus && focus.colIndex >= 0 ? Math.min(focus.colIndex, m - 1) : 0;
      if (remaining <= 0 || m <= 0) return;
      const row = Math.min(start, remaining - 1);
      this.focusedCell = { rowIndex: row, colIndex: col };
      this.selectionBlock = { startRow: row, endRow: row, startCol: 0, endCol: m - 1 };
      return this.navigateAndFocus();
    }
    if (this.isColumnSelection) {
      this.focusedCell = this.selectionBlock = undefined;
      const applied = await this.enqueue({ type: 'delete-columns', start: block.startCol, end: block.endCol }, 'delete.table.column');
      if (!applied) return this.restore(focus, block);
      const remaining = m - (block.endCol - block.startCol + 1);
      if (remaining <= 0) return;
      const col = Math.min(block.startCol, remaining - 1);
      this.focusedCell = { rowIndex: -1, colIndex: col };
      this.selectionBlock = { startRow: 0, endRow: Math.max(0, n - 1), startCol: col, endCol: col };
      return this.navigateAndFocus();
    }
    const cells = (block.endRow - block.startRow + 1) * (block.endCol - block.startCol + 1);
    void this.enqueue({ type: 'clear-selection', ...block }, 'delete.table.selection', cells);
  }

  private restore(focus: CellPosition | undefined, block: SelectionBlock): void {
    this.focusedCell = focus;
    this.selectionBlock = block;
  }

  private async insertRow(index: number): Promise<void> {
    this.host.focusGrid();
    if (!(await this.enqueue({ type: 'add-row', index }, 'input.table.row-add'))) return;
    this.focusedCell = { rowIndex: index, colIndex: 0 };
    this.selectionBlock = { startRow: index, endRow: index, startCol: 0, endCol: Math.max(0, this.cols - 1) };
    await this.navigateAndFocus();
  }

  private async insertColumn(index: number): Promise<void> {
    this.host.focusGrid();
    if (!(await this.enqueue({ type: 'add-column', index }, 'input.table.column-add'))) return;
    this.focusedCell = { rowIndex: -1, colIndex: index };
    this.selectionBlock = { startRow: 0, endRow: Math.max(0, this.rows - 1), startCol: index, endCol: index };
    await this.navigateAndFocus();
  }

  addRowAbove = () => this.insertRow(this.rowRange()?.[0] ?? this.rows);
  addRowBelow = () => {
    const range = this.rowRange();
    return this.insertRow(range ? range[1] + 1 : this.rows);
  };
  addColumnLeft = () => this.insertColumn(this.colRange()?.[0] ?? this.cols);
  addColumnRight = () => {
    const range = this.colRange();
    return this.insertColumn(range ? range[1] + 1 : this.cols);
  };

  deleteSelectedRows = (): Promise<void> => {
    const range = this.rowRange();
    if (!range) return Promise.resolve();
    this.selectionBlock = { startRow: range[0], endRow: range[1], startCol: 0, endCol: Math.max(0, this.cols - 1) };
    return this.deleteSelection();
  };

  deleteSelectedColumns = (): Promise<void> => {
    const range = this.colRange();
    if (!range) return Promise.resolve();
    if (this.focusedCell) this.focusedCell = { rowIndex: -1, colIndex: this.focusedCell.colIndex };
    this.selectionBlock = { startRow: 0, endRow: Math.max(0, this.rows - 1), startCol: range[0], endCol: range[1] };
    return this.deleteSelection();
  };

  private rowMoveTarget(direction: -1 | 1): { range: [number, number]; start: number } | undefined {
    const range = this.rowRange();
    if (!range) return undefined;
    const start = movedStart(range[0], range[1] - range[0] + 1, direction, this.rows);
    return start === undefined ? undefined : { range, start };
  }

  private colMoveTarget(direction: -1 | 1): { range: [number, number]; start: number } | undefined {
    const range = this.colRange();
    if (!range) return undefined;
    const start = movedStart(range[0], range[1] - range[0] + 1, direction, this.cols);
    return start === undefined ? undefined : { range, start };
  }

  canMoveSelectedRowsUp = () => this.rowMoveTarget(-1) !== undefined;
  canMoveSelectedRowsDown = () => this.rowMoveTarget(1) !== undefined;
  canMoveSelectedColumnsLeft = () => this.colMoveTarget(-1) !== undefined;
  canMoveSelectedColumnsRight = () => this.colMoveTarget(1) !== undefined;

  private async moveRows(direction: -1 | 1): Promise<void> {
    const target = this.rowMoveTarget(direction);
    if (!target) return;
    const count = target.range[1] - target.range[0];
    this.selectionBlock = { startRow: target.start, endRow: target.start + count, startCol: 0, endCol: Math.max(0, this.cols - 1) };
    this.focusedCell = { rowIndex: target.start, colIndex: Math.max(0, this.focusedCell?.colIndex ?? 0) };
    void this.navigateAndFocus();
    if (await this.enqueue({ type: 'move-rows', start: target.range[0], end: target.range[1], direction }, 'move.table.row')) {
      await this.navigateAndFocus();
    }
  }

  private async moveColumns(direction: -1 | 1): Promise<void> {
    const target = this.colMoveTarget(direction);
    if (!target) return;
    const count = target.range[1] - target.range[0];
    this.selectionBlock = { startRow: 0, endRow: Math.max(0, this.rows - 1), startCol: target.start, endCol: target.start + count };
    this.focusedCell = { rowIndex: -1, colIndex: target.start };
    void this.navigateAndFocus();
    if (await this.enqueue({ type: 'move-columns', start: target.range[0], end: target.range[1], direction }, 'move.table.column')) {
      this.host.onColumnsMoved(target.range[0], target.range[1], target.start);
      await this.navigateAndFocus();
    }
  }

  moveSelectedRowsUp = () => this.moveRows(-1);
  moveSelectedRowsDown = () => this.moveRows(1);
  moveSelectedColumnsLeft = () => this.moveColumns(-1);
  moveSelectedColumnsRight = () => this.moveColumns(1);

  private async history(which: 'undo' | 'redo'): Promise<void> {
    this.host.focusGrid();
    if (!(await this.enqueue(which, `${which}.table`))) return;
    if (this.focusedCell) await this.navigateAndFocus();
    else this.host.focusGrid();
  }

  handleUndo = () => this.history('undo');
  handleRedo = () => this.history('redo');

  handleCopy = (): Promise<boolean> => {
    this.commitEdit();
    return this.host.copy();
  };

  // ----- navigation -----

  async navigateAndFocus(): Promise<void> {
    const cell = this.focusedCell;
    if (!cell) return;
    if (cell.rowIndex >= 0) this.host.scrollToIndex(cell.rowIndex, { align: 'auto' });
    else this.host.scrollToIndex(0, { align: 'start' });
    await tick();
    await new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));
    if (this.focusedCell !== cell) return;
    this.host.focusGrid();
    this.host.cellElement(cell)?.focus({ preventScroll: true });
  }

  private go(move: Move, extend: boolean): void {
    const from = this.focusedCell;
    if (!from) return;
    const to = moveFocus(from, move, this.rows, this.cols);
    if (extend) {
      this.anchor ??= from;
      this.selectionBlock = blockBetween(this.anchor, to);
    } else {
      this.anchor = undefined;
      this.selectionBlock = undefined;
    }
    this.focusedCell = to;
    void this.navigateAndFocus();
  }

  /** The grid's key handler for cells that are not being edited. */
  handleCellKeydown = (event: KeyboardEvent): void => {
    if (this.editingCell || (event.target as HTMLElement | null)?.closest('.csv-edit-input')) return;
    const action = cellKeyAction(event, currentOsType() === 'macos');
    if (action === undefined) return;
    if (typeof action === 'object') {
      const cell = this.focusedCell;
      if (!cell) return;
      event.preventDefault();
      if (cell.rowIndex === -1) void this.startEditing(-1, cell.colIndex, action.type, { caret: action.type.length });
      else void this.startEditing(cell.rowIndex, cell.colIndex, action.type, { caret: action.type.length });
      return;
    }
    event.preventDefault();
    const move = moves[action];
    if (move) return this.go(move, false);
    const extend = extensions[action];
    if (extend) return this.go(extend, true);
    switch (action) {
      case 'copy': void this.handleCopy(); break;
      case 'undo': void this.handleUndo(); break;
      case 'redo': void this.handleRedo(); break;
      case 'move-rows-up': void this.moveSelectedRowsUp(); break;
      case 'move-rows-down': void this.moveSelectedRowsDown(); break;
      case 'move-columns-left': void this.moveSelectedColumnsLeft(); break;
      case 'move-columns-right': void this.moveSelectedColumnsRight(); break;
      case 'insert-row-above': void this.addRowAbove(); break;
      case 'insert-row-below': void this.addRowBelow(); break;
      case 'insert-column-left': void this.addColumnLeft(); break;
      case 'insert-column-right': void this.addColumnRight(); break;
      case 'edit': void this.editFocused(); break;
      case 'delete': void this.deleteSelection(); break;
      case 'clear-focus':
        this.selectionBlock = this.focusedCell = this.anchor = undefined;
        break;
    }
  };

  /** The cell editor's key handler. */
  handleEditKeydown = (event: KeyboardEvent): void => {
    const action = editKeyAction(event, currentOsType() === 'macos');
    if (!action) return;
    event.preventDefault();
    event.stopPropagation();
    const cell = this.editingCell;
    if (action === 'copy') {
      void this.handleCopy();
      return;
    }
    if (action === 'cancel') {
      this.cancelEdit();
      void this.navigateAndFocus();
      return;
    }
    this.commitEdit();
    if (!cell) return;
    const move: Move = action === 'commit-down' ? 'down' : action === 'commit-next' ? 'next-cell' : 'previous-cell';
    this.focusedCell = moveFocus(cell, move === 'down' && cell.rowIndex === -1 ? 'down' : move, this.rows, this.cols);
    this.selectionBlock = this.anchor = undefined;
    void this.navigateAndFocus();
  };

  // ----- pointer -----

  private targetBlock(target: CellPosition, kind: 'cell' | 'row' | 'column', from: CellPosition | undefined): SelectionBlock {
    const lastRow = Math.max(0, this.rows - 1);
    const lastCol = Math.max(0, this.cols - 1);
    const a = from ?? target;
    if (kind === 'row') return { startRow: Math.min(a.rowIndex, target.rowIndex), endRow: Math.max(a.rowIndex, target.rowIndex), startCol: 0, endCol: lastCol };
    if (kind === 'column') return { startRow: 0, endRow: lastRow, startCol: Math.min(a.colIndex, target.colIndex), endCol: Math.max(a.colIndex, target.colIndex) };
    return blockBetween(a, target);
  }

  /** A press on a cell (kind "cell"), a row number ("row") or a header cell ("column"). */
  pointerDown(event: PointerEvent | MouseEvent, target: CellPosition, kind: 'cell' | 'row' | 'column'): void {
    if (event.button === 2 || (event.target as HTMLElement).closest('.csv-edit-input')) return;
    if (this.editingCell) this.commitEdit();
    this.isSelecting = true;
    const focus = this.focusedCell;
    if (event.shiftKey && focus) {
      this.selectionBlock = this.targetBlock(target, kind, focus);
      return;
    }
    this.focusedCell = kind === 'row' ? { rowIndex: target.rowIndex, colIndex: 0 } : kind === 'column' ? { rowIndex: -1, colIndex: target.colIndex } : target;
    this.anchor = undefined;
    this.selectionBlock = kind === 'cell' ? undefined : this.targetBlock(target, kind, undefined);
    void this.navigateAndFocus();
  }

  pointerEnter(target: CellPosition, kind: 'cell' | 'row' | 'column'): void {
    const focus = this.focusedCell;
    if (!this.isSelecting || !focus) return;
    const block = blockBetween(focus, target);
    if (kind === 'row' || this.selectionBlock?.startCol === 0 && this.selectionBlock.endCol >= this.cols - 1 && this.isRowSelection) {
      block.startCol = 0;
      block.endCol = Math.max(0, this.cols - 1);
    }
    if (kind === 'column' || focus.rowIndex === -1) {
      block.startRow = 0;
      block.endRow = Math.max(0, this.rows - 1);
    }
    this.selectionBlock = block.startRow === block.endRow && block.startCol === block.endCol ? undefined : block;
  }

  pointerUp = (): void => {
    this.isSelecting = false;
  };

  /** A double-click edits with the caret where the pointer is. */
  doubleClick(target: CellPosition, caret: number | undefined): void {
    if (target.rowIndex === -1) void this.editHeader(target.colIndex, caret);
    else void this.startEditing(target.rowIndex, target.colIndex, this.host.model.getCachedCellValue(target.rowIndex, target.colIndex), { caret: caret ?? Number.MAX_SAFE_INTEGER });
  }

  /** Right-click: select what was clicked unless it lies inside the selection; answers whether a menu fits. */
  contextSelect(target: CellPosition, kind: 'cell' | 'row' | 'column'): boolean {
    const block = this.selectionBlock;
    const inside =
      block &&
      (kind === 'row'
        ? this.isRowSelection && target.rowIndex >= block.startRow && target.rowIndex <= block.endRow
        : kind === 'column'
          ? this.isColumnSelection && target.colIndex >= block.startCol && target.colIndex <= block.endCol
          : target.rowIndex >= block.startRow && target.rowIndex <= block.endRow && target.colIndex >= block.startCol && target.colIndex <= block.endCol);
    if (!inside) {
      this.focusedCell = kind === 'row' ? { rowIndex: target.rowIndex, colIndex: 0 } : kind === 'column' ? { rowIndex: -1, colIndex: target.colIndex } : target;
      this.selectionBlock =
        kind === 'cell'
          ? target.rowIndex === -1
            ? this.targetBlock(target, 'column', undefined)
            : this.targetBlock(target, 'row', undefined)
          : this.targetBlock(target, kind, undefined);
    }
    return this.isRowSelection || this.isColumnSelection;
  }

  dispose(): void {
    this.editingCell = this.focusedCell = this.selectionBlock = this.anchor = undefined;
    this.isSelecting = false;
    this.editValue = '';
    this.editPlaceholder = '';
  }
}
