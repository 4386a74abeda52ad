import { Channel, findChannel } from './channel';
import { postToCore, type IpcReply } from './host';

export interface InvokeOptions {
  headers?: Record<string, string>;
}

export type InvokeArgs = Record<string, unknown> | Uint8Array | ArrayBuffer;

function decodeBody(body: string | ArrayBuffer): unknown {
  return typeof body === 'string' ? JSON.parse(body) : body;
}

function isRawBody(args: InvokeArgs | undefined): args is Uint8Array | ArrayBuffer {
  return args instanceof Uint8Array || args instanceof ArrayBuffer;
}

/**
 * Invokes a core command. Resolves with its JSON value (or an ArrayBuffer for a raw-byte result);
 * rejects with exactly the command's error value. A command given a `Channel` argument settles only
 * after every message it sent has been delivered.
 */
export async function invokeCommand<T = unknown>(
  cmd: string,
  args?: InvokeArgs,
  options?: InvokeOptions
): Promise<T> {
  if (isRawBody(args)) {
    const body = args instanceof Uint8Array ? args : new Uint8Array(args);
    return settle<T>(await postToCore({ cmd, body, headers: { ...(options?.headers ?? {}) } }));
  }
  const channel = findChannel(args);
  let reply: IpcReply;
  try {
    reply = await postToCore({ cmd, args: JSON.stringify(args ?? {}) });
  } catch (refusal) {
    channel?.close();
    throw refusal;
  }
  return settle<T>(reply, channel);
}

async function settle<T>(reply: IpcReply, channel?: Channel<unknown>): Promise<T> {
  const [ok, body, channelMessages = 0] = reply;
  if (channel) {
    await channel.whenDelivered(channelMessages);
    channel.close();
  }
  const value = decodeBody(body);
  if (!ok) throw value;
  return value as T;
}

// One decoder for every raw text answer: drops a leading BOM, replaces malformed bytes with U+FFFD.
const utf8 = new TextDecoder('utf-8');

/** Invokes a command whose answer is raw bytes and decodes them as UTF-8 text. */
export async function invokeForText(cmd: string, args?: Record<string, unknown>): Promise<string> {
  const bytes = await invokeCommand<ArrayBuffer | Uint8Array>(cmd, args);
  return utf8.decode(bytes);
}
