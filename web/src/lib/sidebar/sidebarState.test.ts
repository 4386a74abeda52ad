import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installCoreCommands, settle } from '../../test/core';
import { leadingText, renameError } from './fileActions';
import { LibraryRefreshScheduler } from './refreshScheduler';
import { LibrarySidebarState } from './sidebarState.svelte';
import type { LibraryEntry } from './types';

vi.mock('$lib/notices/appToast', () => ({ appToast: { success: vi.fn(), info: vi.fn(), error: vi.fn() } }));

const row = (file_name: string, extra: Partial<LibraryEntry> = {}): LibraryEntry => ({
  path: `/notes/${file_name}`,
  file_name,
  source: 'jottas',
  document_id: `id-${file_name}`,
  document_generation: 1,
  ...extra
});

describe('sidebar search trigger', () => {
  let calls: ReturnType<typeof installCoreCommands>;
  let pending: Array<() => void>;

  beforeEach(() => {
    vi.useFakeTimers();
    pending = [];
    calls = installCoreCommands({
      get_recent_files: () => [row('a.md')],
      search_sidebar_files: (args) =>
        new Promise((resolve) => pending.push(() => resolve([row(`${args.query}.md`, { match_count: 1, final_score: 1 })])))
    });
  });
  afterEach(() => vi.useRealTimers());

  const sidebar = () => new LibrarySidebarState({ open: true, setOpen: () => {} });
  const named = (cmd: string) => calls.filter((c) => c.cmd === cmd);

  it('typing within the pause starts one search, for the last text; each keystroke cancels', async () => {
    const library = sidebar();
    for (const text of ['a', 'ab', 'abc']) {
      library.query = text;
      library.searchInputsChanged();
      vi.advanceTimersByTime(50);
    }
    vi.advanceTimersByTime(120);
    await settle();
    expect(named('search_sidebar_files').map((c) => c.args.query)).toEqual(['abc']);
    expect(named('cancel_sidebar_search')).toHaveLength(3);
    pending.forEach((resolve) => resolve());
    await settle();
    expect(library.activeResults.map((e) => e.file_name)).toEqual(['abc.md']);
    expect(library.isSearchLoading).toBe(false);
  });

  it('a query of spaces is no search; clearing drops a late answer', async () => {
    const library = sidebar();
    library.query = '   ';
    library.searchInputsChanged();
    vi.advanceTimersByTime(200);
    expect(named('search_sidebar_files')).toHaveLength(0);
    library.query = 'x';
    library.searchInputsChanged();
    vi.advanceTimersByTime(120);
    await settle();
    library.query = '';
    library.searchInputsChanged();
    pending.forEach((resolve) => resolve());
    await settle();
    expect(library.searchResults).toEqual([]);
    expect(library.searchMode).toBe(false);
  });

  it('a removal drops the entry from both lists at once', async () => {
    const library = sidebar();
    await library.refreshRecent(true);
    library.searchResults = [row('a.md', { match_count: 0 })];
    library.handleMutation({ kind: 'removed', path: '/notes/a.md' });
    expect(library.recentFiles).toEqual([]);
    expect(library.searchResults).toEqual([]);
  });
});

describe('refresh scheduler', () => {
  it('holds background requests while suppressed and serves them once released', async () => {
    let suppressed = true;
    const runs: string[] = [];
    const scheduler = new LibraryRefreshScheduler({
      suppressed: () => suppressed,
      searchMode: () => false,
      refreshRecent: async (showLoading) => void runs.push(`recent:${showLoading}`),
      refreshSearch: async () => void runs.push('search')
    });
    scheduler.requestActive();
    scheduler.requestRecent({ showLoading: true });
    await settle();
    expect(runs).toEqual([]);
    scheduler.requestRecent({ priority: 'immediate' });
    scheduler.requestActive({ priority: 'immediate' });
    await settle();
    expect(runs).toEqual(['recent:false']);
    suppressed = false;
    scheduler.releaseDeferred();
    await settle();
    expect(runs).toEqual(['recent:false', 'recent:true']);
    scheduler.destroy();
    scheduler.requestActive({ priority: 'immediate' });
    await settle();
    expect(runs).toHaveLength(2);
  });
});

describe('rename', () => {
  it('sends at most 8,192 units of the text, never half a surrogate pair', () => {
    expect(leadingText('a'.repeat(9000))).toHaveLength(8192);
    const split = 'a'.repeat(8191) + '😀' + 'b';
    expect(leadingText(split)).toBe('a'.repeat(8191));
    expect(leadingText('short😀')).toBe('short😀');
  });

  it.each([
    ['', 'File name cannot be empty.'],
    ['a/b.md', 'File name cannot contain path separators.'],
    ['a\\b.md', 'File name cannot contain path separators.'],
    ['notes.md', undefined]
  ])('name %j: %s', (name, error) => expect(renameError(name)).toBe(error));
});
