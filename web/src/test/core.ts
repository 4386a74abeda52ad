import { vi } from 'vitest';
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
