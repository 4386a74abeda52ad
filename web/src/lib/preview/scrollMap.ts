// The correspondence between the editor's lines and the preview's scroll range, through the
// data-line attributes the core writes on rendered blocks. Between anchors positions are linear.
import { PART_CLASS } from './tableParts';

export interface ScrollAnchor {
  /** Position in the editor as a fraction of its lines. */
  linePercent: number;
  /** The matching position in the preview as a fraction of its scroll range. */
  previewFraction: number;
}

/** What the map reads of the editor view (CodeMirror's EditorView has all of it). */
export interface ScrollEditor {
  scrollDOM: HTMLElement;
  state: { doc: { lines: number; line(n: number): { from: number; number: number }; lineAt(pos: number): { number: number } } };
  lineBlockAt(pos: number): { top: number };
  lineBlockAtHeight(height: number): { from: number; top: number };
}

const MERGE_DISTANCE = 0.001;
const clamp = (value: number) => Math.min(1, Math.max(0, value));
const scrollRange = (element: HTMLElement) => element.scrollHeight - element.clientHeight;

export function collectScrollAnchors(editor: ScrollEditor, preview: HTMLElement): ScrollAnchor[] {
  const range = scrollRange(preview);
  if (range <= 0) return [];
  const lineCount = editor.state.doc.lines;
  const lines = Math.max(1, lineCount);
  const anchors: ScrollAnchor[] = [{ linePercent: 0, previewFraction: 0 }];
  for (const element of preview.querySelectorAll<HTMLElement>('[data-line]')) {
    // Where a part of a large table is (its wrapper stands for it) is known only once it is laid out.
    if (element.parentElement?.closest(`.${PART_CLASS}`)) continue;
    const value = Number.parseInt(element.dataset.line ?? '', 10);
    if (!Number.isFinite(value) || value < 1 || value > lineCount) continue;
    anchors.push({ linePercent: clamp((value - 1) / lines), previewFraction: clamp(element.offsetTop / range) });
  }
  anchors.push({ linePercent: 1, previewFraction: 1 });
  anchors.sort((a, b) => a.linePercent - b.linePercent);
  return mergeAnchors(anchors);
}

/** Anchors closer than 0.001 merge; the lower one in the preview stays, except the (0, 0) start. */
export function mergeAnchors(sorted: ScrollAnchor[]): ScrollAnchor[] {
  const kept: ScrollAnchor[] = [];
  for (const anchor of sorted) {
    const last = kept[kept.length - 1];
    if (!last || anchor.linePercent - last.linePercent > MERGE_DISTANCE) kept.push(anchor);
    else if (last.linePercent !== 0 && anchor.previewFraction > last.previewFraction) kept[kept.length - 1] = anchor;
  }
  return kept;
}

type Field = keyof ScrollAnchor;

function interpolate(anchors: ScrollAnchor[], x: number, from: Field, to: Field): number {
  if (anchors.length === 0) return x;
  const first = anchors[0];
  if (x <= first[from]) return first[from] <= 0 ? first[to] : (x / first[from]) * first[to];
  const last = anchors[anchors.length - 1];
  if (x >= last[from]) {
    const rest = 1 - last[from];
    return rest <= 0 ? last[to] : last[to] + ((x - last[from]) / rest) * (1 - last[to]);
  }
  let low = 0;
  let high = anchors.length - 1;
  while (high - low > 1) {
    const middle = (low + high) >> 1;
    if (anchors[middle][from] <= x) low = middle;
    else high = middle;
  }
  const a = anchors[low];
  const b = anchors[high];
  const span = b[from] - a[from] || 1;
  return a[to] + ((x - a[from]) / span) * (b[to] - a[to]);
}

export const lineToPreviewFraction = (anchors: ScrollAnchor[], lineFraction: number) =>
  interpolate(anchors, lineFraction, 'linePercent', 'previewFraction');

export const previewToLineFraction = (anchors: ScrollAnchor[], previewFraction: number) =>
  interpolate(anchors, previewFraction, 'previewFraction', 'linePercent');

/** The top of the line after `number`, or the end of the scroll range after the last line. */
function nextLineTop(editor: ScrollEditor, number: number): number {
  const doc = editor.state.doc;
  return number < doc.lines ? editor.lineBlockAt(doc.line(number + 1).from).top : scrollRange(editor.scrollDOM);
}

/** The editor's top position as a fraction of its lines. */
export function editorScrollFraction(editor: ScrollEditor): number {
  const doc = editor.state.doc;
  if (doc.lines <= 1) return 0;
  const offset = editor.scrollDOM.scrollTop;
  // At the end of its range the editor shows the last line; its top line alone would never map to
  // the preview's end.
  const range = scrollRange(editor.scrollDOM);
  if (range > 0 && offset >= range - 1) return 1;
  const block = editor.lineBlockAtHeight(offset);
  const number = doc.lineAt(block.from).number;
  const top = block.top;
  const progress = clamp((offset - top) / Math.max(1, nextLineTop(editor, number) - top));
  return clamp((number - 1 + progress) / doc.lines);
}

/** The editor scroll offset that shows the given line fraction at the top. */
export function editorScrollTopForFraction(editor: ScrollEditor, lineFraction: number): number {
  const doc = editor.state.doc;
  const range = scrollRange(editor.scrollDOM);
  if (doc.lines <= 1 || range <= 0) return 0;
  const position = clamp(lineFraction) * doc.lines;
  const index = Math.min(doc.lines - 1, Math.floor(position));
  const progress = clamp(position - index);
  const top = editor.lineBlockAt(doc.line(index + 1).from).top;
  const next = nextLineTop(editor, index + 1);
  return Math.min(range, Math.max(0, top + (next - top) * progress));
}
