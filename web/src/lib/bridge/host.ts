// Access to what the native side places in the page: the script-message handler that carries
// requests, and the `__VORNALITH_IPC__` object through which the core calls back into the page.

/** `[ok, body, channelMessages]`: body is JSON text, or an ArrayBuffer for a raw-byte result. */
export type IpcReply = [boolean, string | ArrayBuffer, number?];

export type IpcMessage =
  | { cmd: string; args: string }
  | { cmd: string; body: Uint8Array; headers: Record<string, string> };

export interface IpcHost {
  event?: (name: string, payload: string) => void;
  channel?: (id: number, seq: number, message: string) => void;
  /** Events the core emitted before the page attached its handlers, oldest first. */
  queue?: Array<[string, string]>;
  osType?: string;
  [key: string]: unknown;
}

interface MessageHandler {
  postMessage(message: IpcMessage): Promise<IpcReply>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: Record<string, MessageHandler | undefined> };
    __VORNALITH_IPC__?: IpcHost;
  }
}

export function postToCore(message: IpcMessage): Promise<IpcReply> {
  const handler = window.webkit?.messageHandlers?.vornalith;
  if (!handler) return Promise.reject('The command bridge is not available.');
  return handler.postMessage(message);
}

export function ipcHost(): IpcHost {
  return (window.__VORNALITH_IPC__ ??= {});
}
