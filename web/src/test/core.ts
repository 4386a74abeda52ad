import { vi } from 'vitest';
import type { CommandName } from '$lib/bridge';
import type { IpcMessage, IpcReply } from '$lib/bridge/host';

export type CoreHandler = (cmd: string, args: Record<string, unknown>) => unknown;

/**
 * Stands in for the core behind the script-message handler. The handler answers a command's value;
 * throwing makes the command fail with the thrown value. Returns the recorded calls.
 */
export function installCore(handler: CoreHandler = () => null) {
  const calls: Array<{ cmd: string; args: Record<string, unknown> }> = [];
  const postMessage = vi.fn(async (message: IpcMessage): Promise<IpcReply> => {
    const args = 'args' in message ? JSON.parse(message.args) : {};
    calls.push({ cmd: message.cmd, args });
    try {
      return [true, JSON.stringify((await handler(message.cmd, args)) ?? null), 0];
    } catch (error) {
      return [false, JSON.stringify(error), 0];
    }
  });
  window.webkit = { messageHandlers: { vornalith: { postMessage } } };
  return calls;
}

/** Lets pending promise callbacks (command answers and what follows them) run. */
export async function settle(rounds = 10): Promise<void> {
  for (let i = 0; i < rounds; i += 1) await Promise.resolve();
}

export const savedSettings = (calls: ReturnType<typeof installCore>) =>
  calls.filter((call) => call.cmd === 'set_app_setting').map((call) => [call.args.key, call.args.value]);

/** `installCore` with one handler per command; any other command answers null. */
export const installCoreCommands = (handlers: Partial<Record<CommandName, (args: Record<string, unknown>) => unknown>>) =>
  installCore((cmd, args) => handlers[cmd as CommandName]?.(args) ?? null);

/** Delivers a core event to the page as the core does. */
export const emitCoreEvent = (name: string, payload: unknown) => window.__VORNALITH_IPC__!.event!(name, JSON.stringify(payload));

/** A command whose handler answers `marker` answers the UTF-8 bytes of `text` instead, as a raw result does. */
export function answerRawText(marker: string, text: string): void {
  const handler = window.webkit!.messageHandlers!.vornalith!;
  const answer = handler.postMessage;
  handler.postMessage = async (message) => {
    const reply = await answer(message);
    // A fresh buffer for every answer, as the bridge gives: the page detaches each once decoded.
    return reply[0] && reply[1] === JSON.stringify(marker) ? [true, new TextEncoder().encode(text).buffer as ArrayBuffer, 0] : reply;
  };
}
