import { ipcHost } from './host';
import { invokeCommand } from './invoke';

export interface AppEvent<T = unknown> {
  event: string;
  /** The subscription's number. */
  id: number;
  payload: T;
}

export type AppEventHandler<T = unknown> = (event: AppEvent<T>) => void;
export type Unlisten = () => void;

let nextListenerId = 1;
const listeners = new Map<string, Map<number, AppEventHandler>>();
let hostAttached = false;

function dispatch(name: string, payloadText: string): void {
  const handlers = listeners.get(name);
  if (!handlers || handlers.size === 0) return;
  const payload = payloadText === undefined || payloadText === '' ? null : JSON.parse(payloadText);
  for (const [id, handler] of [...handlers]) {
    try {
      handler({ event: name, id, payload });
    } catch (error) {
      console.error(`[IPC] Handler of ${name} failed:`, error);
    }
  }
}

// Events the core sent before anything listened wait in the host's queue; they are replayed once.
function attachEventHost(): void {
  if (hostAttached) return;
  hostAttached = true;
  const host = ipcHost();
  const queued = Array.isArray(host.queue) ? host.queue.splice(0) : [];
  host.event = dispatch;
  queueMicrotask(() => queued.forEach(([name, payload]) => dispatch(name, payload)));
}

/** Subscribes to an application event from any sender; resolves to the unsubscribe operation. */
export async function listenAppEvent<T = unknown>(
  event: string,
  handler: AppEventHandler<T>
): Promise<Unlisten> {
  attachEventHost();
  const id = nextListenerId++;
  let handlers = listeners.get(event);
  if (!handlers) listeners.set(event, (handlers = new Map()));
  handlers.set(id, handler as AppEventHandler);
  try {
    await invokeCommand('plugin:event|listen', { event, handler: id });
  } catch (refusal) {
    handlers.delete(id);
    throw refusal;
  }
  let active = true;
  return () => {
    if (!active) return;
    active = false;
    listeners.get(event)?.delete(id);
    invokeCommand('plugin:event|unlisten', { event, eventId: id }).catch(() => {});
  };
}

/**
 * Sends an application event to every listener: the core and every page, this one included (the
 * core echoes it back), so a page's own listeners hear what it emits exactly once.
 */
export async function emitAppEvent(event: string, payload?: unknown): Promise<void> {
  await invokeCommand('plugin:event|emit', payload === undefined ? { event } : { event, payload });
}
