import { scrollTopFor, totalSize, virtualItems, type ScrollAlign, type WindowMetrics } from './virtualizer';

export interface RowVirtualizerOptions {
  count: () => number;
  getScrollElement: () => HTMLElement | undefined;
  estimateSize: () => number;
  headerHeight?: () => number;
  overscan?: number;
}

/** Tracks the scroll container and answers which rows to draw; the arithmetic is in `virtualizer`. */
export class RowVirtualizer {
  scrollTop = $state(0);
  viewportHeight = $state(600);
  scrollHeight = $state(34);

  private clientHeight = 600;

  constructor(private readonly options: RowVirtualizerOptions) {}

  metrics(): WindowMetrics {
    return {
      count: this.options.count(),
      rowHeight: this.options.estimateSize(),
      headerHeight: this.options.headerHeight?.() ?? 34,
      overscan: this.options.overscan ?? 10,
      scrollTop: this.scrollTop,
      viewportHeight: this.viewportHeight,
      scrollHeight: this.scrollHeight
    };
  }

  readonly virtualItems = $derived(virtualItems(this.metrics()));
  readonly totalSize = $derived(totalSize(this.metrics()));

  // A scroll reads only the scroll top; heights come from the resize observer, so that scrolling
  // never forces a layout of the rows just written.
  private measure(element: HTMLElement, clientHeight = this.clientHeight): void {
    this.clientHeight = clientHeight;
    const viewport = Math.min(clientHeight, 3 * window.innerHeight);
    const scrollHeight = this.totalSize;
    this.viewportHeight = viewport;
    this.scrollHeight = scrollHeight;
    this.scrollTop = Math.min(element.scrollTop, Math.max(0, scrollHeight - viewport));
  }

  /** Starts tracking the container; answers the function that stops it. */
  attach(): () => void {
    const element = this.options.getScrollElement();
    if (!element) return () => {};
    const frame = requestAnimationFrame(() => this.measure(element, element.clientHeight));
    const onScroll = () => this.measure(element);
    element.addEventListener('scroll', onScroll, { passive: true });
    const observer = new ResizeObserver((entries) => {
      const entry = entries[entries.length - 1];
      if (entry) this.measure(element, entry.contentRect.height);
    });
    observer.observe(element);
    return () => {
      cancelAnimationFrame(frame);
      element.removeEventListener('scroll', onScroll);
      observer.disconnect();
    };
  }

  scrollToIndex(index: number, options: { align?: ScrollAlign } = {}): void {
    const element = this.options.getScrollElement();
    if (!element) return;
    const top = scrollTopFor(this.metrics(), index, options.align ?? 'auto');
    if (top === undefined) return;
    element.scrollTop = top;
    this.measure(element);
  }
}
