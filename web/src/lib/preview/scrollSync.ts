// Keeps the editor and the preview scrolled to the same place. The side the user works in leads; the
// other follows with an eased animation, so its own scroll events never steer the leader back.
import {
  collectScrollAnchors,
  editorScrollFraction,
  editorScrollTopForFraction,
  lineToPreviewFraction,
  previewToLineFraction,
  type ScrollAnchor,
  type ScrollEditor
} from './scrollMap';

export interface SyncedEditor extends ScrollEditor {
  dom: HTMLElement;
}

const EASING = 0.25;
const SNAP_PX = 0.5;
const CONTENT_DELAY_MS = 90;
const RESIZE_DELAY_MS = 60;
const IMAGE_DELAY_MS = 140;
const LAST_IMAGE_DELAY_MS = 40;
const LEADER_EVENTS = ['pointerenter', 'pointermove', 'pointerdown', 'focusin', 'wheel', 'touchstart'] as const;

class Follower {
  target = 0;
  private frame: number | undefined;

  constructor(
    private readonly element: () => HTMLElement,
    private readonly stopped: () => boolean
  ) {}

  aim(target: number): void {
    this.target = target;
    if (this.frame === undefined) this.frame = requestAnimationFrame(this.step);
  }

  cancel(): void {
    if (this.frame !== undefined) cancelAnimationFrame(this.frame);
    this.frame = undefined;
  }

  private step = () => {
    this.frame = undefined;
    if (this.stopped()) return;
    const element = this.element();
    const distance = this.target - element.scrollTop;
    if (Math.abs(distance) < SNAP_PX) {
      element.scrollTop = this.target;
      return;
    }
    element.scrollTop += distance * EASING;
    this.frame = requestAnimationFrame(this.step);
  };
}

export function markdownScrollSync(editor: SyncedEditor, preview: HTMLElement): () => void {
  const scroller = editor.scrollDOM;
  let stopped = false;
  let leader: 'editor' | 'preview' = 'editor';
  let anchors: ScrollAnchor[] = [];
  let incompleteImages = new Set<HTMLImageElement>();
  let resyncTimer: ReturnType<typeof setTimeout> | undefined;
  let resyncFrame: number | undefined;
  let resyncRebuilds = false;

  const isStopped = () => stopped;
  const previewFollower = new Follower(() => preview, isStopped);
  const editorFollower = new Follower(() => scroller, isStopped);
  const range = (element: HTMLElement) => element.scrollHeight - element.clientHeight;

  const recordIncompleteImages = () => {
    incompleteImages = new Set([...preview.querySelectorAll('img')].filter((image) => !image.complete));
  };
  const rebuildAnchors = () => {
    anchors = collectScrollAnchors(editor, preview);
  };

  const aimPreviewAt = (lineFraction: number) => {
    const previewRange = range(preview);
    if (previewRange > 0) previewFollower.aim(lineToPreviewFraction(anchors, lineFraction) * previewRange);
  };
  const aimEditorAt = (lineFraction: number) => editorFollower.aim(editorScrollTopForFraction(editor, lineFraction));
  const previewLineFraction = () => {
    const previewRange = range(preview);
    return previewToLineFraction(anchors, previewRange > 0 ? preview.scrollTop / previewRange : 0);
  };

  const onEditorScroll = () => {
    if (leader === 'editor') aimPreviewAt(editorScrollFraction(editor));
  };
  const onPreviewScroll = () => {
    if (leader === 'preview' && range(preview) > 0) aimEditorAt(previewLineFraction());
  };
  const leadWithEditor = () => {
    leader = 'editor';
    editorFollower.cancel();
  };
  const leadWithPreview = () => {
    leader = 'preview';
    previewFollower.cancel();
  };

  const cancelResync = () => {
    clearTimeout(resyncTimer);
    if (resyncFrame !== undefined) cancelAnimationFrame(resyncFrame);
    resyncTimer = undefined;
    resyncFrame = undefined;
  };
  const resync = () => {
    resyncFrame = undefined;
    const rebuild = resyncRebuilds;
    resyncRebuilds = false;
    if (leader === 'editor') {
      const position = editorScrollFraction(editor);
      if (rebuild) rebuildAnchors();
      aimPreviewAt(position);
    } else {
      const position = previewLineFraction();
      if (rebuild) rebuildAnchors();
      aimEditorAt(position);
    }
  };
  const requestResync = (delay: number, rebuild: boolean) => {
    if (stopped) return;
    cancelResync();
    resyncRebuilds ||= rebuild;
    resyncTimer = setTimeout(() => {
      resyncTimer = undefined;
      resyncFrame = requestAnimationFrame(resync);
    }, delay);
  };

  const onImageSettled = (event: Event) => {
    if (!(event.target instanceof HTMLImageElement)) return;
    incompleteImages.delete(event.target);
    requestResync(incompleteImages.size === 0 ? LAST_IMAGE_DELAY_MS : IMAGE_DELAY_MS, true);
  };

  const mutations = new MutationObserver(() => {
    recordIncompleteImages();
    requestResync(CONTENT_DELAY_MS, true);
  });
  mutations.observe(preview, { childList: true, subtree: true });
  const resizes = new ResizeObserver((entries) => {
    requestResync(RESIZE_DELAY_MS, entries.some((entry) => entry.target === preview));
  });
  resizes.observe(preview);
  resizes.observe(scroller);

  const passive = { passive: true } as const;
  for (const name of LEADER_EVENTS) {
    editor.dom.addEventListener(name, leadWithEditor, passive);
    preview.addEventListener(name, leadWithPreview, passive);
  }
  scroller.addEventListener('scroll', onEditorScroll, passive);
  preview.addEventListener('scroll', onPreviewScroll, passive);
  preview.addEventListener('load', onImageSettled, true);
  preview.addEventListener('error', onImageSettled, true);

  recordIncompleteImages();
  rebuildAnchors();

  return () => {
    stopped = true;
    cancelResync();
    for (const name of LEADER_EVENTS) {
      editor.dom.removeEventListener(name, leadWithEditor);
      preview.removeEventListener(name, leadWithPreview);
    }
    scroller.removeEventListener('scroll', onEditorScroll);
    preview.removeEventListener('scroll', onPreviewScroll);
    preview.removeEventListener('load', onImageSettled, true);
    preview.removeEventListener('error', onImageSettled, true);
    mutations.disconnect();
    resizes.disconnect();
    incompleteImages.clear();
    previewFollower.cancel();
    editorFollower.cancel();
  };
}
