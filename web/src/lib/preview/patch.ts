// Brings the shown preview up to a newly prepared one while keeping every top-level block that did
// not change: typing in one paragraph replaces that paragraph only, so the web view lays out and
// paints that block, and images elsewhere are not loaded again.
import { sameCutTable } from './tableParts';

/** Whether two blocks are equal (a large table's parts are shown and hidden as it is scrolled). */
const sameBlock = (shown: Node, next: Node) => sameCutTable(shown, next) ?? shown.isEqualNode(next);

/** Whether two blocks are equal apart from their own source line (which shifts when lines are added above). */
function sameBlockElsewhere(shown: Node, next: Node): boolean {
  if (!(shown instanceof Element) || !(next instanceof Element)) return shown.isEqualNode(next);
  const line = next.getAttribute('data-line');
  const shownLine = shown.getAttribute('data-line');
  if (line === null || shownLine === null || line === shownLine) return sameBlock(shown, next);
  next.setAttribute('data-line', shownLine);
  const equal = shown.isEqualNode(next);
  next.setAttribute('data-line', line);
  if (equal) shown.setAttribute('data-line', line);
  return equal;
}

/** Makes `target`'s children equal to `source`'s, moving the changed ones out of `source`. */
export function patchPreviewContent(target: Element, source: Element): void {
  const shown = [...target.childNodes];
  const next = [...source.childNodes];
  let head = 0;
  while (head < shown.length && head < next.length && sameBlock(shown[head], next[head])) head++;
  let tail = 0;
  while (
    tail < shown.length - head &&
    tail < next.length - head &&
    sameBlockElsewhere(shown[shown.length - 1 - tail], next[next.length - 1 - tail])
  )
    tail++;
  const before = shown[shown.length - tail] ?? null;
  for (const node of shown.slice(head, shown.length - tail)) node.remove();
  const owner = target.ownerDocument;
  const fresh = owner.createDocumentFragment();
  for (const node of next.slice(head, next.length - tail)) fresh.append(owner.adoptNode(node));
  target.insertBefore(fresh, before);
}
