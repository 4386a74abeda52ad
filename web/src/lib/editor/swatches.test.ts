import { EditorState } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { languageCatalog, languageSupportFor, loadLanguageModes } from './languages';
import { colorSwatches } from './swatches';

afterEach(() => document.body.replaceChildren());

// jsdom has no canvas, so every literal the pattern finds is drawn: these cases test the pattern.
function swatchesOf(text: string): string[] {
  const view = new EditorView({ state: EditorState.create({ doc: text, extensions: [colorSwatches] }), parent: document.body });
  const labels = [...view.dom.querySelectorAll('.cm-color-swatch')].map((swatch) => swatch.getAttribute('aria-label') ?? '');
  view.destroy();
  return labels;
}

describe('colour swatches', () => {
  it.each([
    ['#fff #ffff #ffffff #ffffffff', ['#fff', '#ffff', '#ffffff', '#ffffffff']],
    ['#fffff and #abcdefg', []],
    ['RGB(10, 20, 30) hsl(120deg 50% 50% / 0.5)', ['RGB(10, 20, 30)', 'hsl(120deg 50% 50% / 0.5)']],
    ['red blue', []]
  ])('%s', (text, literals) => {
    expect(swatchesOf(text)).toEqual(literals.map((literal) => `Color: ${literal}`));
  });
});

describe('language support', () => {
  beforeAll(() => loadLanguageModes());

  it.each(['email', 'prompt', 'auto', 'text', 'klingon'])('%s has no highlighting', (value) => {
    expect(languageSupportFor(value)).toEqual([]);
  });

  it('gives every catalogue language except the plain ones some support', () => {
    const plain = new Set(['auto', 'text', 'email', 'prompt']);
    for (const { value } of languageCatalog) {
      expect(languageSupportFor(value).length > 0, value).toBe(!plain.has(value));
    }
  });
});
