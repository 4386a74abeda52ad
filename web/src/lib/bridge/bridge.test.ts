import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { IpcMessage, IpcReply } from './host';

type Post = (message: IpcMessage) => Promise<IpcReply>;

function installCore(post: Post) {
  const postMessage = vi.fn(post);
  window.webkit = { messageHandlers: { vornalith: { postMessage } } };
  return postMessage;
}

const ok = (value: unknown, channelMessages = 0): IpcReply => [true, JSON.stringify(value), channelMessages];
// A complete read request: the arguments themselves do not matter to the bridge.
const read = { documentId: 'd', documentGeneration: 1, requestId: 1 };

// Every test gets fresh bridge modules and a fresh host object, as a page load would.
async function loadBridge() {
  vi.resetModules();
  return import('./index');
}

beforeEach(() => {
  delete window.__VORNALITH_IPC__;
});

afterEach(() => {
  delete window.webkit;
});

describe('invokeCommand', () => {
  it('sends the arguments as JSON text and resolves with the parsed answer', async () => {
    const { invokeCommand } = await loadBridge();
    const post = installCore(async () => ok({ appName: 'Vornalith', appVersion: '0.4.0' }));

    await expect(invokeCommand('get_app_info')).resolves.toEqual({ appName: 'Vornalith', appVersion: '0.4.0' });
    await invokeCommand('get_app_setting', { key: 'theme' });

    expect(post.mock.calls.map(([message]) => message)).toEqual([
      { cmd: 'get_app_info', args: '{}' },
      { cmd: 'get_app_setting', args: '{"key":"theme"}' }
    ]);
  });

  it.each([
    ['a sentence', 'Command x not found'],
    ['a record', { kind: 'encodingChoiceRequired', suggestedEncoding: 'windows-1252', message: 'Pick one' }],
    ['null', null]
  ])('rejects with exactly the error value when it is %s', async (_, error) => {
    const { invokeCommand } = await loadBridge();
    installCore(async () => [false, JSON.stringify(error), 0]);
    await expect(invokeCommand('read_file_content', read)).rejects.toEqual(error);
  });

  it('rejects when the bridge is missing instead of throwing synchronously', async () => {
    const { invokeCommand } = await loadBridge();
    await expect(invokeCommand('get_app_info')).rejects.toBe('The command bridge is not available.');
  });

  it('passes a raw-byte answer through as an ArrayBuffer', async () => {
    const { invokeCommand } = await loadBridge();
    const bytes = new Uint8Array([0, 255, 10, 13]).buffer;
    installCore(async () => [true, bytes, 0]);
    const answer = await invokeCommand<ArrayBuffer>('read_file_content', read);
    expect(new Uint8Array(answer)).toEqual(new Uint8Array([0, 255, 10, 13]));
  });

  it('sends a byte array as the whole body with the headers untouched', async () => {
    const { invokeCommand } = await loadBridge();
    const post = installCore(async () => ok({ received: 3 }));
    const body = new Uint8Array([1, 2, 3]);
    const headers = { 'x-vornalith-copy-id': ' id with spaces ', 'x-vornalith-copy-final': 'true' };

    await expect(invokeCommand('clipboard_write_chunk', body, { headers })).resolves.toEqual({ received: 3 });
    const sent = post.mock.calls[0][0] as { cmd: string; body: Uint8Array; headers: Record<string, string> };
    expect(sent.cmd).toBe('clipboard_write_chunk');
    expect(sent.body).toBe(body);
    expect(sent.headers).toEqual(headers);
    expect('args' in sent).toBe(false);
  });
});

describe('invokeForText', () => {
  it.each([
    ['drops a leading byte-order mark', [0xef, 0xbb, 0xbf, 0x61], 'a'],
    ['replaces a malformed byte', [0xff], '\uFFFD'],
    ['keeps multi-byte characters', [0xc3, 0xa9, 0x0a], 'é\n']
  ])('%s', async (_, bytes, text) => {
    const { invokeForText } = await loadBridge();
    installCore(async () => [true, new Uint8Array(bytes).buffer, 0]);
    await expect(invokeForText('read_file_content', read)).resolves.toBe(text);
  });

  it('releases the bytes once they are decoded', async () => {
    const { invokeForText } = await loadBridge();
    const bytes = new Uint8Array([0x61]).buffer;
    const transfer = vi.fn();
    Object.defineProperty(bytes, 'transfer', { value: transfer });
    installCore(async () => [true, bytes, 0]);
    await expect(invokeForText('read_file_content', read)).resolves.toBe('a');
    expect(transfer).toHaveBeenCalledWith(0);
  });
});

describe('channels', () => {
  it('delivers messages in sequence order and settles only after all of them arrived', async () => {
    const { invokeCommand, Channel } = await loadBridge();
    let answer: (reply: IpcReply) => void = () => {};
    const post = installCore(() => new Promise((resolve) => (answer = resolve)));
    const seen: unknown[] = [];
    const channel = new Channel<{ n: number }>((message) => seen.push(message.n));

    let settled = false;
    const call = invokeCommand('csv_initialize', { text: 'a,b', onEvent: channel }).then((value) => {
      settled = true;
      return value;
    });
    expect(post.mock.calls[0][0]).toEqual({
      cmd: 'csv_initialize',
      args: `{"text":"a,b","onEvent":"__CHANNEL__:${channel.id}"}`
    });

    const host = window.__VORNALITH_IPC__!;
    host.channel!(channel.id, 2, '{"n":2}');
    host.channel!(channel.id, 0, '{"n":0}');
    answer(ok({ rowCount: 3 }, 3));
    await Promise.resolve();
    await Promise.resolve();
    expect(seen).toEqual([0]);
    expect(settled).toBe(false);

    host.channel!(channel.id, 1, '{"n":1}');
    await expect(call).resolves.toEqual({ rowCount: 3 });
    expect(seen).toEqual([0, 1, 2]);
  });

  it('waits for the messages of a failed command before rejecting and then stops listening', async () => {
    const { invokeCommand, Channel } = await loadBridge();
    const seen: number[] = [];
    const channel = new Channel<number>((n) => seen.push(n));
    installCore(async () => {
      window.__VORNALITH_IPC__!.channel!(channel.id, 0, '7');
      return [false, '"Transformation failed."', 1];
    });

    await expect(invokeCommand('execute_transformation', { request: {}, onEvent: channel })).rejects.toBe('Transformation failed.');
    window.__VORNALITH_IPC__!.channel!(channel.id, 1, '8');
    expect(seen).toEqual([7]);
  });

  it('ignores duplicate and foreign messages', async () => {
    const { Channel } = await loadBridge();
    const seen: number[] = [];
    const channel = new Channel<number>((n) => seen.push(n));
    const deliver = window.__VORNALITH_IPC__!.channel!;
    deliver(channel.id, 0, '1');
    deliver(channel.id, 0, '99');
    deliver(channel.id + 1000, 1, '99');
    deliver(channel.id, 1, '2');
    expect(seen).toEqual([1, 2]);
    expect(channel.delivered).toBe(2);
  });
});

describe('createTextChunkAssembler', () => {
  it('assembles chunks that arrive out of order, before and after the wait starts', async () => {
    const { createTextChunkAssembler } = await loadBridge();
    const assembler = createTextChunkAssembler();
    assembler.handleChunk({ index: 1, text: 'b' });
    assembler.handleChunk({ index: 0, text: 'a' });
    const wait = assembler.waitForChunks(3);
    assembler.handleChunk({ index: 2, text: 'c' });
    await expect(wait).resolves.toEqual(['a', 'b', 'c']);
    // Ready for another run without a reset.
    assembler.handleChunk({ index: 0, text: 'z' });
    await expect(assembler.waitForChunks(1)).resolves.toEqual(['z']);
  });

  it('resolves an empty result and refuses chunks for it', async () => {
    const { createTextChunkAssembler } = await loadBridge();
    const assembler = createTextChunkAssembler();
    await expect(assembler.waitForChunks(0)).resolves.toEqual([]);

    const before = createTextChunkAssembler();
    before.handleChunk({ index: 0, text: 'x' });
    await expect(before.waitForChunks(0)).rejects.toThrow('Received text chunks for an empty transformation result.');
  });

  it.each([
    ['a fractional index', [{ index: 1.5, text: '' }], 2, 'Received an invalid text chunk index.'],
    ['a negative index', [{ index: -1, text: '' }], 2, 'Received an invalid text chunk index.'],
    ['a non-number index', [{ index: '0' as unknown as number, text: '' }], 2, 'Received an invalid text chunk index.'],
    ['a duplicate', [{ index: 2, text: 'a' }, { index: 2, text: 'b' }], 3, 'Received duplicate text chunk 3.'],
    ['an index past the end', [{ index: 5, text: '' }], 2, 'Received out-of-range text chunk 6; expected 2 chunks.']
  ])('fails on %s', async (_, chunks, expected, message) => {
    const { createTextChunkAssembler } = await loadBridge();
    const assembler = createTextChunkAssembler();
    const wait = assembler.waitForChunks(expected);
    chunks.forEach((chunk) => assembler.handleChunk(chunk));
    await expect(wait).rejects.toThrow(message);
  });

  it('keeps a failure until reset and ignores later chunks', async () => {
    const { createTextChunkAssembler } = await loadBridge();
    const assembler = createTextChunkAssembler();
    const first = assembler.waitForChunks(2);
    assembler.handleChunk({ index: 5, text: '' });
    const error = await first.catch((e) => e);
    assembler.handleChunk({ index: 0, text: 'a' });
    await expect(assembler.waitForChunks(1)).rejects.toBe(error);

    assembler.reset();
    assembler.handleChunk({ index: 0, text: 'a' });
    await expect(assembler.waitForChunks(1)).resolves.toEqual(['a']);
  });

  it('rejects a second waiter and a bad count without disturbing the first', async () => {
    const { createTextChunkAssembler } = await loadBridge();
    const assembler = createTextChunkAssembler();
    await expect(assembler.waitForChunks(-1)).rejects.toThrow(
      'Received an invalid chunk count for the transformation result.'
    );
    const first = assembler.waitForChunks(1);
    await expect(assembler.waitForChunks(1)).rejects.toThrow('Text chunk assembly already has a pending waiter.');
    assembler.handleChunk({ index: 0, text: 'a' });
    await expect(first).resolves.toEqual(['a']);
  });
});

describe('application events', () => {
  it('subscribes through the core and hands each event to its handler until unsubscribed', async () => {
    const { listenAppEvent } = await loadBridge();
    const post = installCore(async () => ok(null));
    const heard: unknown[] = [];
    const unlisten = await listenAppEvent('files://recent-updated', (event) => heard.push(event));

    const listen = post.mock.calls[0][0] as { cmd: string; args: string };
    expect(listen.cmd).toBe('plugin:event|listen');
    const { event, handler } = JSON.parse(listen.args);
    expect(event).toBe('files://recent-updated');

    window.__VORNALITH_IPC__!.event!('files://recent-updated', '{"count":2}');
    window.__VORNALITH_IPC__!.event!('files://other', '1');
    expect(heard).toEqual([{ event: 'files://recent-updated', id: handler, payload: { count: 2 } }]);

    unlisten();
    window.__VORNALITH_IPC__!.event!('files://recent-updated', '{}');
    expect(heard).toHaveLength(1);
    expect(post.mock.calls[1][0]).toEqual({
      cmd: 'plugin:event|unlisten',
      args: JSON.stringify({ event: 'files://recent-updated', eventId: handler })
    });
  });

  it('replays events that the core sent before the page listened', async () => {
    window.__VORNALITH_IPC__ = { queue: [['files://external-open-pending', 'null']] };
    const { listenAppEvent } = await loadBridge();
    installCore(async () => ok(null));
    const heard: unknown[] = [];
    await listenAppEvent('files://external-open-pending', ({ payload }) => heard.push(payload));
    await Promise.resolve();
    expect(heard).toEqual([null]);
  });

  it('drops the local handler when the core refuses the subscription', async () => {
    const { listenAppEvent } = await loadBridge();
    installCore(async () => [false, '"Command plugin:event|listen not allowed by ACL"', 0]);
    const handler = vi.fn();
    await expect(listenAppEvent('menu://new-file', handler)).rejects.toBe(
      'Command plugin:event|listen not allowed by ACL'
    );
    window.__VORNALITH_IPC__!.event!('menu://new-file', 'null');
    expect(handler).not.toHaveBeenCalled();
  });

  it('emits with or without a payload', async () => {
    const { emitAppEvent } = await loadBridge();
    const post = installCore(async () => ok(null));
    await emitAppEvent('menu://new-file');
    await emitAppEvent('files://open-path', { path: '/tmp/a.txt' });
    expect(post.mock.calls.map(([m]) => m)).toEqual([
      { cmd: 'plugin:event|emit', args: '{"event":"menu://new-file"}' },
      { cmd: 'plugin:event|emit', args: '{"event":"files://open-path","payload":{"path":"/tmp/a.txt"}}' }
    ]);
  });
});

describe('detectPlatform', () => {
  it('reads the type once and answers "windows" until it is known', async () => {
    window.__VORNALITH_IPC__ = { osType: 'linux' };
    const { detectPlatform, currentOsType, platformInfo } = await loadBridge();
    expect(currentOsType()).toBe('windows');
    expect(platformInfo.ready).toBe(false);

    const first = detectPlatform();
    window.__VORNALITH_IPC__.osType = 'macos';
    expect(detectPlatform()).toBe(first);
    await expect(first).resolves.toBe('linux');
    expect(currentOsType()).toBe('linux');
    expect(platformInfo).toEqual({ ready: true, osType: 'linux' });
  });

  it('falls back to "windows" with a warning when the type is missing', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const { detectPlatform, platformInfo } = await loadBridge();
    await expect(detectPlatform()).resolves.toBe('windows');
    expect(platformInfo.ready).toBe(true);
    expect(warn).toHaveBeenCalledWith('[Platform] Failed to detect OS type', expect.any(Error));
  });
});
