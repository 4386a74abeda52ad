import { json } from '@codemirror/lang-json';
import { ensureSyntaxTree } from '@codemirror/language';
import { CompletionContext } from '@codemirror/autocomplete';
import { EditorState } from '@codemirror/state';
import { describe, expect, it, vi } from 'vitest';
import { appToast } from '$lib/notices/appToast';
import { installCore } from '../../test/core';
import { jsonContextAt } from './contextMenu';
import { copyPath, foldPlaceholderText, jsonPathAt, summarizeFold } from './jsonAids';
import { markdownSlashCommands } from './markdownSlash';
import { minimalDocumentChange } from './session';

function jsonState(doc: string): EditorState {
  const state = EditorState.create({ doc, extensions: [json()] });
  ensureSyntaxTree(state, state.doc.length, 5000);
  return state;
}

describe('minimalDocumentChange', () => {
  it.each([
    ['aaa', 'aa', { from: 2, to: 3, insert: '' }],
    ['abc', 'abXc', { from: 2, to: 2, insert: 'X' }],
    ['', 'new', { from: 0, to: 0, insert: 'new' }],
    ['old', '', { from: 0, to: 3, insert: '' }],
    ['one two three', 'one 2 three', { from: 4, to: 7, insert: '2' }],
    ['xx', 'xxxx', { from: 2, to: 2, insert: 'xx' }]
  ])('%j -> %j', (before, after, change) => {
    expect(minimalDocumentChange(before, after)).toEqual(change);
  });

  it('gives no change for equal texts', () => {
    expect(minimalDocumentChange('same', 'same')).toBeNull();
  });

  it('always turns the old text into the new one', () => {
    const pairs = [['abcabc', 'abc'], ['aXa', 'aa'], ['\u{1F600}a', '\u{1F601}a'], ['abba', 'aba']];
    for (const [before, after] of pairs) {
      const change = minimalDocumentChange(before, after)!;
      expect(before.slice(0, change.from) + change.insert + before.slice(change.to)).toBe(after);
    }
  });
});

describe('jsonPathAt', () => {
  const doc = '{"users": [{"name": "Ann"}], "a": 1, "a.b": 2, "list": [10, [20, 30], 40]}';
  const state = jsonState(doc);
  const inside = (needle: string, offset = 1) => doc.indexOf(needle) + offset;

  it.each([
    ['"name"', '$.users[0].name'],
    ['"Ann"', '$.users[0].name'],
    ['"a"', '$.a'],
    ['"a.b"', '$.a.b'],
    ['30', '$.list[1][1]'],
    ['40', '$.list[2]']
  ])('inside %s gives %s', (needle, path) => {
    expect(jsonPathAt({ state }, inside(needle), 1)).toBe(path);
  });

  it('is "$" outside every property and array', () => {
    expect(jsonPathAt({ state }, 0, 1)).toBe('$');
  });
});

describe('fold summaries', () => {
  const summaryOf = (doc: string) => foldPlaceholderText(summarizeFold(jsonState(doc), { from: 0, to: doc.length }));
  const array = (count: number) => `[${Array.from({ length: count }, (_, i) => i).join(',')}]`;

  it.each([
    ['[1, 2, 3]', '… 3', 'Click to unfold (3 items)'],
    ['[7]', '… 1', 'Click to unfold (1 item)'],
    [array(99), '… 99', 'Click to unfold (99 items)'],
    [array(100), '… 100+', 'Click to unfold (100+ items)'],
    [array(150), '… 100+', 'Click to unfold (100+ items)'],
    ['{"a": 1, "b": "x"}', ' a: 1, b: "x", …', 'Click to unfold (2 keys)'],
    ['{"only": [1]}', ' only: […] ', 'Click to unfold (1 key)'],
    ['{"s": "abcdefghijklmnopqrstuvwxyz"}', ' s: "abcdefghijklmnopqrs… ', 'Click to unfold (1 key)']
  ])('%s', (doc, text, tooltip) => {
    expect(summaryOf(doc)).toEqual({ text, tooltip });
  });

  it('writes "other" for what is neither array nor object', () => {
    expect(foldPlaceholderText({ kind: 'other' })).toEqual({ text: '…', tooltip: 'Click to unfold' });
  });
});

describe('JSON context of a right-click', () => {
  const doc = '{"user": {"name": "Ann", "tags": ["a", true]}}';
  const state = jsonState(doc);

  it.each([
    ['inside the key name', doc.indexOf('"name"') + 2, { path: '$.user.name', key: 'name', value: 'Ann' }],
    ['inside the string Ann', doc.indexOf('"Ann"') + 2, { path: '$.user.name', key: '', value: 'Ann' }],
    ['on true', doc.indexOf('true') + 1, { path: '$.user.tags[1]', key: '', value: 'true' }],
    [
      'just inside the inner brace',
      doc.indexOf('{"name"') + 1,
      { path: '$.user', key: '', value: JSON.stringify({ name: 'Ann', tags: ['a', true] }, null, 2) }
    ]
  ])('%s', (_name, pos, context) => {
    expect(jsonContextAt(state, pos)).toEqual(context);
  });

  it('offers nothing on white space between tokens or outside JSON', () => {
    expect(jsonContextAt(state, doc.indexOf(' "tags"'))).toBeUndefined();
    expect(jsonContextAt(EditorState.create({ doc: 'plain text' }), 2)).toBeUndefined();
  });
});

describe('Markdown slash commands', () => {
  const labelsAfter = (typed: string) => {
    const state = EditorState.create({ doc: typed });
    const result = markdownSlashCommands(new CompletionContext(state, typed.length, false));
    return result?.options.map((option) => option.label) ?? null;
  };

  it('offers all 18 commands after a slash and nothing without one', () => {
    expect(labelsAfter('Intro /')).toHaveLength(18);
    expect(labelsAfter('no slash')).toBeNull();
  });

  it('keeps offering while the typed word is a slash and word characters', () => {
    const result = markdownSlashCommands(new CompletionContext(EditorState.create({ doc: '/ta' }), 3, false))!;
    expect(result.from).toBe(0);
    expect(result.validFor instanceof RegExp && result.validFor.test('/tab')).toBe(true);
    expect(result.validFor instanceof RegExp && result.validFor.test('/ta b')).toBe(false);
  });
});

describe('copying a JSON path', () => {
  it('goes through the core clipboard command and says so', async () => {
    const calls = installCore();
    const success = vi.spyOn(appToast, 'success');
    await copyPath('$.users[0].name');
    expect(calls).toEqual([{ cmd: 'plugin:clipboard-manager|write_text', args: { text: '$.users[0].name' } }]);
    expect(success).toHaveBeenCalledWith('Copied path to clipboard');
  });

  it('reports a refused write', async () => {
    installCore(() => {
      throw 'clipboard unavailable';
    });
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const error = vi.spyOn(appToast, 'error');
    await copyPath('$.a');
    expect(error).toHaveBeenCalledWith('Failed to copy path');
  });
});
