import { describe, expect, it } from 'vitest';
import { steppedMinWidth, widthStepColumns } from './contentWidth';

describe('steppedMinWidth', () => {
  const charWidth = 8;
  const step = widthStepColumns * charWidth;

  it.each([
    ['lines that fit leave the width alone', 80, 800, 0],
    ['a line just past the editor takes the next step', 99, 800, Math.ceil((101 * 8) / step) * step],
    ['the width holds within a step', 100, 800, Math.ceil((101 * 8) / step) * step],
    ['an unmeasured editor never widens the content', 5000, Infinity, 0]
  ])('%s', (_name, columns, available, expected) => {
    expect(steppedMinWidth(columns, charWidth, available)).toBe(expected);
  });

  it('grows once per step while a line lengthens, and always holds the line', () => {
    const widths = new Set<number>();
    const first = 8 * widthStepColumns - 1;
    for (let columns = first; columns < first + 4 * widthStepColumns; columns += 1) {
      const width = steppedMinWidth(columns, charWidth, 800);
      expect(width).toBeGreaterThanOrEqual((columns + 2) * charWidth);
      expect(width).toBeLessThan((columns + 2 + widthStepColumns) * charWidth);
      widths.add(width);
    }
    expect(widths.size).toBe(4);
  });
});
