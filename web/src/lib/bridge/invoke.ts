import { Channel, findChannel } from './channel';
import type { CommandArgs, CommandName, RawAnswerCommand } from './commands.generated';
import { postToCore, type IpcReply } from './host';

export interface InvokeOptions {
  headers?: Record<string, string>;
}

export type InvokeArgs = Record<string, unknown> | Uint8Array | ArrayBuffer;

// Arguments may be left out only where the command needs none.
type ArgumentsOf<C extends CommandName> = {} extends CommandArgs[C]
  ? [args?: CommandArgs[C], options?: InvokeOptions]
  : [args: CommandArgs[C], options?: InvokeOptions];

/** A call of a catalogued command: its name, then the arguments the command table gives it. */
export type CommandCall<C extends CommandName = CommandName> = { [N in C]: [cmd: N, ...ArgumentsOf<N>] }[C];

/** The window and event services of the bridge itself, which are not commands of the table. */
export type PluginCall = [cmd: `plugin:${string}|${string}`, args?: InvokeArgs, options?: InvokeOptions];

function decodeBody(body: string | ArrayBuffer): unknown {
  return typeof body === 'string' ? JSON.parse(body) : body;
}

function isRawBody(args: InvokeArgs | undefined): args is Uint8Array | ArrayBuffer {
  return args instanceof Uint8Array || args instanceof ArrayBuffer;
}

/**
 * Invokes a core command. Resolves with its JSON value (or an ArrayBuffer for a raw-byte result);
 * rejects with exactly the command's error value. A command given a `Channel` argument settles only
 * after every message it sent has been delivered. The name and arguments are checked against the
 * command table; `T` is the answer the caller expects.
 */
export async function invokeCommand<T = unknown>(...call: CommandCall | PluginCall): Promise<T> {
  const [cmd, args, options] = call as [string, InvokeArgs | undefined, InvokeOptions | undefined];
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

/**
 * Invokes a command whose answer is raw bytes and decodes them as UTF-8 text. The bytes are released
 * at once (the buffer detached), rather than whenever the collector next runs: a large document
 * would otherwise be held twice, as bytes and as text.
 */
export async function invokeForText(...call: CommandCall<RawAnswerCommand>): Promise<string> {
  const bytes = await invokeCommand<ArrayBuffer | Uint8Array>(...call);
  const text = utf8.decode(bytes);
  const buffer = bytes instanceof ArrayBuffer ? bytes : bytes.buffer;
  // Engines without `transfer` leave the bytes to the collector.
  if (buffer instanceof ArrayBuffer && typeof buffer.transfer === 'function' && !buffer.detached) buffer.transfer(0);
  return text;
}
