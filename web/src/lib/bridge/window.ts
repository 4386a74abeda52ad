// Operations on the page's own window ("main") and the window events the core sends to it.
import { listenAppEvent, type Unlisten } from './events';
import { invokeCommand } from './invoke';

export const WINDOW_EVENTS = { closeRequested: 'window://close-requested' } as const;

export const minimizeWindow = () => invokeCommand<void>('plugin:window|minimize');
export const toggleMaximizeWindow = () => invokeCommand<void>('plugin:window|toggle_maximize');
/** Raises the window's close request; the page's close flow decides what happens. */
export const closeWindow = () => invokeCommand<void>('plugin:window|close');
export const isWindowMaximized = () => invokeCommand<boolean>('plugin:window|is_maximized');
export const startDraggingWindow = () => invokeCommand<void>('plugin:window|start_dragging');
export const internalToggleMaximize = () => invokeCommand<void>('plugin:window|internal_toggle_maximize');

/** The web view follows the window's size, so its own resize event tells of every window resize. */
export function onWindowResized(handler: () => void): Promise<Unlisten> {
  window.addEventListener('resize', handler);
  return Promise.resolve(() => window.removeEventListener('resize', handler));
}

/** The core never closes the window by itself on a close request; the page's close flow does. */
export function onWindowCloseRequested(handler: () => void | Promise<void>): Promise<Unlisten> {
  return listenAppEvent(WINDOW_EVENTS.closeRequested, () => void handler());
}

export type FileDragFeedback =
  | { type: 'enter'; count: number }
  | { type: 'over' }
  | { type: 'drop'; count: number }
  | { type: 'leave' };

function draggedFileCount(event: DragEvent): number {
  const transfer = event.dataTransfer;
  if (!transfer || !Array.from(transfer.types).includes('Files')) return 0;
  const files = Array.from(transfer.items).filter((item) => item.kind === 'file').length;
  return Math.max(files, transfer.files.length, 1);
}

/**
 * Feedback while files are dragged over the page; the core opens what is dropped. Enter and leave
 * fire for every element crossed, so only the outermost pair counts. A drop the core takes over
 * may never reach the page: the next pointer move ends the drag for the page too.
 */
export function onFileDragFeedback(handler: (feedback: FileDragFeedback) => void): Promise<Unlisten> {
  let depth = 0;
  let count = 0;
  const end = (feedback: FileDragFeedback) => {
    if (depth === 0 && count === 0) return;
    depth = 0;
    count = 0;
    handler(feedback);
  };
  const listeners: Record<string, (event: Event) => void> = {
    dragenter: (event) => {
      const files = draggedFileCount(event as DragEvent);
      if (files === 0) return;
      depth += 1;
      if (depth === 1) {
        count = files;
        handler({ type: 'enter', count });
      }
    },
    dragover: (event) => {
      if (count === 0) return;
      event.preventDefault();
      handler({ type: 'over' });
    },
    dragleave: () => {
      if (depth === 0) return;
      depth -= 1;
      if (depth === 0) end({ type: 'leave' });
    },
    drop: () => end({ type: 'drop', count }),
    pointermove: () => end({ type: 'leave' })
  };
  for (const [name, listener] of Object.entries(listeners)) document.addEventListener(name, listener, true);
  return Promise.resolve(() => {
    for (const [name, listener] of Object.entries(listeners)) document.removeEventListener(name, listener, true);
  });
}

export const DRAG_REGION_ATTRIBUTE = 'data-vornalith-drag-region';

/**
 * Makes elements carrying the drag-region attribute move the window on a primary press that lands on
 * the element itself (the core starts the move once the pointer moves), and toggle maximize on a
 * double press.
 */
export function installDragRegions(root: Document = document): () => void {
  const onMouseDown = (event: MouseEvent) => {
    if (event.button !== 0) return;
    const target = event.target as Element | null;
    if (!target || !(target instanceof Element) || !target.hasAttribute(DRAG_REGION_ATTRIBUTE)) return;
    event.preventDefault();
    const action = event.detail === 2 ? internalToggleMaximize : startDraggingWindow;
    action().catch((error) => console.warn('[Window] Drag region action failed:', error));
  };
  root.addEventListener('mousedown', onMouseDown);
  return () => root.removeEventListener('mousedown', onMouseDown);
}
