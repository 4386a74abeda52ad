/**
 * Window arithmetic of the table's row virtualiser. WebKit paints nothing at a scroll position past
 * 2^24 = 16,777,216 px (the rows are laid out but the grid shows empty), so taller tables compress
 * their scroll range below that, with a margin, and map the scroll position proportionally onto the rows.
 */
export const MAX_SCROLL_HEIGHT = 15_000_000;
export const MAX_RENDERED_ROWS = 200;

export interface VirtualItem {
  index: number;
  start: number;
  size: number;
}

export interface WindowMetrics {
  count: number;
  rowHeight: number;
  headerHeight: number;
  overscan: number;
  scrollTop: number;
  viewportHeight: number;
  /** The container's scroll height as last measured. */
  scrollHeight: number;
}

export type ScrollAlign = 'auto' | 'start' | 'center' | 'end';

export const naturalHeight = (m: Pick<WindowMetrics, 'count' | 'rowHeight'>) => m.count * m.rowHeight;
export const isCompressed = (m: Pick<WindowMetrics, 'count' | 'rowHeight'>) => naturalHeight(m) > MAX_SCROLL_HEIGHT;

export const totalSize = (m: Pick<WindowMetrics, 'count' | 'rowHeight' | 'headerHeight'>) =>
  Math.min(naturalHeight(m), MAX_SCROLL_HEIGHT) + m.headerHeight;

function effectiveHeight(m: WindowMetrics): number {
  const total = totalSize(m);
  return isCompressed(m) ? Math.min(total, Math.max(m.headerHeight, m.scrollHeight)) : total;
}

export const visibleRows = (m: WindowMetrics, viewport = m.viewportHeight) =>
  Math.max(1, Math.ceil(Math.max(0, viewport - m.headerHeight) / m.rowHeight));

const scrollRange = (m: WindowMetrics) => Math.max(0, effectiveHeight(m) - m.viewportHeight - m.headerHeight);

/** The first row wholly or partly under the header at the current scroll position. */
export function firstVisibleRow(m: WindowMetrics): number {
  const shown = visibleRows(m);
  const w = Math.max(0, m.scrollTop - m.headerHeight);
  const last = Math.max(0, m.count - shown);
  const f = isCompressed(m)
    ? Math.floor(Math.min(1, w / Math.max(1, scrollRange(m))) * last)
    : Math.floor(w / m.rowHeight);
  return Math.min(Math.max(0, f), last);
}

/** The rows to draw and where; never more than MAX_RENDERED_ROWS. */
export function virtualItems(m: WindowMetrics): VirtualItem[] {
  if (m.count <= 0) return [];
  const shown = visibleRows(m);
  const f = firstVisibleRow(m);
  const first = Math.max(0, f - m.overscan);
  const last = Math.min(m.count - 1, f + shown + m.overscan, first + MAX_RENDERED_ROWS - 1);
  const rendered = last - first + 1;
  let start: number;
  if (!isCompressed(m)) start = m.headerHeight + first * m.rowHeight;
  else {
    const w = Math.max(0, m.scrollTop - m.headerHeight);
    start = m.headerHeight + w - (f - first) * m.rowHeight;
    if (last === m.count - 1) start = Math.max(start, effectiveHeight(m) - rendered * m.rowHeight);
  }
  const items: VirtualItem[] = new Array(rendered);
  for (let i = 0; i < rendered; i += 1) items[i] = { index: first + i, start: start + i * m.rowHeight, size: m.rowHeight };
  return items;
}

/**
 * The scroll top that brings a row into view, or undefined when it needs no scrolling. The header
 * sticks to the top, so a row counts as shown only below it, and "start" puts the row just under it.
 */
export function scrollTopFor(m: WindowMetrics, index: number, align: ScrollAlign = 'auto'): number | undefined {
  const rh = m.rowHeight;
  if (!isCompressed(m)) {
    const top = m.headerHeight + index * rh;
    const bottom = top + rh;
    const startAt = top - m.headerHeight;
    const endAt = bottom - m.viewportHeight;
    let target: number;
    if (align === 'auto') {
      if (top >= m.scrollTop + m.headerHeight && bottom <= m.scrollTop + m.viewportHeight) return undefined;
      target = top < m.scrollTop + m.headerHeight ? startAt : endAt;
    } else if (align === 'start') target = startAt;
    else if (align === 'center') target = (startAt + endAt) / 2;
    else target = endAt;
    return Math.max(0, target);
  }
  // Compressed: the first row of the window is drawn at the scroll top, under the header.
  const hidden = Math.ceil(m.headerHeight / rh);
  const lastShown = Math.max(hidden, Math.floor(m.viewportHeight / rh) - 1);
  const last = Math.max(0, m.count - visibleRows(m));
  let wanted: number;
  if (align === 'auto') {
    const drawn = virtualItems(m).find((item) => item.index === index);
    if (drawn && drawn.start >= m.scrollTop + m.headerHeight && drawn.start + rh <= m.scrollTop + m.viewportHeight) return undefined;
    wanted = index < firstVisibleRow(m) + hidden ? index - hidden : index - lastShown;
  } else if (align === 'start') wanted = index - hidden;
  else if (align === 'center') wanted = index - Math.floor((hidden + lastShown) / 2);
  else wanted = index - lastShown;
  const target = Math.min(Math.max(0, wanted), last);
  if (target === 0) return 0;
  // Half a row past the target keeps the floor in firstVisibleRow from landing one row short.
  const ratio = last === 0 ? 0 : Math.min(1, (target + 0.5) / last);
  return m.headerHeight + ratio * scrollRange(m);
}
