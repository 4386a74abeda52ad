/** Sizes of the table, scaled with the editor's font size. */
export const COLUMN_WIDTH = 150;
export const MIN_COLUMN_WIDTH = 60;
export const OVERSCAN = 20;

const scaled = (fontSize: number, base: number) => Math.max(8, Math.round((fontSize * base) / 14));

export function tableMetrics(fontSize: number, rowCount: number) {
  const cell = scaled(fontSize, 13);
  const header = scaled(fontSize, 12);
  const index = scaled(fontSize, 11);
  return {
    cellFont: cell,
    headerFont: header,
    indexFont: index,
    rowHeight: Math.max(32, Math.ceil(cell * 1.5 + 12)),
    headerHeight: Math.max(34, Math.ceil(header * 1.5 + 16)),
    overlayFont: Math.max(10, index),
    indexWidth: Math.max(50, 24 + 8 * String(Math.max(0, rowCount)).length)
  };
}
