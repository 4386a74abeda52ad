import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { isRelativeAssetReference, markdownAssetMimeType } from './assets';
import { prepareMarkdownPreviewHtml, type AssetReader } from './prepare';

const saved = { documentId: 'doc-1', documentGeneration: 3 };
let made: Blob[];

beforeEach(() => {
  made = [];
  vi.spyOn(URL, 'createObjectURL').mockImplementation((blob) => {
    made.push(blob as Blob);
    return `blob:${made.length}`;
  });
});
afterEach(() => vi.restoreAllMocks());

/** A core that serves the listed files and refuses the rest. */
function readerOf(files: Record<string, string>) {
  const asked: string[] = [];
  const read: AssetReader = async (document, path) => {
    expect(document).toEqual(saved);
    asked.push(path);
    if (!(path in files)) throw 'Could not resolve Markdown image: not found';
    return new TextEncoder().encode(files[path]);
  };
  return { read, asked };
}

describe('image references', () => {
  it.each([
    ['img/a.png', true],
    ['./a.png', true],
    ['  a.png ', true],
    ['', false],
    ['#top', false],
    ['/tmp/a.png', false],
    ['//host/a.png', false],
    ['https://example.invalid/a.png', false],
    ['data:image/png;base64,AA', false],
    ['C:a.png', false]
  ])('%j is relative: %s', (reference, relative) => {
    expect(isRelativeAssetReference(reference)).toBe(relative);
  });

  it.each([
    ['shot.PNG', 'image/png'],
    ['a.jpg?v=2', 'image/jpeg'],
    ['icon.svg#frag', 'image/svg+xml'],
    ['dir.v2/readme', 'application/octet-stream'],
    ['notes.txt', 'application/octet-stream']
  ])('%j has the type %s', (reference, type) => {
    expect(markdownAssetMimeType(reference)).toBe(type);
  });
});

describe('prepareMarkdownPreviewHtml', () => {
  it('adds heading ids and table wrappers and nothing else to the markup', async () => {
    const html = (await prepareMarkdownPreviewHtml('<h1 data-line="1">Intro</h1><table><tr><td>1</td></tr></table>')).body.innerHTML;
    expect(html).toBe(
      '<h1 data-line="1" id="intro">Intro</h1><div class="markdown-table-scroll"><table><tbody><tr><td>1</td></tr></tbody></table></div>'
    );
  });

  it('turns readable relative images into blob URLs, asks once per reference and drops unreadable ones', async () => {
    const { read, asked } = readerOf({ 'a.png': 'A', 'b.webp': 'B' });
    const { body, objectUrls } = await prepareMarkdownPreviewHtml(
      '<img src="a.png"><img src="a.png"><img src="missing.png"><img src="https://example.invalid/x.png">' +
        '<picture><source srcset="b.webp 2x, https://example.invalid/c.png 1x, missing.png 3x"></picture>',
      saved,
      read
    );
    expect(asked.sort()).toEqual(['a.png', 'b.webp', 'missing.png']);
    expect(objectUrls).toHaveLength(2);
    const page = body;
    const images = [...page.querySelectorAll('img')];
    expect(images.map((img) => img.getAttribute('src'))).toEqual([
      objectUrls[0],
      objectUrls[0],
      null,
      'https://example.invalid/x.png'
    ]);
    expect(page.querySelector('source')?.getAttribute('srcset')).toBe(`${objectUrls[1]} 2x, https://example.invalid/c.png 1x`);
    expect(made.map((blob) => blob.type).sort()).toEqual(['image/png', 'image/webp']);
  });

  it('asks nothing for an untitled buffer and removes a srcset left empty', async () => {
    const { read, asked } = readerOf({ 'a.png': 'A' });
    const { body, objectUrls } = await prepareMarkdownPreviewHtml('<img src="a.png" srcset="a.png 2x">', undefined, read);
    expect(asked).toEqual([]);
    expect(objectUrls).toEqual([]);
    expect(body.innerHTML).toBe('<img>');
  });

  it('never runs what the HTML holds while preparing it', async () => {
    const hook = vi.fn();
    (window as unknown as { __previewHook: () => void }).__previewHook = hook;
    await prepareMarkdownPreviewHtml('<img src="x" onerror="window.__previewHook()"><script>window.__previewHook()</script>');
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(hook).not.toHaveBeenCalled();
  });
});
