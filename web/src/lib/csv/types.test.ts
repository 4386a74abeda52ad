import { describe, expect, it } from 'vitest';
import { columnTitle, delimiterName, parsedRowsLabel, rowCountText } from './types';

describe('table labels', () => {
  it.each([
    [999, '999 rows…'],
    [50_000, '50K rows…'],
    [2_500_000, '2.5M rows…']
  ])('%i parsed rows read %j', (rows, label) => expect(parsedRowsLabel(rows)).toBe(label));

  it('finishes with the full count and its thousands separators', () => expect(rowCountText(2_500_000)).toBe('2,500,000 rows'));

  it.each([
    [',', 'Comma'],
    ['\t', 'Tab'],
    [';', 'Semicolon'],
    ['|', 'Pipe'],
    [':', 'Colon'],
    ['~', 'Tilde'],
    ['#', '#']
  ])('delimiter %j is shown as %j', (delimiter, name) => expect(delimiterName(delimiter)).toBe(name));

  it('titles an empty header by its column number', () => {
    expect([columnTitle('', 2), columnTitle('age', 2)]).toEqual(['Column 3', 'age']);
  });
});
