// Large tables of the preview, cut into parts of a few rows each; a part's rows are styled and laid
// out only while the part is near the view. The rows of one table cannot be laid out apart from each
// other, and the web view styles every cell it holds, so a table of tens of thousands of cells
// stopped the page for seconds. Every part is a table of its own with the same fixed column widths,
// estimated from the cells' text, so that the parts line up as one table. A part keeps its rows in
// the document (hidden until shown), so selecting and copying take the whole table. Tables of
// ordinary size are left as they are.

/** Cells a table holds before it is cut. */
export const LARGE_TABLE_CELLS = 2_000;
/** Cells of one part, about: a part holds an even number of rows, at least two, so the stripes go on across parts. */
export const PART_CELLS = 400;
/** Columns of the widest table that is cut (its parts hold two rows). */
export const MAX_CUT_COLUMNS = PART_CELLS / 2;
/** Body rows, spread over the table, whose text sets the widths of the columns. */
const SAMPLED_ROWS = 200;
/** Characters a column is sized for at most; longer text wraps. */
const MAX_COLUMN_CHARS = 40;
/** Head cells are bold: their text is counted this much wider. */
const HEAD_WIDTH = 1.15;
/** A cell's padding and border beside its text, and a line of text with the cell's padding and border below it (preview.css). */
const CELL_EXTRA_INLINE = 'calc(1.6em + 1px)';
const LINE_EM = 1.6;
const CELL_EXTRA_BLOCK_EM = 0.8;

export const PART_CLASS = 'markdown-table-part';
/** Marks a part whose rows are shown (preview.css hides the rows of the others). */
export const SHOWN_PART_CLASS = 'markdown-table-part-shown';
/** How far beyond the view, in the preview's heights, parts are shown ahead of scrolling. */
const SHOW_AHEAD = '50%';
/** Parts whose rows are shown in one frame, about 800 cells. */
const PARTS_SHOWN_PER_FRAME = 2;

export interface TableLayout {
  /** Width of each column in characters (`ch`), before padding. */
  columnChars: number[];
  /** Lines of text a row takes, about. */
  rowLines: number;
}

const textLength = (cell: Element) => (cell.textContent ?? '').trim().length;

/** Sizes the columns for the head and a sample of the body rows. */
export function estimateTableLayout(head: HTMLTableRowElement | undefined, rows: HTMLTableRowElement[], columns: number): TableLayout {
  const widest = new Array<number>(columns).fill(1);
  if (head) [...head.cells].slice(0, columns).forEach((cell, column) => (widest[column] = Math.ceil(textLength(cell) * HEAD_WIDTH)));
  const step = Math.max(1, rows.length / SAMPLED_ROWS);
  let lines = 0;
  let sampled = 0;
  for (let index = 0; index < rows.length; index += step, sampled++) {
    let rowLines = 1;
    [...rows[Math.floor(index)].cells].slice(0, columns).forEach((cell, column) => {
      const length = textLength(cell);
      widest[column] = Math.max(widest[column], length);
      rowLines = Math.max(rowLines, Math.ceil(length / MAX_COLUMN_CHARS));
    });
    lines += rowLines;
  }
  return { columnChars: widest.map((chars) => Math.min(chars, MAX_COLUMN_CHARS)), rowLines: sampled > 0 ? lines / sampled : 1 };
}

/** Splits one large table into parts; `table` stays as the first part with the head. */
function cutTable(table: HTMLTableElement, wrapper: Element, columns: number): void {
  const owner = table.ownerDocument;
  // Scroll sync places the table by its wrapper: reading where a part is would lay it out.
  wrapper.setAttribute('data-line', table.getAttribute('data-line')!);
  const head = table.tHead?.rows[0];
  const rows = [...table.tBodies].flatMap((body) => [...body.rows]);
  const body = owner.createElement('tbody');
  // Rows moved one by one out of a body holding thousands took the web view time growing with the
  // square of their number (8 s for 8,000 rows of 64 cells); emptied at once, they move freely.
  for (const old of [...table.tBodies]) {
    old.remove();
    old.replaceChildren();
  }
  table.append(body);
  const layout = estimateTableLayout(head, rows, columns);
  const colgroup = owner.createElement('colgroup');
  for (const chars of layout.columnChars) {
    const col = owner.createElement('col');
    col.style.width = `calc(${chars}ch + ${CELL_EXTRA_INLINE})`;
    colgroup.append(col);
  }
  const totalChars = layout.columnChars.reduce((sum, chars) => sum + chars, 0);
  const width = `calc(${totalChars}ch + ${columns} * ${CELL_EXTRA_INLINE})`;
  const rowEm = layout.rowLines * LINE_EM + CELL_EXTRA_BLOCK_EM;
  const perPart = Math.max(2, 2 * Math.round(PART_CELLS / columns / 2));

  const parts: HTMLElement[] = [];
  for (let start = 0; start < Math.max(rows.length, 1); start += perPart) {
    const slice = rows.slice(start, start + perPart);
    const part = owner.createElement('div');
    part.className = PART_CLASS;
    part.style.width = width;
    const headRows = start === 0 && head ? 1 : 0;
    // A guess until the rows are first shown; a part hidden again keeps the height it had.
    part.style.height = `calc(${(slice.length + headRows) * rowEm}em + ${slice.length + headRows}px)`;
    let partTable: HTMLTableElement;
    if (start === 0) {
      partTable = table;
    } else {
      partTable = owner.createElement('table');
      partTable.append(owner.createElement('tbody'));
    }
    partTable.prepend(start === 0 ? colgroup : colgroup.cloneNode(true));
    partTable.tBodies[0]?.append(...slice);
    part.append(partTable);
    parts.push(part);
  }
  wrapper.replaceChildren(...parts);
}

/** Whether the table is one the core wrote from Markdown (a table of HTML in the note may span cells or nest). */
const isMarkdownTable = (table: HTMLTableElement) =>
  table.hasAttribute('data-line') && table.querySelector('table, [rowspan], [colspan]') === null;

/** Cuts every table of `root` with more than LARGE_TABLE_CELLS cells in rows of at most MAX_CUT_COLUMNS (tables sit in their scroll wrappers). */
export function cutLargeTables(root: ParentNode): void {
  for (const wrapper of root.querySelectorAll('.markdown-table-scroll')) {
    const table = wrapper.firstElementChild;
    if (!(table instanceof HTMLTableElement) || wrapper.childElementCount !== 1) continue;
    const columns = table.rows[0]?.cells.length ?? 0;
    // A part of a wider table would hold too many cells to show at once: cutting did not help there.
    if (columns * table.rows.length <= LARGE_TABLE_CELLS || columns > MAX_CUT_COLUMNS || !isMarkdownTable(table)) continue;
    cutTable(table, wrapper, columns);
  }
}

/**
 * Shows the rows of the table parts in `scroller` while they are near its view and hides them again
 * when they leave it, keeping the height they had: the web view's work on each frame grows with the
 * cells it shows, so only those of about two views are shown at any time, and a few parts a frame,
 * the nearest to the middle of the view first. `watch` is called after new content is shown; `stop`
 * ends the watching.
 */
export function showTablePartsNearView(scroller: HTMLElement): { watch(): void; stop(): void } {
  const waiting = new Set<HTMLElement>();
  let frame: number | undefined;
  const showNearest = () => {
    frame = undefined;
    const view = scroller.getBoundingClientRect();
    const middle = view.top + view.height / 2;
    const offset = (part: HTMLElement) => {
      const box = part.getBoundingClientRect();
      return Math.abs(box.top + box.height / 2 - middle);
    };
    for (const part of [...waiting].sort((a, b) => offset(a) - offset(b)).slice(0, PARTS_SHOWN_PER_FRAME)) {
      waiting.delete(part);
      part.style.removeProperty('height');
      part.classList.add(SHOWN_PART_CLASS);
    }
    if (waiting.size > 0) frame = requestAnimationFrame(showNearest);
  };
  const observer = new IntersectionObserver(
    (entries) => {
      for (const { target, isIntersecting, boundingClientRect } of entries) {
        const part = target as HTMLElement;
        const shown = part.classList.contains(SHOWN_PART_CLASS);
        if (isIntersecting) {
          if (!shown) waiting.add(part);
          continue;
        }
        waiting.delete(part);
        if (shown) {
          part.style.height = `${boundingClientRect.height}px`;
          part.classList.remove(SHOWN_PART_CLASS);
        }
      }
      if (waiting.size > 0 && frame === undefined) frame = requestAnimationFrame(showNearest);
    },
    { root: scroller, rootMargin: `${SHOW_AHEAD} 0px` }
  );
  const stop = () => {
    observer.disconnect();
    waiting.clear();
    if (frame !== undefined) cancelAnimationFrame(frame);
    frame = undefined;
  };
  return {
    watch() {
      stop();
      for (const part of scroller.querySelectorAll(`.${PART_CLASS}`)) observer.observe(part);
    },
    stop
  };
}

/**
 * Whether two blocks hold the same cut table, whichever parts are shown; undefined when `next` is
 * no cut table.
 */
export function sameCutTable(shown: Node, next: Node): boolean | undefined {
  if (!(next instanceof Element) || !next.firstElementChild?.classList.contains(PART_CLASS)) return undefined;
  if (!(shown instanceof Element) || shown.childElementCount !== next.childElementCount || !shown.firstElementChild?.classList.contains(PART_CLASS))
    return false;
  if (shown.getAttribute('data-line') !== next.getAttribute('data-line')) return false;
  let a: Element | null = shown.firstElementChild;
  for (let b: Element | null = next.firstElementChild; a && b; a = a.nextElementSibling, b = b.nextElementSibling) {
    if (!a.firstElementChild!.isEqualNode(b.firstElementChild)) return false;
  }
  return true;
}
