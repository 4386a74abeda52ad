import { describe, expect, it } from 'vitest';
import {
  clipFragments,
  compareSearchEntries,
  formatFileSize,
  formatRelativeTime,
  groupByRecency,
  librarySections,
  moreLinesText,
  recentView,
  titleFragments
} from './order';
import type { LibraryEntry } from './types';

const entry = (over: Partial<LibraryEntry>): LibraryEntry => ({
  path: `/n/${over.file_name ?? 'x'}`,
  file_name: 'x',
  source: 'jottas',
  document_id: 'd',
  document_generation: 1,
  ...over
});
const names = (entries: LibraryEntry[]) => entries.map((e) => e.file_name);

describe('library order', () => {
  const files = [
    entry({ file_name: 'file10.md', size_bytes: 10, file_modified_app_at: 3 }),
    entry({ file_name: 'file2.md', size_bytes: null, file_modified_app_at: null, file_modified_disk_at: 5 }),
    entry({ file_name: 'Alpha.md', size_bytes: 99, file_modified_app_at: null, source: 'local' }),
    entry({ file_name: '', path: '/n/unnamed', size_bytes: 10, file_modified_app_at: 1 })
  ];

  it.each([
    ['recently-opened', ['Alpha.md', 'file2.md', 'file10.md', '']],
    ['least-recently-opened', ['', 'file10.md', 'file2.md', 'Alpha.md']],
    ['name-asc', ['Alpha.md', 'file2.md', 'file10.md', '']],
    ['name-desc', ['', 'file10.md', 'file2.md', 'Alpha.md']],
    ['size-desc', ['file2.md', 'Alpha.md', 'file10.md', '']],
    ['size-asc', ['file10.md', '', 'Alpha.md', 'file2.md']]
  ] as const)('%s', (mode, expected) => {
    expect(names(recentView(files, 'unified', mode))).toEqual(expected);
  });

  it('tabs keep only their source; All keeps every entry', () => {
    expect(names(recentView(files, 'local', 'name-asc'))).toEqual(['Alpha.md']);
    expect(recentView(files, 'jottas', 'name-asc')).toHaveLength(3);
    expect(recentView(files, 'unified', 'name-asc')).toHaveLength(4);
  });

  it('search scores come first; equal scores follow the chosen sort', () => {
    const a = entry({ file_name: 'b.md', final_score: 2, match_count: 0 });
    const b = entry({ file_name: 'a.md', final_score: 2, match_count: 0 });
    const c = entry({ file_name: 'c.md', final_score: 9, match_count: 0 });
    expect(names([a, b, c].sort((x, y) => compareSearchEntries(x, y, 'name-asc')))).toEqual(['c.md', 'a.md', 'b.md']);
    expect(names([a, b, c].sort((x, y) => compareSearchEntries(x, y, 'name-desc')))).toEqual(['c.md', 'b.md', 'a.md']);
  });

  it('groups by recency from local midnight, omitting empty groups', () => {
    const now = new Date(2026, 5, 10, 15, 0);
    const midnight = new Date(2026, 5, 10).getTime();
    const weekStart = new Date(2026, 5, 4).getTime();
    const grouped = groupByRecency(
      [
        entry({ file_name: 'today', file_modified_app_at: midnight }),
        entry({ file_name: 'week', file_modified_app_at: weekStart }),
        entry({ file_name: 'none' })
      ],
      'recently-opened',
      now
    );
    expect(grouped.map((g) => [g.label, names(g.entries)])).toEqual([
      ['Today', ['today']],
      ['This week', ['week']],
      ['Older', ['none']]
    ]);
    expect(groupByRecency([entry({ file_modified_app_at: weekStart - 1 })], 'least-recently-opened', now).map((g) => g.label)).toEqual(['Older']);
    expect(librarySections([entry({})], false, 'name-asc', now)).toEqual([{ key: 'all', label: '', entries: [entry({})] }]);
  });

  it('splits the name into highlighted fragments only for search results', () => {
    const fragments = [
      { text: 'my ', is_match: false },
      { text: 'note', is_match: true },
      { text: '.md', is_match: false }
    ];
    expect(titleFragments(entry({ file_name: 'my note.md', match_count: 0, filename_fragments: fragments }))).toBe(fragments);
    expect(titleFragments(entry({ file_name: 'my note.md', match_count: 0, filename_fragments: [] }))).toEqual([{ text: 'my note.md', is_match: false }]);
    expect(titleFragments(entry({ file_name: '<img src=x onerror=alert(1)>.md' }))).toEqual([{ text: '<img src=x onerror=alert(1)>.md', is_match: false }]);
  });
});

describe('card texts', () => {
  it.each([
    [1536, '1.5 KB'],
    [10240, '10 KB'],
    [1073741824, '1 GB'],
    [500, '500 B'],
    [1024, '1 KB'],
    [0, ''],
    [null, '']
  ])('size %s shows %s', (bytes, text) => expect(formatFileSize(bytes)).toBe(text));

  it.each([
    [90_000, '1 min ago'],
    [2 * 3_600_000, '2h ago'],
    [30 * 3_600_000, 'Yesterday'],
    [-5_000, 'Just now']
  ])('%s ms ago shows %s', (ago, text) => {
    const now = Date.UTC(2026, 5, 10, 12);
    expect(formatRelativeTime(now - ago, now)).toBe(text);
  });

  it('clips a matched line to its shown part, keeping the fragments before the cut', () => {
    const hit = { text: 'quokka', is_match: true };
    const clipped = clipFragments([{ text: 'x'.repeat(190), is_match: false }, hit, { text: 'y'.repeat(300), is_match: false }]);
    expect(clipped.map((f) => f.text.length)).toEqual([190, 6, 5]);
    expect(clipped[1]).toBe(hit);
    expect(clipped[2].text).toBe('yyyy…');
  });

  it('counts the lines beyond the shown five', () => {
    expect(moreLinesText(2)).toBe('+2 more lines');
    expect(moreLinesText(1)).toBe('+1 more line');
  });
});
