import { describe, expect, it } from 'vitest';
import { cutAtCodePoint, normaliseLineBreaks } from './text';

describe('text helpers', () => {
  it('turns CR LF and lone CR into LF', () => {
    expect(normaliseLineBreaks('a\r\nb\rc\n')).toBe('a\nb\nc\n');
  });

  it('cuts the naming sample on a code-point boundary', () => {
    expect(cutAtCodePoint('ab\u{1F600}', 3)).toBe('ab');
    expect(cutAtCodePoint('abc\u{1F600}', 3)).toBe('abc');
    expect(cutAtCodePoint('ab', 3)).toBe('ab');
  });
});
