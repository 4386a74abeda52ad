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

  it('compresses two million rows and ends the last one at the bottom', () => {
    const base = metrics({ count: 2_000_000 });
    expect(isCompressed(base)).toBe(true);
    const total = totalSize(base);
    expect(total).toBe(30_000_034);
    const end = metrics({ count: 2_000_000, scrollHeight: total, scrollTop: total - 600 });
    const items = virtualItems(end);
    const last = items[items.length - 1];
    expect(last.index).toBe(1_999_999);
    expect(last.start + last.size).toBe(total);
  });

  it('maps the middle of a compressed scroll range to the middle of the rows', () => {
    const total = 30_000_034;
    const m = metrics({ count: 2_000_000, scrollHeight: total, scrollTop: 34 + (total - 600 - 34) / 2 });
    const first = virtualItems(m)[20].index;
    expect(Math.abs(first - 1_000_000)).toBeLessThan(20);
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
    const total = 30_000_034;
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
