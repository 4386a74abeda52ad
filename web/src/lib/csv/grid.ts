/** Cell positions and selections of the grid; row -1 is the header row. */
export interface CellPosition {
  rowIndex: number;
  colIndex: number;
}

export interface SelectionBlock {
  startRow: number;
  endRow: number;
  startCol: number;
  endCol: number;
}

export const PAGE_STEP = 20;

export function blockBetween(a: CellPosition, b: CellPosition): SelectionBlock {
  return {
    startRow: Math.min(a.rowIndex, b.rowIndex),
    endRow: Math.max(a.rowIndex, b.rowIndex),
    startCol: Math.min(a.colIndex, b.colIndex),
    endCol: Math.max(a.colIndex, b.colIndex)
  };
}

export const spansAllColumns = (block: SelectionBlock, cols: number) => block.startCol === 0 && block.endCol >= cols - 1;
export const spansAllRows = (block: SelectionBlock, rows: number) => block.startRow <= 0 && block.endRow >= Math.max(0, rows - 1);

export function isRowSelection(block: SelectionBlock | undefined, focus: CellPosition | undefined, rows: number, cols: number): boolean {
  if (!block || !spansAllColumns(block, cols)) return false;
  return !spansAllRows(block, rows) || focus?.rowIndex !== -1;
}

export function isColumnSelection(block: SelectionBlock | undefined, focus: CellPosition | undefined, rows: number, cols: number): boolean {
  if (!block || !spansAllRows(block, rows)) return false;
  return !spansAllColumns(block, cols) || focus?.rowIndex === -1;
}

export type Move = 'up' | 'down' | 'left' | 'right' | 'next-cell' | 'previous-cell' | 'first-column' | 'last-column'
  | 'first-cell' | 'last-cell' | 'page-up' | 'page-down';

/** Where a move takes the focus in a table of `rows` data rows and `cols` columns. */
export function moveFocus(from: CellPosition, move: Move, rows: number, cols: number): CellPosition {
  const { rowIndex: r, colIndex: c } = from;
  const lastRow = Math.max(0, rows - 1);
  const lastCol = Math.max(0, cols - 1);
  switch (move) {
    case 'up': return { rowIndex: Math.max(-1, r - 1), colIndex: c };
    case 'down': return { rowIndex: Math.min(lastRow, r + 1), colIndex: c };
    case 'left': return { rowIndex: r, colIndex: Math.max(0, c - 1) };
    case 'right': return { rowIndex: r, colIndex: Math.min(lastCol, c + 1) };
    case 'next-cell':
      return c < lastCol ? { rowIndex: r, colIndex: c + 1 } : { rowIndex: Math.min(lastRow, r + 1), colIndex: r < lastRow ? 0 : c };
    case 'previous-cell':
      return c > 0 ? { rowIndex: r, colIndex: c - 1 } : { rowIndex: Math.max(-1, r - 1), colIndex: r > -1 ? lastCol : 0 };
    case 'first-column': return { rowIndex: r, colIndex: 0 };
    case 'last-column': return { rowIndex: r, colIndex: lastCol };
    case 'first-cell': return { rowIndex: 0, colIndex: 0 };
    case 'last-cell': return { rowIndex: lastRow, colIndex: lastCol };
    case 'page-up': return { rowIndex: Math.max(0, r - PAGE_STEP), colIndex: c };
    case 'page-down': return { rowIndex: Math.min(lastRow, r + PAGE_STEP), colIndex: c };
  }
}

/** The place of a block of `count` rows (or columns) starting at `start` moved by `direction`, if it fits. */
export function movedStart(start: number, count: number, direction: -1 | 1, total: number): number | undefined {
  const next = start + direction;
  return next >= 0 && next + count <= total ? next : undefined;
}
