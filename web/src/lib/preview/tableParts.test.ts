import { afterEach, describe, expect, it, vi } from 'vitest';
import { wrapMarkdownTables } from './prepare';
import {
  LARGE_TABLE_CELLS,
  MAX_CUT_COLUMNS,
  PART_CELLS,
  PART_CLASS,
  SHOWN_PART_CLASS,
  cutLargeTables,
  estimateTableLayout,
  sameCutTable,
  showTablePartsNearView
} from './tableParts';

/** The core's markup for a table of `columns` by `rows` body rows starting on source line `line`. */
function tableHtml(columns: number, rows: number, line = 3, cell = (r: number, c: number) => `${r}.${c}`) {
  const align = (c: number) => (c % 3 === 1 ? ' align="right"' : '');
  const head = Array.from({ length: columns }, (_, c) => `<th${align(c)}>h${c}</th>`).join('');
  const body = Array.from({ length: rows }, (_, r) => `<tr>${Array.from({ length: columns }, (_, c) => `<td${align(c)}>${cell(r, c)}</td>`).join('')}</tr>\n`).join('');
  return `<p data-line="1">intro</p>\n<table data-line="${line}">\n<thead>\n<tr>${head}</tr>\n</thead>\n<tbody>\n${body}</tbody>\n</table>\n<p data-line="${line + rows + 3}">after</p>`;
}

function prepared(html: string) {
  const body = new DOMParser().parseFromString(html, 'text/html').body;
  wrapMarkdownTables(body);
  cutLargeTables(body);
  return body;
}

const rowTexts = (root: ParentNode) => [...root.querySelectorAll('tr')].map((row) => [...row.cells].map((cell) => cell.textContent));

describe('cutLargeTables', () => {
  it.each([
    ['a small table', 4, 3],
    ['a table just at the limit', 20, LARGE_TABLE_CELLS / 20 - 1],
    ['a table wider than parts can be', MAX_CUT_COLUMNS + 1, 20]
  ])('leaves %s as it is', (_, columns, rows) => {
    const html = tableHtml(columns, rows);
    const body = prepared(html);
    const plain = new DOMParser().parseFromString(html, 'text/html').body;
    wrapMarkdownTables(plain);
    expect(body.innerHTML).toBe(plain.innerHTML);
  });

  it.each([
    ['a long table', 8, 301],
    ['a wide table', MAX_CUT_COLUMNS, 20],
    ['a table of odd sizes', 64, 37]
  ])('cuts %s into parts that keep every row in order, the head once and the columns', (_, columns, rows) => {
    const body = prepared(tableHtml(columns, rows));
    const wrapper = body.querySelector('.markdown-table-scroll')!;
    const parts = [...wrapper.children];
    expect(parts.length).toBeGreaterThan(1);
    expect(parts.every((part) => part.classList.contains('markdown-table-part') && part.children.length === 1 && part.firstElementChild!.localName === 'table')).toBe(true);
    // Rows stay whole and in order, the head comes first and only once.
    const expected = [Array.from({ length: columns }, (_, c) => `h${c}`), ...Array.from({ length: rows }, (_, r) => Array.from({ length: columns }, (_, c) => `${r}.${c}`))];
    expect(rowTexts(wrapper)).toEqual(expected);
    expect(wrapper.querySelectorAll('thead').length).toBe(1);
    expect(parts[0].querySelector('thead')).not.toBeNull();
    // Alignment stays on the cells; every part has the same column widths, one per column.
    expect(wrapper.querySelectorAll('[align="right"]').length).toBe(Math.floor((columns + 1) / 3) * (rows + 1));
    const widths = parts.map((part) => [...part.querySelectorAll('col')].map((col) => (col as HTMLElement).style.width));
    expect(widths[0].length).toBe(columns);
    for (const part of widths) expect(part).toEqual(widths[0]);
    expect(new Set(parts.map((part) => (part as HTMLElement).style.width)).size).toBe(1);
    // Parts hold an even number of rows, so the stripes of the rows go on across them, and are small.
    const bodyRows = parts.map((part) => part.querySelectorAll('tbody tr').length);
    for (const count of bodyRows.slice(0, -1)) {
      expect(count % 2).toBe(0);
      expect(count * columns).toBeLessThanOrEqual(Math.max(2 * columns, 2 * PART_CELLS));
    }
    // The surrounding blocks are untouched.
    expect(body.firstElementChild!.textContent).toBe('intro');
    expect(body.lastElementChild!.textContent).toBe('after');
  });

  it('keeps the source line on the table and gives it to the wrapper, which scroll sync reads', () => {
    const body = prepared(tableHtml(10, 250, 7));
    const wrapper = body.querySelector('.markdown-table-scroll')!;
    expect(wrapper.getAttribute('data-line')).toBe('7');
    expect(wrapper.querySelector('table')!.getAttribute('data-line')).toBe('7');
    expect([...wrapper.querySelectorAll('[data-line]')].length).toBe(1);
  });

  it('leaves tables the core did not write as they are', () => {
    const spanning = tableHtml(50, 41).replace('<td>0.0</td><td align="right">0.1</td>', '<td colspan="2">0.0</td>');
    for (const html of [spanning, tableHtml(50, 41).replace(' data-line="3"', '')]) {
      const body = prepared(html);
      expect(body.querySelector('.markdown-table-part')).toBeNull();
    }
  });
});

describe('sameCutTable', () => {
  it('compares cut tables by their cells, whichever parts are shown, and leaves other blocks to the caller', () => {
    const shown = prepared(tableHtml(10, 250)).children[1];
    for (const part of [...shown.children].slice(0, 3) as HTMLElement[]) {
      part.classList.add(SHOWN_PART_CLASS);
      part.style.removeProperty('height');
    }
    expect(sameCutTable(shown, prepared(tableHtml(10, 250)).children[1])).toBe(true);
    expect(sameCutTable(shown, prepared(tableHtml(10, 250, 3, (r, c) => (r === 249 && c === 9 ? 'changed' : `${r}.${c}`))).children[1])).toBe(false);
    expect(sameCutTable(shown, prepared(tableHtml(10, 251)).children[1])).toBe(false);
    expect(sameCutTable(shown, prepared(tableHtml(10, 250, 4)).children[1])).toBe(false);
    expect(sameCutTable(shown, prepared(tableHtml(3, 3)).children[1])).toBeUndefined();
  });
});

describe('estimateTableLayout', () => {
  const rowsOf = (html: string) => {
    const table = new DOMParser().parseFromString(html, 'text/html').querySelector('table')!;
    return { head: table.tHead!.rows[0], rows: [...table.tBodies[0].rows] };
  };

  it('sizes each column for its longest text, the head counted wider, up to a cap', () => {
    const { head, rows } = rowsOf(tableHtml(3, 10, 1, (r, c) => (c === 0 ? 'x'.repeat(r + 1) : c === 1 ? 'y' : 'z'.repeat(500))));
    const layout = estimateTableLayout(head, rows, 3);
    expect(layout.columnChars[0]).toBe(10);
    expect(layout.columnChars[1]).toBeGreaterThan(2);
    expect(layout.columnChars[1]).toBeLessThan(4);
    expect(layout.columnChars[2]).toBeLessThan(100);
    // The long cells wrap, so the rows are guessed taller.
    expect(layout.rowLines).toBeGreaterThan(5);
  });
});

describe('showTablePartsNearView', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('shows the parts that come near two a frame, nearest to the middle first, and hides those that leave at their height', () => {
    let report: (entries: Partial<IntersectionObserverEntry>[]) => void = () => {};
    vi.stubGlobal(
      'IntersectionObserver',
      class {
        constructor(callback: (entries: Partial<IntersectionObserverEntry>[]) => void) {
          report = callback;
        }
        observe() {}
        disconnect() {}
      }
    );
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => frames.push(callback));
    const nextFrame = () => frames.shift()!(0);

    // The view spans 0 to 100; parts of 40 each lie at 0, 40, 80 and so on.
    const scroller = document.createElement('div');
    scroller.getBoundingClientRect = () => ({ top: 0, height: 100 }) as DOMRect;
    const parts = Array.from({ length: 5 }, (_, index) => {
      const part = document.createElement('div');
      part.className = PART_CLASS;
      part.style.height = '40px';
      part.getBoundingClientRect = () => ({ top: index * 40, height: 40 }) as DOMRect;
      scroller.append(part);
      return part;
    });
    const shown = () => parts.map((part) => part.classList.contains(SHOWN_PART_CLASS));

    showTablePartsNearView(scroller).watch();
    report(parts.map((target) => ({ target, isIntersecting: true })));
    expect(shown()).toEqual([false, false, false, false, false]);
    nextFrame();
    expect(shown()).toEqual([true, true, false, false, false]);
    expect(parts[1].style.height).toBe('');
    nextFrame();
    expect(shown()).toEqual([true, true, true, true, false]);
    report([{ target: parts[1], isIntersecting: false, boundingClientRect: { height: 57 } as DOMRectReadOnly }]);
    expect(shown()).toEqual([true, false, true, true, false]);
    expect(parts[1].style.height).toBe('57px');
    nextFrame();
    expect(shown()).toEqual([true, false, true, true, true]);
    expect(frames).toEqual([]);
  });
});
