import { describe, expect, it } from 'vitest';
import { findTransformation, hasTransformationsFor, iconForEntry, transformationCatalog } from './catalog';
import { paletteSections } from './filter';
import { textFromChunks } from './textFromChunks';

const ids = (items: { id: string }[]) => items.map((item) => item.id);

describe('transformation catalogue', () => {
  it('lists the 82 actions in the core order with the rules of their fields', () => {
    expect(transformationCatalog).toHaveLength(82);
    expect(new Set(ids([...transformationCatalog])).size).toBe(82);
    expect(transformationCatalog[0].id).toBe('json.format');
    expect(transformationCatalog[62].id).toBe('hash.sha-256');
    expect(transformationCatalog[81].id).toBe('stats.count-words');
    expect(transformationCatalog.filter((item) => !item.supportsSelection)).toHaveLength(9);
    expect(transformationCatalog.filter((item) => item.outputLanguage)).toHaveLength(10);
    expect(ids(transformationCatalog.filter((item) => item.applyMode === 'insert'))).toEqual(['generate.uuid-v4', 'generate.uuid-v7']);
    for (const item of transformationCatalog) {
      expect(item.keywords.length, item.id).toBeGreaterThanOrEqual(3);
      expect(item.keywords.length, item.id).toBeLessThanOrEqual(7);
      expect(item.keywords.every((word) => word === word.toLowerCase()), item.id).toBe(true);
    }
  });

  it('finds entries and file types and falls back to the language icon', () => {
    expect(findTransformation('hash.sha-256')?.fileTypes).toEqual(['text']);
    expect(findTransformation('HASH.SHA-256')).toBeUndefined();
    expect(findTransformation('json.lines-to-array')?.fileTypes).toEqual(['jsonl', 'json', 'text']);
    expect(hasTransformationsFor('xml')).toBe(true);
    expect(hasTransformationsFor('python')).toBe(false);
    expect(iconForEntry(findTransformation('csv.to-json')!)).toEqual({ line: 'table' });
  });
});

describe('palette filtering', () => {
  it('suggests the entries of the suggestion type first, the rest after, in catalogue order', () => {
    const { suggested, others } = paletteSections('', 'xml');
    expect(ids(suggested)).toEqual(['xml.format', 'xml.minify', 'xml.validate', 'encoding.html-encode', 'encoding.html-decode']);
    expect(others).toHaveLength(77);
    expect(others[0].id).toBe('json.format');
  });

  it('keeps only matches for a query, best first, by title and keywords', () => {
    const { suggested } = paletteSections('sha', 'text');
    expect(ids(suggested).slice(0, 3)).toEqual(['hash.sha-256', 'hash.sha-512', 'hash.sha-1']);
    expect(ids(suggested)).not.toContain('text.uppercase');

    expect(ids(paletteSections('guid', 'text').suggested).slice(0, 2)).toEqual(['generate.uuid-v4', 'generate.uuid-v7']);
    expect(ids(paletteSections('  base64url  ', 'text').suggested).slice(0, 2)).toEqual([
      'encoding.base64url-encode',
      'encoding.base64url-decode'
    ]);
  });

  // The first row is what Enter runs: an action named by the query (by its title, identifier or
  // keywords) beats a loose match of the suggested type, which must come after it (`below`).
  it.each([
    { query: 'sql', type: 'json', first: 'sql.format', below: 'url.json-to-query' },
    { query: 'toml', type: 'json', first: 'toml.format' },
    { query: 'css', type: 'json', first: 'css.format' },
    { query: 'sort lines', type: 'json', first: 'text.sort-lines' },
    { query: 'uuid', type: 'json', first: 'generate.uuid-v4' },
    { query: 'base64 dec', type: 'json', first: 'encoding.base64-decode' },
    { query: 'typescript', type: 'json', first: 'json.to-typescript' },
    { query: 'csv', type: 'json', first: 'json.to-csv' },
    { query: 'format', type: 'json', first: 'json.format' },
    { query: 'sha', type: 'text', first: 'hash.sha-256' },
    { query: 'guid', type: 'text', first: 'generate.uuid-v4' },
    // Named by a keyword only.
    { query: 'unique', type: 'json', first: 'text.remove-duplicate-lines', below: 'url.json-to-query' },
    { query: 'escape', type: 'json', first: 'encoding.html-encode', below: 'json.to-typescript' },
    { query: 'date', type: 'markdown', first: 'time.unix-seconds-to-rfc3339', below: 'text.markdown-quote' },
    { query: 'entity', type: 'json', first: 'encoding.html-encode', below: 'json.to-typescript' },
    { query: 'join', type: 'json', first: 'text.collapse-lines', below: 'json.to-typescript' },
    { query: 'iso', type: 'json', first: 'time.rfc3339-to-unix-seconds' },
    { query: 'dedup', type: 'markdown', first: 'text.remove-duplicate-lines' },
    { query: 'flip', type: 'markdown', first: 'text.reverse-lines' },
    { query: 'percent', type: 'markdown', first: 'url.encode' },
    { query: 'claims', type: 'markdown', first: 'encoding.jwt-decode' },
    // Named actions of equal score: the one that takes any text before another file type's.
    { query: 'sort', type: 'markdown', first: 'text.sort-lines', below: 'json.sort-keys' },
    { query: 'case', type: 'markdown', first: 'text.uppercase', below: 'json.keys-camel-case' },
    { query: 'sort', type: 'json', first: 'json.sort-keys', below: 'text.sort-lines' }
  ])('highlights $first first for "$query" in a $type document', ({ query, type, first, below }) => {
    const { suggested, others } = paletteSections(query, type);
    const order = ids([...suggested, ...others]);
    expect(order[0]).toBe(first);
    if (below) expect(order.indexOf(below), `${below} listed after ${first}`).toBeGreaterThan(0);
  });

  it('moves loose matches of the suggested type below the actions the query names', () => {
    const { suggested, others } = paletteSections('sql', 'json');
    expect(suggested).toEqual([]);
    expect(ids(others)).toContain('url.json-to-query');
    expect(ids(others).indexOf('sql.format')).toBeLessThan(ids(others).indexOf('url.json-to-query'));
    // Named actions of the suggested type keep their group.
    expect(ids(paletteSections('typescript', 'json').suggested)).toEqual(['json.to-typescript']);
    expect(ids(paletteSections('typescript', 'json').others)[0]).toBe('typescript.format');
  });

  it('puts matches of another file type under all transformations and finds nothing for nonsense', () => {
    const { suggested, others } = paletteSections('format json', 'text');
    expect(suggested).toEqual([]);
    expect(ids(others)[0]).toBe('json.format');
    const none = paletteSections('zzqqxx', 'text');
    expect([...none.suggested, ...none.others]).toEqual([]);
  });
});

describe('textFromChunks', () => {
  it.each([
    { chunks: [], text: '' },
    { chunks: ['a\r\nb', 'c\rd\n'], text: 'a\nbc\nd\n' },
    { chunks: ['line one\r', '\nline two'], text: 'line one\nline two' },
    { chunks: ['end\r', '\r\nnext'], text: 'end\n\nnext' },
    { chunks: ['split li', 'ne'], text: 'split line' }
  ])('joins $chunks into one LF text', ({ chunks, text }) => {
    const given = [...chunks];
    expect(textFromChunks(given)).toBe(text);
    expect(given.every((chunk) => chunk === '')).toBe(true);
  });
});
