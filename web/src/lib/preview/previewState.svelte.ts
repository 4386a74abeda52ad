// What the preview shows and the renders that feed it. Renders are coalesced: a burst of typing asks
// the core once, 120 ms after the last change, and only the newest request's answer is shown.
import type { Text } from '@codemirror/state';
import { invokeCommand, invokeForText } from '$lib/bridge';
import { stringOf } from '$lib/editor/docText';
import { prepareMarkdownPreviewHtml, type DocumentRef, type PreparedPreview } from './prepare';

export const RENDER_DEBOUNCE_MS = 120;
export const PREVIEW_SIZE_LIMIT = 5 * 1024 * 1024;
export const TOO_LARGE_MESSAGE = 'Markdown preview is available for documents up to 5 MB.';
export const RENDER_FAILED_MESSAGE = 'Markdown preview could not be rendered.';

export interface PreviewBackend {
  render(content: string): Promise<string>;
  cancel(): Promise<unknown>;
  prepare(html: string, document?: DocumentRef): Promise<PreparedPreview>;
}

const coreBackend: PreviewBackend = {
  render: (content) => invokeForText('render_markdown_preview', { content }),
  cancel: () => invokeCommand('cancel_markdown_preview'),
  prepare: prepareMarkdownPreviewHtml
};

/**
 * Whether a text is over the limit; its UTF-8 length is counted, over the document's own pieces,
 * only when the UTF-16 length leaves it open.
 */
export function exceedsPreviewLimit(doc: Text): boolean {
  if (doc.length > PREVIEW_SIZE_LIMIT) return true;
  if (doc.length <= Math.floor(PREVIEW_SIZE_LIMIT / 3)) return false;
  let bytes = doc.lines - 1;
  for (const iter = doc.iterLines(); !iter.next().done; ) {
    const line = iter.value;
    for (let at = 0; at < line.length; at += 1) {
      const unit = line.charCodeAt(at);
      // A surrogate pair is four bytes, two for each half.
      bytes += unit < 0x80 ? 1 : unit < 0x800 ? 2 : unit >= 0xd800 && unit <= 0xdfff ? 2 : 3;
    }
    if (bytes > PREVIEW_SIZE_LIMIT) return true;
  }
  return false;
}

export class PreviewRenderer {
  /** The prepared blocks of the newest answer; the pane moves them into its element. */
  content = $state.raw<HTMLElement | undefined>(undefined);
  message = $state<string | undefined>(undefined);
  /** The document the shown HTML belongs to; its relative links resolve against it. */
  linkContext = $state<DocumentRef | undefined>(undefined);

  private requestCounter = 0;
  private currentRequest = 0;
  private timer: ReturnType<typeof setTimeout> | undefined;
  private hasRendered = false;
  private objectUrls: string[] = [];

  constructor(
    private readonly backend: PreviewBackend = coreBackend,
    // Runs after the page has drawn the new HTML; the old images' URLs are released then.
    private readonly afterUpdate: (run: () => void) => void = (run) => requestAnimationFrame(run)
  ) {}

  /** The text or the document changed; the text becomes a string only when its render is due. */
  update(content: Text, document?: DocumentRef): void {
    clearTimeout(this.timer);
    this.timer = undefined;
    if (content.length === 0 || exceedsPreviewLimit(content)) {
      this.cancelRunning();
      this.hasRendered = false;
      this.content = undefined;
      this.message = content.length === 0 ? undefined : TOO_LARGE_MESSAGE;
      this.linkContext = undefined;
      this.revokeAll();
      return;
    }
    this.timer = setTimeout(
      () => {
        this.timer = undefined;
        void this.render(stringOf(content), document);
      },
      this.hasRendered ? RENDER_DEBOUNCE_MS : 0
    );
  }

  /** The pane is leaving: nothing pending may land any more. */
  dispose(): void {
    clearTimeout(this.timer);
    this.timer = undefined;
    this.cancelRunning();
    this.revokeAll();
    this.content = undefined;
    this.message = undefined;
    this.linkContext = undefined;
  }

  private cancelRunning(): void {
    this.currentRequest = ++this.requestCounter;
    this.backend.cancel().catch(() => {});
  }

  private async render(content: string, document?: DocumentRef): Promise<void> {
    const request = ++this.requestCounter;
    this.currentRequest = request;
    this.hasRendered = true;
    try {
      const html = await this.backend.render(content);
      if (request !== this.currentRequest) return;
      const prepared = await this.backend.prepare(html, document);
      if (request !== this.currentRequest) {
        prepared.objectUrls.forEach((url) => URL.revokeObjectURL(url));
        return;
      }
      const old = this.objectUrls;
      this.objectUrls = prepared.objectUrls;
      this.linkContext = document;
      this.message = undefined;
      this.content = prepared.body;
      if (old.length > 0) this.afterUpdate(() => old.forEach((url) => URL.revokeObjectURL(url)));
    } catch (error) {
      if (request !== this.currentRequest || error === 'Cancelled') return;
      this.content = undefined;
      this.message = RENDER_FAILED_MESSAGE;
      console.error('Markdown preview render failed:', error);
    }
  }

  private revokeAll(): void {
    this.objectUrls.forEach((url) => URL.revokeObjectURL(url));
    this.objectUrls = [];
  }
}
