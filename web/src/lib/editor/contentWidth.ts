import { EditorView, ViewPlugin, type ViewUpdate } from '@codemirror/view';

/** Characters by which the content's width grows once its widest line no longer fits. */
export const widthStepColumns = 16;
// The lines' own padding and room for the cursor, in characters.
const slackColumns = 2;

/**
 * The content's minimum width in pixels for lines of `columns` characters: none while they fit the
 * `available` width, else the next step above them.
 */
export function steppedMinWidth(columns: number, charWidth: number, available: number): number {
  const needed = (columns + slackColumns) * charWidth;
  if (needed <= available) return 0;
  const step = widthStepColumns * charWidth;
  return Math.ceil(needed / step) * step;
}

function widestViewportLine(view: EditorView): number {
  const { doc } = view.state;
  let widest = 0;
  for (const { from, to } of view.visibleRanges) {
    for (let pos = from; pos <= to; ) {
      const line = doc.lineAt(pos);
      widest = Math.max(widest, line.length);
      pos = line.to + 1;
    }
  }
  return widest;
}

/**
 * Typing at the end of the widest line widened the content at every key, and the web view repaints
 * a content box that changes width whole: every visible line, 8 to 10 ms a key under software
 * rendering against 1 to 3 ms for the changed line alone. Past the editor's width the content grows
 * in steps instead, so that most keys leave its width as it was; the scroll range then reaches up to
 * a step beyond the widest line. Wrapped lines never need it.
 */
export const steppedContentWidth = ViewPlugin.fromClass(
  class {
    attrs: { style: string } | null = null;
    // The width left to the content beside the gutters; unknown until measured.
    available = Infinity;

    constructor(view: EditorView) {
      this.measureAvailable(view);
    }

    update(update: ViewUpdate) {
      if (update.geometryChanged) this.measureAvailable(update.view);
      if (update.docChanged || update.viewportChanged || update.geometryChanged) this.recompute(update.view);
    }

    recompute(view: EditorView) {
      const width = view.lineWrapping ? 0 : steppedMinWidth(widestViewportLine(view), view.defaultCharacterWidth, this.available);
      const style = width > 0 ? `min-width: ${width}px` : '';
      if (style === (this.attrs?.style ?? '')) return;
      this.attrs = style ? { style } : null;
    }

    measureAvailable(view: EditorView) {
      view.requestMeasure({
        key: this,
        // The gutters' width: the content's offset in the scroller, as if it were not scrolled.
        read: ({ scrollDOM, contentDOM }) =>
          scrollDOM.clientWidth -
          (contentDOM.getBoundingClientRect().left - scrollDOM.getBoundingClientRect().left + scrollDOM.scrollLeft),
        write: (available, measured) => {
          if (available === this.available) return;
          this.available = available;
          this.recompute(measured);
        }
      });
    }
  },
  { provide: (plugin) => EditorView.contentAttributes.of((view) => view.plugin(plugin)?.attrs ?? null) }
);
