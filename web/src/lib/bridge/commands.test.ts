import { describe, expect, it } from 'vitest';
import { commandTypes } from '../../../scripts/gen-commands.mjs';

describe('command types from the command table', () => {
  it('turns each argument type into its TypeScript form', () => {
    const text = commandTypes({
      commands: [
        { name: 'get_info', runs: 'main', answer: 'json', args: {} },
        { name: 'set_item', runs: 'main', answer: 'json', args: { key: 'string', value: 'string?', count: 'u64', on: 'bool', mode: ['one', 'it\'s'] } },
        { name: 'stream', runs: 'task', answer: 'raw', args: { request: 'object', onEvent: 'channel', limit: 'i64?' } },
        { name: 'write_chunk', runs: 'task', answer: 'json', request: 'raw', args: {} }
      ]
    });
    expect(text).toContain('  get_info: NoArguments;');
    expect(text).toContain("  set_item: { key: string; value?: string | null; count: number; on: boolean; mode: 'one' | 'it\\'s' };");
    expect(text).toContain('  stream: { request: Record<string, unknown>; onEvent: Channel<any>; limit?: number | null };');
    expect(text).toContain('  write_chunk: RawBody;');
    expect(text).toContain("export type RawAnswerCommand = 'stream';");
  });

  it.each([
    [{ commands: [] }, 'the table needs a non-empty list "commands"'],
    [{ commands: [{ name: 'odd', args: { size: 'float' } }] }, 'command odd: argument size has unknown type "float"']
  ])('refuses a faulty table: %j', (table, message) => {
    expect(() => commandTypes(table)).toThrow(message);
  });
});
