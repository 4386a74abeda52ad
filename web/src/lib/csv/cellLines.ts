/**
 * Cells that hold several lines. A row is one line high, so the grid draws a cell's first line with
 * a mark that more follows; the editor and the tooltip carry the whole text.
 */
const LINE_BREAK = /\r\n?|[\n\u0085\u2028\u2029]/;

/** Hovering shows the text through the toolkit's tooltip, which lays out all of it at once. */
export const TOOLTIP_LIMIT = 2_000;
/** The cell editor grows with its lines up to this many, then scrolls. */
export const EDITOR_MAX_LINES = 8;

export const isMultiline = (text: string) => LINE_BREAK.test(text);

/** What the grid draws of a cell: its first line, and whether more lines follow. */
export function cellFace(text: string): { line: string; more: boolean } {
  const match = LINE_BREAK.exec(text);
  return match ? { line: text.slice(0, match.index), more: true } : { line: text, more: false };
}

/** The tooltip of a cell whose text the grid cannot show whole; none for a one-line cell. */
export function cellTooltip(text: string): string | undefined {
  if (!isMultiline(text)) return undefined;
  return text.length > TOOLTIP_LIMIT ? `${text.slice(0, TOOLTIP_LIMIT)}…` : text;
}

/** Visible lines of the cell editor for its text. */
export const editorLines = (text: string) => Math.min(EDITOR_MAX_LINES, text.split(LINE_BREAK).length);
