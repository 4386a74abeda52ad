// Bounds on the Markdown grammar's work. Its inline pass pairs emphasis and link marks in time that
// grows with the square of their number, nesting a node for every pair, and its block pass reads the
// rest of a line again for every list or quote marker opened on it: a note of one line of 200,000
// asterisks kept the page busy for minutes and then overflowed the stack. Past these bounds the
// text is shown plain; no real note comes near them.
import type { MarkdownConfig } from '@lezer/markdown';

/** A paragraph or heading longer than this is shown without inline markup. */
export const inlineSectionLimit = 20_000;
/** Nor is one holding more characters than this that can open or close inline markup. */
export const inlineMarkLimit = 500;
/** Blocks nested deeper than this (lists, quotes) are shown as plain paragraphs. */
export const blockDepthLimit = 20;

const markChars = /[*_[\]`<&\\]/g;

function tooManyMarks(text: string): boolean {
  let count = 0;
  markChars.lastIndex = 0;
  while (markChars.exec(text)) if (++count > inlineMarkLimit) return true;
  return false;
}

export const markdownBounds: MarkdownConfig = {
  parseInline: [
    {
      name: 'PlainWhenHeavy',
      before: 'Escape',
      // Asked at every position of a section; it decides once, at the section's start, and then
      // takes the whole section as text.
      parse: (cx, _next, pos) =>
        pos === cx.offset && (cx.end - cx.offset > inlineSectionLimit || tooManyMarks(cx.text)) ? cx.end : -1
    }
  ],
  parseBlock: [
    {
      name: 'PlainWhenDeep',
      before: 'LinkReference',
      parse(cx, line) {
        if (cx.depth <= blockDepthLimit) return false;
        cx.addElement(cx.elt('Paragraph', cx.lineStart + line.pos, cx.lineStart + line.text.length));
        cx.nextLine();
        return true;
      }
    }
  ]
};
