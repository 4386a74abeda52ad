/**
 * Keeps a row of items on one line: while they do not fit, the items marked `data-drop` hide, the
 * highest number first. The row is fitted again whenever it resizes or its text changes, so that a
 * hidden item comes back once there is room.
 */
export function fitOneLine(row: HTMLElement): () => void {
  const fit = () => {
    const items = [...row.querySelectorAll<HTMLElement>('[data-drop]')];
    for (const item of items) item.style.display = '';
    const ranks = [...new Set(items.map((item) => Number(item.dataset.drop)))].sort((a, b) => b - a);
    for (const rank of ranks) {
      if (row.scrollWidth <= row.clientWidth) return;
      for (const item of items) if (Number(item.dataset.drop) === rank) item.style.display = 'none';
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
