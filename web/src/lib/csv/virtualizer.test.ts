import { describe, expect, it } from 'vitest';
import { isCompressed, MAX_RENDERED_ROWS, scrollTopFor, totalSize, virtualItems, type WindowMetrics } from './virtualizer';

const metrics = (over: Partial<WindowMetrics>): WindowMetrics => ({
  count: 1_000,
  rowHeight: 32,
  headerHeight: 34,
  overscan: 20,
  scrollTop: 0,
  viewportHeight: 600,
  scrollHeight: 0,
  ...over
});

describe('row window', () => {
  it('draws from the overscan before the first visible row of a plain table', () => {
    const m = metrics({ scrollTop: 3_234 });
    expect(isCompressed(m)).toBe(false);
    expect(totalSize(m)).toBe(32_034);
    const items = virtualItems(m);
    expect(items[0]).toEqual({ index: 80, start: 34 + 80 * 32, size: 32 });
    // Rows follow each other without gaps, so a fetched page never moves them.
    items.forEach((item, i) => expect(item.start).toBe(items[0].start + i * 32));
  });

  it.each([
    ['no rows', metrics({ count: 0 }), 0],
    ['a viewport taller than the cap', metrics({ viewportHeight: 20_000 }), MAX_RENDERED_ROWS],
    ['a short table', metrics({ count: 5 }), 5]
  ])('%s draws %#', (_name, m, drawn) => {
    expect(virtualItems(m)).toHaveLength(drawn);
  });

  // WebKit paints nothing at a scroll position past 2^24 px: no table may need one.
  it.each([
    [468_750, 32, false],
    [468_751, 32, true],
    [700_000, 32, true],
    [2_000_000, 32, true],
    [50_000_000, 45, true]
  ])('%i rows of %i px stay below the painted limit (compressed: %s)', (count, rowHeight, compressed) => {
    const m = metrics({ count, rowHeight });
    expect(isCompressed(m)).toBe(compressed);
    expect(totalSize(m)).toBe(Math.min(count * rowHeight, 15_000_000) + 34);
    expect(totalSize(m)).toBeLessThan(2 ** 24);
  });

  it('maps each share of the scroll range to the same share of the rows, and the end to the last row', () => {
    const count = 700_000;
    const total = totalSize(metrics({ count }));
    const range = total - 600 - 34;
    for (const share of [0.25, 0.6, 0.9]) {
      const items = virtualItems(metrics({ count, scrollHeight: total, scrollTop: 34 + share * range }));
      expect(Math.abs(items[20].index - share * (count - 18)), `at ${share}`).toBeLessThan(2);
    }
    const end = virtualItems(metrics({ count, scrollHeight: total, scrollTop: total - 600 }));
    const last = end[end.length - 1];
    expect(last.index).toBe(count - 1);
    expect(last.start + last.size).toBe(total);
  });
});

describe('scrolling a row into view', () => {
  it('leaves a row that is fully shown below the header', () => {
    expect(scrollTopFor(metrics({ scrollTop: 0 }), 3)).toBeUndefined();
  });

  it.each([
    ['a row below the view ends at its bottom', 100, 'auto', 34 + 101 * 32 - 600],
    ['a row above the view starts just under the header', 10, 'auto', 10 * 32],
    ['start', 50, 'start', 50 * 32],
    ['end', 50, 'end', 34 + 51 * 32 - 600]
  ] as const)('%s', (_name, index, align, top) => {
    expect(scrollTopFor(metrics({ scrollTop: 2_000 }), index, align)).toBe(top);
  });

  it('brings a compressed row into the shown window, under the header', () => {
    const total = totalSize(metrics({ count: 2_000_000 }));
    for (const index of [0, 1_234_567, 1_999_999]) {
      const top = scrollTopFor(metrics({ count: 2_000_000, scrollHeight: total, scrollTop: 5_000 }), index, 'start')!;
      const after = metrics({ count: 2_000_000, scrollHeight: total, scrollTop: top });
      const item = virtualItems(after).find((row) => row.index === index)!;
      expect(item, `row ${index}`).toBeDefined();
      expect(item.start).toBeGreaterThanOrEqual(top + 34);
      expect(item.start + item.size).toBeLessThanOrEqual(top + 600);
      expect(scrollTopFor(after, index)).toBeUndefined();
    }
  });
});
