import { describe, expect, it } from 'vitest';
import { CHUNK_CHARS, LONG_BLOCK_CHARS, chunkLongBlocks } from './chunks';

const parse = (html: string) => new DOMParser().parseFromString(html, 'text/html').body;
const chunksOf = (element: Element) => [...element.children].filter((child) => child.classList.contains('markdown-preview-chunk'));
const pipes = (cells: number) => '|abc'.repeat(cells) + '|';

describe('chunkLongBlocks', () => {
  it('leaves blocks of ordinary length as they are', () => {
    const html = `<p data-line="1">${'word '.repeat(LONG_BLOCK_CHARS / 5)}</p><pre><code>${'x\n'.repeat(1000)}</code></pre>`;
    const body = parse(html);
    chunkLongBlocks(body);
    expect(body.innerHTML).toBe(parse(html).innerHTML);
  });

  it.each([
    ['one paragraph of a wide table shown as text', `<p data-line="1">${pipes(50000)}\n${pipes(50000)}</p>`, 'p'],
    ['prose with inline elements', `<p data-line="3">${'some <em>words</em> and <a href="x">a link</a> '.repeat(1200)}</p>`, 'p'],
    ['a tight list item', `<ul data-line="1"><li data-line="1">${'item text '.repeat(5000)}</li></ul>`, 'li'],
    ['a heading', `<h2 data-line="1">${'heading '.repeat(4000)}</h2>`, 'h2'],
    ['astral characters', `<p data-line="1">${'\u{1F600}'.repeat(30000)}</p>`, 'p']
  ])('cuts %s into chunks holding the same text', (_, html, selector) => {
    const body = parse(html);
    const block = body.querySelector(selector)!;
    const text = block.textContent!;
    chunkLongBlocks(body);
    const chunks = chunksOf(block);
    expect(chunks.length).toBeGreaterThan(2);
    expect(chunks.length).toBe(block.childNodes.length);
    expect(block.textContent).toBe(text);
    expect(Math.max(...chunks.map((chunk) => chunk.textContent!.length))).toBeLessThanOrEqual(CHUNK_CHARS);
    // The block keeps its own attributes (data-line stays for scroll sync) and its inline elements.
    expect(block.getAttribute('data-line')).toBe(parse(html).querySelector(selector)!.getAttribute('data-line'));
    expect(block.querySelectorAll('em').length).toBe(parse(html).querySelectorAll('em').length);
    expect(block.textContent!.includes('\uFFFD')).toBe(false);
    for (const chunk of chunks) expect(/[\uD800-\uDBFF]$/.test(chunk.textContent!)).toBe(false);
  });

  it('cuts prose at spaces and code at line ends', () => {
    const body = parse(`<p data-line="1">${'word '.repeat(6000)}</p><pre data-line="3"><code>${'const line = 1;\n'.repeat(3000)}</code></pre>`);
    chunkLongBlocks(body);
    for (const chunk of chunksOf(body.querySelector('p')!)) expect(chunk.textContent!.endsWith(' ') || chunk === body.querySelector('p')!.lastElementChild).toBe(true);
    const code = chunksOf(body.querySelector('code')!);
    expect(code.length).toBeGreaterThan(2);
    for (const chunk of code) expect(chunk.textContent!.endsWith('const line = 1;\n')).toBe(true);
  });

  it('cuts only the innermost long block', () => {
    const body = parse(`<blockquote data-line="1"><ul><li><p data-line="1">${'quoted '.repeat(5000)}</p></li></ul></blockquote>`);
    chunkLongBlocks(body);
    expect(chunksOf(body.querySelector('li')!)).toEqual([]);
    expect(chunksOf(body.querySelector('p')!).length).toBeGreaterThan(2);
  });
});
