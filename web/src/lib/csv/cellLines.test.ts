import { describe, expect, it } from 'vitest';
import { cellFace, cellTooltip, EDITOR_MAX_LINES, editorLines, TOOLTIP_LIMIT } from './cellLines';

describe('cells of several lines', () => {
  it.each([
    ['one line', 'Reykjavik', 'Reykjavik', false],
    ['LF', 'Port\nJewel of the Pacific', 'Port', true],
    ['CRLF', 'Port\r\nsecond', 'Port', true],
    ['CR', 'Port\rsecond', 'Port', true],
    ['line separator', 'Port\u2028second', 'Port', true],
    ['an empty first line', '\nsecond', '', true],
    ['a final line break', 'Port\n', 'Port', true],
    ['empty', '', '', false]
  ])('%s: draws %j, marked %s', (_name, text, line, more) => {
    expect(cellFace(text)).toEqual({ line, more });
  });

  it('gives the whole text as tooltip only when the cell has more lines than it shows', () => {
    expect(cellTooltip('one line')).toBeUndefined();
    expect(cellTooltip('a\r\nb\nc')).toBe('a\r\nb\nc');
    const long = `a\n${'x'.repeat(TOOLTIP_LIMIT)}`;
    expect(cellTooltip(long)).toBe(`${long.slice(0, TOOLTIP_LIMIT)}…`);
  });

  it.each([
    ['', 1],
    ['a\r\nb', 2],
    ['a\n\nb\n', 4],
    ['\n'.repeat(50), EDITOR_MAX_LINES]
  ])('the editor of %j shows %i lines', (text, lines) => expect(editorLines(text)).toBe(lines));
});
