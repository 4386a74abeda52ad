import { ipcHost } from './host';

// Channel ids are unique for the page's life; the core echoes them in its channel calls.
let nextChannelId = 1;
const openChannels = new Map<number, Channel<unknown>>();
let hostAttached = false;

function deliverToChannel(id: number, seq: number, messageText: string): void {
  openChannels.get(id)?.receive(seq, JSON.parse(messageText));
}

function attachChannelHost(): void {
  if (hostAttached) return;
  hostAttached = true;
  ipcHost().channel = deliverToChannel;
}

/**
 * A stream of messages from one running command. The core numbers messages from 0 and they may
 * arrive in any order relative to each other and to the command's answer; `onmessage` sees them
 * strictly in sequence order.
 */
export class Channel<T = unknown> {
  readonly id: number;
  onmessage: ((message: T) => void) | undefined;
  #nextSeq = 0;
  #early = new Map<number, T>();
  #waiter: { count: number; resolve: () => void } | undefined;

  constructor(onmessage?: (message: T) => void) {
    attachChannelHost();
    this.id = nextChannelId++;
    this.onmessage = onmessage;
    openChannels.set(this.id, this as Channel<unknown>);
  }

  /** Number of messages handed to `onmessage` so far. */
  get delivered(): number {
    return this.#nextSeq;
  }

  receive(seq: number, message: T): void {
    if (!Number.isInteger(seq) || seq < this.#nextSeq || this.#early.has(seq)) return;
    this.#early.set(seq, message);
    while (this.#early.has(this.#nextSeq)) {
      const next = this.#early.get(this.#nextSeq) as T;
      this.#early.delete(this.#nextSeq);
      this.#nextSeq += 1;
      try {
        this.onmessage?.(next);
      } catch (error) {
        console.error('[IPC] Channel handler failed:', error);
      }
    }
    this.#checkWaiter();
  }

  /** Resolves once `count` messages have been delivered in order. */
  whenDelivered(count: number): Promise<void> {
    return new Promise((resolve) => {
      this.#waiter = { count, resolve };
      this.#checkWaiter();
    });
  }

  close(): void {
    openChannels.delete(this.id);
  }

  toJSON(): string {
    return `__CHANNEL__:${this.id}`;
  }

  #checkWaiter(): void {
    if (this.#waiter && this.#nextSeq >= this.#waiter.count) {
      const { resolve } = this.#waiter;
      this.#waiter = undefined;
      resolve();
    }
  }
}

/** The channel passed among a command's arguments (the program passes at most one, as `onEvent`). */
export function findChannel(args: unknown): Channel<unknown> | undefined {
  if (!args || typeof args !== 'object') return undefined;
  return Object.values(args).find((value): value is Channel<unknown> => value instanceof Channel);
}
