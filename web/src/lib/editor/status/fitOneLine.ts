/**
 * Keeps a flex row of items on one line: while they do not fit, the items marked `data-drop` hide,
 * the highest number first, and they come back, the lowest first, once there is room for them
 * again. The row is fitted whenever it resizes or its text changes. Items are shown or hidden only
 * when the room calls for it: the figures of a status bar change at every key, and toggling items
 * costs a style and layout pass that measuring alone does not.
 */
export function fitOneLine(row: HTMLElement): () => void {
  // The room a hidden item took when it was last shown.
  const rooms = new WeakMap<HTMLElement, number>();

  const fit = () => {
    const items = [...row.querySelectorAll<HTMLElement>('[data-drop]')];
    const ranks = [...new Set(items.map(rankOf))].sort((a, b) => b - a);
    const inRank = (rank: number, shown: boolean) => items.filter((item) => rankOf(item) === rank && isShown(item) === shown);
    const hide = (group: HTMLElement[]) => {
      for (const item of group) rooms.set(item, roomOf(item));
      for (const item of group) item.style.display = 'none';
    };

    let free = freeRoom(row);
    for (const rank of ranks) {
      if (!overflows(free)) break;
      const group = inRank(rank, true);
      if (group.length === 0) continue;
      hide(group);
      free = freeRoom(row);
    }
    for (const rank of [...ranks].reverse()) {
      const group = inRank(rank, false);
      if (group.length === 0) continue;
      if (group.reduce((sum, item) => sum + (rooms.get(item) ?? Infinity), 0) > free) break;
      for (const item of group) item.style.display = '';
      free = freeRoom(row);
      // Its text may have grown while it was hidden.
      if (overflows(free)) {
        hide(group);
        break;
      }
    }
  };

  const resizes = new ResizeObserver(fit);
  // Only text and children: the fit's own style changes must not call it again.
  const edits = new MutationObserver(fit);
  resizes.observe(row);
  edits.observe(row, { childList: true, subtree: true, characterData: true });
  fit();
  // Text measured before the page's fonts arrive is narrower or wider than what is finally drawn.
  void document.fonts?.ready.then(fit);
  return () => {
    resizes.disconnect();
    edits.disconnect();
  };
}

// Half a pixel of tolerance for the rounding of fractional widths.
const overflows = (free: number) => free < -0.5;
const rankOf = (item: HTMLElement) => Number(item.dataset.drop);
const isShown = (item: HTMLElement) => item.style.display !== 'none';
const isDrawn = (element: Element) => element.getClientRects().length > 0;

function gapOf(element: Element | null): number {
  const gap = element ? parseFloat(getComputedStyle(element).columnGap) : 0;
  return Number.isFinite(gap) ? gap : 0;
}

const roomOf = (item: HTMLElement) => item.getBoundingClientRect().width + gapOf(item.parentElement);

/** The row's width left over by its drawn children: below zero when they overflow it. */
function freeRoom(row: HTMLElement): number {
  const style = getComputedStyle(row);
  const children = [...row.children].filter(isDrawn);
  const edges = ['borderLeftWidth', 'paddingLeft', 'paddingRight', 'borderRightWidth'] as const;
  let used = edges.reduce((sum, edge) => sum + parseFloat(style[edge]), 0) + gapOf(row) * Math.max(0, children.length - 1);
  for (const child of children) used += child.getBoundingClientRect().width;
  return row.getBoundingClientRect().width - used;
}
