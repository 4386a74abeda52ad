import { describe, expect, it } from 'vitest';
import { languageCatalog } from '../languages';
import { defaultIndentDescription, encodingShortLabel, indentText, languageTriggerText, parseErrorText } from './statusText';

describe('status bar texts', () => {
  it.each([
    ['auto', 'python', 'Auto (Python)', 'python'],
    ['auto', 'klingon', 'Auto (Plain text)', undefined],
    ['rust', 'python', 'Rust', 'rust'],
    ['klingon', 'text', 'Plain text', undefined]
  ])('language %s detected %s reads %s', (language, detected, label, entry) => {
    const shown = languageTriggerText(language, detected);
    expect(shown.label).toBe(label);
    expect(shown.entry?.value).toBe(entry);
  });

  it.each([
    [0, ''],
    [1, '⚠ 1 parse error'],
    [3, '⚠ 3 parse errors']
  ])('%i parse errors', (errors, text) => expect(parseErrorText(errors)).toBe(text));

  it('writes indentation, defaults and encodings', () => {
    expect(indentText({ indentMode: 'tab', indentSize: 4 })).toBe('Tab: 4');
    expect(indentText({ indentMode: 'spaces', indentSize: 2 })).toBe('Spaces: 2');
    expect(defaultIndentDescription('tab', 4)).toBe('4-wide tab');
    expect(defaultIndentDescription('spaces', 1)).toBe('1 space');
    expect(defaultIndentDescription('spaces', 2)).toBe('2 spaces');
    expect(encodingShortLabel('windows-1252')).toBe('Windows 1252');
    expect(encodingShortLabel('ebcdic')).toBe('UTF-8');
  });
});

describe('language catalogue', () => {
  it('starts with Auto Detect and Plain text, then 42 languages in collation order', () => {
    expect(languageCatalog.slice(0, 10).map((option) => option.label)).toEqual([
      'Auto Detect', 'Plain text', 'Angular', 'Batch', 'C', 'C#', 'C++', 'Clojure', 'CSS', 'CSV'
    ]);
    expect(languageCatalog).toHaveLength(44);
    expect(new Set(languageCatalog.map((option) => option.value)).size).toBe(44);
  });
});
