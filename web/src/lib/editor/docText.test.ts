import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Text } from '@codemirror/state';
import { docOf, stringOf } from './docText';

describe('strings made of editor documents', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('splits at every kind of line break, as the editor does', () => {
    expect(docOf('a\r\nb\rc\nd').toJSON()).toEqual(['a', 'b', 'c', 'd']);
  });

  it('makes one string per document while a task runs, and keeps none after it', () => {
    const doc = Text.of(['one', 'two']);
    const toString = vi.spyOn(doc, 'toString');
    expect(stringOf(doc)).toBe('one\ntwo');
    expect(stringOf(doc)).toBe('one\ntwo');
    expect(toString).toHaveBeenCalledTimes(1);
    vi.runAllTimers();
    stringOf(doc);
    expect(toString).toHaveBeenCalledTimes(2);
  });

  it('answers the string a document was made from without making another', () => {
    const text = 'first\nsecond';
    const doc = docOf(text);
    const toString = vi.spyOn(doc, 'toString');
    expect(stringOf(doc)).toBe(text);
    expect(toString).not.toHaveBeenCalled();
    expect(stringOf(Text.of(['other']))).toBe('other');
  });
});
