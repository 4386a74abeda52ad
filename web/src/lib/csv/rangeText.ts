import type { SelectionBlock } from './grid';

/** A field as spreadsheets paste it: quoted when it holds a tab, a line break or a quote. */
const field = (text: string) => (/[\t\n\r"]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text);

/**
 * The text of a selected block as tab-separated lines, the form spreadsheets and editors paste;
 * `rows` are the block's rows (the header first when the block starts on the header row).
 */
export function rangeText(rows: readonly (readonly string[])[], block: Pick<SelectionBlock, 'startCol' | 'endCol'>): string {
  const lines = rows.map((row) => {
    const cells: string[] = [];
    for (let col = block.startCol; col <= block.endCol; col += 1) cells.push(field(row[col] ?? ''));
    return cells.join('\t');
  });
  return lines.join('\n');
}
