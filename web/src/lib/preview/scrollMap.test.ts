import { describe, expect, it } from 'vitest';
import {
  collectScrollAnchors,
  editorScrollFraction,
  editorScrollTopForFraction,
  lineToPreviewFraction,
  previewToLineFraction,
  type ScrollAnchor,
  type ScrollEditor
} from './scrollMap';
import { PART_CLASS } from './tableParts';

/** An editor whose lines have the given heights, showing `client` pixels of them. */
function fakeEditor(heights: number[], client: number, scrollTop = 0): ScrollEditor {
  const tops = heights.map((_, index) => heights.slice(0, index).reduce((sum, h) => sum + h, 0));
  const total = heights.reduce((sum, h) => sum + h, 0);
  // Line n starts at position (n - 1) * 10.
  const lineAt = (pos: number) => ({ number: Math.floor(pos / 10) + 1 });
  return {
    scrollDOM: { scrollTop, scrollHeight: total, clientHeight: client } as HTMLElement,
    state: { doc: { lines: heights.length, line: (n) => ({ from: (n - 1) * 10, number: n }), lineAt } },
    lineBlockAt: (pos) => ({ top: tops[lineAt(pos).number - 1] }),
    lineBlockAtHeight: (height) => {
      let index = tops.findLastIndex((top) => top <= height);
      if (index < 0) index = 0;
      return { from: index * 10, top: tops[index] };
    }
  };
}

/** A preview of the given scroll range whose blocks sit at the given offsets. */
function fakePreview(range: number, blocks: Array<[line: string, offsetTop: number]>): HTMLElement {
  const preview = document.createElement('div');
  Object.defineProperties(preview, { scrollHeight: { value: range + 100 }, clientHeight: { value: 100 } });
  for (const [line, offsetTop] of blocks) {
    const block = document.createElement('p');
    block.dataset.line = line;
    Object.defineProperty(block, 'offsetTop', { value: offsetTop });
    preview.append(block);
  }
  return preview;
}

describe('scroll anchors', () => {
  const editor = fakeEditor(Array(10).fill(20), 100);

  it('tie each data-line block to its place, from (0, 0) to (1, 1)', () => {
    expect(collectScrollAnchors(editor, fakePreview(1000, [['3', 100], ['6', 700]]))).toEqual([
      { linePercent: 0, previewFraction: 0 },
      { linePercent: 0.2, previewFraction: 0.1 },
      { linePercent: 0.5, previewFraction: 0.7 },
      { linePercent: 1, previewFraction: 1 }
    ]);
  });

  it.each([
    ['a preview with nothing to scroll', fakePreview(0, [['3', 0]]), []],
    ['lines past the end, below 1 or not numbers', fakePreview(1000, [['11', 500], ['0', 200], ['x', 300]]), [
      { linePercent: 0, previewFraction: 0 },
      { linePercent: 1, previewFraction: 1 }
    ]],
    ['two blocks of one line (the lower one kept) and line 1 (adds nothing)', fakePreview(1000, [['1', 40], ['5', 300], ['5', 350]]), [
      { linePercent: 0, previewFraction: 0 },
      { linePercent: 0.4, previewFraction: 0.35 },
      { linePercent: 1, previewFraction: 1 }
    ]]
  ])('ignore or merge %s', (_name, preview, expected) => {
    expect(collectScrollAnchors(editor, preview)).toEqual(expected);
  });

  it('place a large table by its wrapper, never by what its parts hold (reading that would lay them out)', () => {
    const preview = fakePreview(1000, [['2', 100], ['8', 900]]);
    const part = document.createElement('div');
    part.className = PART_CLASS;
    const table = document.createElement('table');
    table.dataset.line = '2';
    Object.defineProperty(table, 'offsetTop', { get: () => expect.unreachable('the table was read') });
    part.append(table);
    preview.firstElementChild!.append(part);
    expect(collectScrollAnchors(editor, preview)).toEqual([
      { linePercent: 0, previewFraction: 0 },
      { linePercent: 0.1, previewFraction: 0.1 },
      { linePercent: 0.7, previewFraction: 0.9 },
      { linePercent: 1, previewFraction: 1 }
    ]);
  });
});

describe('interpolation between anchors', () => {
  const anchors: ScrollAnchor[] = [
    { linePercent: 0, previewFraction: 0 },
    { linePercent: 0.2, previewFraction: 0.1 },
    { linePercent: 0.5, previewFraction: 0.7 },
    { linePercent: 1, previewFraction: 1 }
  ];

  it.each([
    [0, 0],
    [0.1, 0.05],
    [0.2, 0.1],
    [0.35, 0.4],
    [0.75, 0.85],
    [1, 1]
  ])('line fraction %f is preview fraction %f and back', (line, preview) => {
    expect(lineToPreviewFraction(anchors, line)).toBeCloseTo(preview, 10);
    expect(previewToLineFraction(anchors, preview)).toBeCloseTo(line, 10);
  });

  it('extrapolates outside the first and last anchors and passes through without anchors', () => {
    const inner: ScrollAnchor[] = [
      { linePercent: 0.5, previewFraction: 0.25 },
      { linePercent: 0.75, previewFraction: 0.5 }
    ];
    expect(lineToPreviewFraction(inner, 0.25)).toBeCloseTo(0.125);
    expect(lineToPreviewFraction(inner, 0.875)).toBeCloseTo(0.75);
    expect(lineToPreviewFraction([], 0.3)).toBe(0.3);
  });
});

describe('editor positions of lines of different heights', () => {
  // Tops 0, 20, 80, 100; the scroll range is 200 - 50 = 150.
  const heights = [20, 60, 20, 100];

  it.each([
    [0, 0],
    [20, 0.25],
    [50, 0.375],
    [90, 0.625],
    [125, 0.875],
    [150, 1]
  ])('scroll offset %i shows line fraction %f, and that fraction scrolls back to it', (offset, fraction) => {
    expect(editorScrollFraction(fakeEditor(heights, 50, offset))).toBeCloseTo(fraction, 10);
    expect(editorScrollTopForFraction(fakeEditor(heights, 50), fraction)).toBeCloseTo(offset, 10);
  });

  it('answers the end of the document when the editor is scrolled to its end', () => {
    // The top line there is line 3 of 5; the end of the range still means the last line.
    expect(editorScrollFraction(fakeEditor([20, 20, 20, 20, 20], 60, 40))).toBe(1);
  });

  it('keeps a one-line document or an editor that cannot scroll at offset 0', () => {
    expect(editorScrollFraction(fakeEditor([400], 50, 100))).toBe(0);
    expect(editorScrollTopForFraction(fakeEditor([400], 50), 0.7)).toBe(0);
    expect(editorScrollTopForFraction(fakeEditor([20, 20], 100), 0.7)).toBe(0);
  });
});
