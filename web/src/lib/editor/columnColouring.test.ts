import { EditorState } from '@codemirror/state';
import { describe, expect, it } from 'vitest';
import { darkEditorTheme, lightEditorTheme } from '$lib/editor/themes';
import { chooseDelimiter, columnClass, columnColours, headerOf, MAX_COLOURED_FIELDS, splitFields } from './columnColouring';

function luminance(hex: string): number {
  const channel = (at: number) => {
    const c = parseInt(hex.slice(at, at + 2), 16) / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * channel(1) + 0.7152 * channel(3) + 0.0722 * channel(5);
}
const contrast = (a: string, b: string) => {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
};

describe('delimiter choice', () => {
  it.each([
    ['a,b,c\n1\t2\t3', ','],
    ['a,b,c\n1;2;3;4;5', ';'],
    ['a|b|c', '|'],
    ['x\ty', '\t'],
    ['no delimiter here', ',']
  ])('%j uses %j', (sample, delimiter) => expect(chooseDelimiter(sample)).toBe(delimiter));
});

describe('fields of a line', () => {
  it.each([
    ['a,b,,d', [[0, 1], [2, 3], [4, 4], [5, 6]]],
    ['a,', [[0, 1], [2, 2]]],
    ['"x,y",z', [[0, 5], [6, 7]]],
    ['"say ""hi""",z', [[0, 12], [13, 14]]],
    ['"quoted"rest,z', [[0, 8]]],
    ['"open,ended', [[0, 11]]]
  ])('%j', (line, fields) => expect(splitFields(line, ',')).toEqual(fields));

  it('colours the eleventh column like the first', () => expect(columnClass(10)).toBe(columnClass(0)));

  it('bounds the fields of one very long line', () => {
    const line = ','.repeat(2_000_000);
    expect(splitFields(line, ',', MAX_COLOURED_FIELDS)).toHaveLength(MAX_COLOURED_FIELDS);
  });
});

describe('header names', () => {
  it('takes the first non-blank line, unquoted, without a byte-order mark', () => {
    const state = EditorState.create({ doc: '\n  \n\uFEFFid;"full ""name""";;age\n1;Ada;x;36' });
    expect(headerOf(state)).toEqual({ delimiter: ';', names: ['id', 'full "name"', '', 'age'], lineNumber: 3 });
  });

  it('has none for a blank document', () => expect(headerOf(EditorState.create({ doc: ' \n\t' }))).toBeUndefined());
});

describe('column colours', () => {
  it.each([
    ['light', columnColours.light, lightEditorTheme.settings.background],
    ['dark', columnColours.dark, darkEditorTheme.settings.background]
  ] as const)('reach 4.5:1 on the %s editor background', (_theme, colours, background) => {
    for (const colour of colours) expect(contrast(colour, background), colour).toBeGreaterThanOrEqual(4.5);
  });
});
