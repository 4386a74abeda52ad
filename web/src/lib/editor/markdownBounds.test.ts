import { language } from '@codemirror/language';
import { EditorState } from '@codemirror/state';
import type { Tree } from '@lezer/common';
import { describe, expect, it } from 'vitest';
import { languageModeFor } from './languageModes';
import { blockDepthLimit, inlineMarkLimit } from './markdownBounds';

const parse = (text: string): Tree =>
  EditorState.create({ extensions: languageModeFor('markdown') }).facet(language)!.parser.parse(text);

function shape(tree: Tree) {
  const names = new Set<string>();
  let depth = 0;
  let deepest = 0;
  tree.iterate({
    enter: (node) => {
      names.add(node.name);
      deepest = Math.max(deepest, ++depth);
    },
    leave: () => void depth--
  });
  return { names, deepest };
}

const nestedList = (levels: number) => Array.from({ length: levels }, (_, level) => `${'  '.repeat(level)}- item`).join('\n');

describe('the Markdown mode on hostile notes', () => {
  // Each kept the grammar busy from seconds to minutes, the first overflowing the stack too.
  it.each([
    ['one line of 200,000 asterisks around an x', `${'*'.repeat(100_000)}x${'*'.repeat(100_000)}`],
    ['a paragraph of 3,000 openers then 3,000 closers', `${'*a\n'.repeat(3_000)}${'a*\n'.repeat(3_000)}`],
    ['50,000 brackets opened then closed', `${'['.repeat(50_000)}${']'.repeat(50_000)}`],
    ['10,000 list markers on one line', `${'- '.repeat(10_000)}x`],
    ['10,000 quote markers on one line', `${'> '.repeat(10_000)}x`]
  ])('%s parses quickly into a shallow tree with no markup', (_, text) => {
    const { names, deepest } = shape(parse(text));
    expect(['Emphasis', 'StrongEmphasis', 'Link'].filter((name) => names.has(name))).toEqual([]);
    expect(deepest).toBeLessThanOrEqual(blockDepthLimit + 3);
  });

  it('still marks up ordinary notes: inline markup in a long paragraph, lists nested ten deep', () => {
    const marks = ['*em*', '**strong**', '[link](https://example.com)', '`code`'];
    const paragraph = Array.from({ length: Math.floor(inlineMarkLimit / 12) }, (_, i) => marks[i % marks.length]).join(' and ');
    const { names } = shape(parse(`# Title\n\n${paragraph}\n`));
    expect(['ATXHeading1', 'Emphasis', 'StrongEmphasis', 'Link', 'InlineCode'].filter((name) => !names.has(name))).toEqual([]);
    let lists = 0;
    parse(nestedList(10)).iterate({ enter: (node) => void (node.name === 'BulletList' && lists++) });
    expect(lists).toBe(10);
  });
});
