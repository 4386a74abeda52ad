import type { FilterMode, LibraryEntry, MatchFragment, SortMode } from './types';

const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' });

export const isSearchResult = (entry: LibraryEntry) => 'match_count' in entry;

export function entryTime(entry: LibraryEntry): number | null {
  return entry.file_modified_app_at ?? entry.file_modified_disk_at ?? null;
}

// A missing value counts as greater than every number.
function compareNumbers(a: number | null | undefined, b: number | null | undefined): number {
  const missingA = a === null || a === undefined;
  const missingB = b === null || b === undefined;
  if (missingA || missingB) return missingA === missingB ? 0 : missingA ? 1 : -1;
  return a - b;
}

// An empty or missing text counts as greater than every text.
function compareTexts(a: string | undefined, b: string | undefined): number {
  const emptyA = !a;
  const emptyB = !b;
  if (emptyA || emptyB) return emptyA === emptyB ? 0 : emptyA ? 1 : -1;
  return collator.compare(a, b);
}

export function compareLibraryEntries(a: LibraryEntry, b: LibraryEntry, sortMode: SortMode): number {
  let order = 0;
  switch (sortMode) {
    case 'recently-opened':
      order = -compareNumbers(entryTime(a), entryTime(b));
      break;
    case 'least-recently-opened':
      order = compareNumbers(entryTime(a), entryTime(b));
      break;
    case 'size-desc':
      order = -compareNumbers(a.size_bytes, b.size_bytes);
      break;
    case 'size-asc':
      order = compareNumbers(a.size_bytes, b.size_bytes);
      break;
    case 'name-asc':
      order = compareTexts(a.file_name, b.file_name);
      break;
    case 'name-desc':
      order = -compareTexts(a.file_name, b.file_name);
      break;
  }
  return order || compareTexts(a.file_name, b.file_name) || compareTexts(a.path, b.path);
}

/** The native ranking first; the chosen sort only breaks its ties. */
export function compareSearchEntries(a: LibraryEntry, b: LibraryEntry, sortMode: SortMode): number {
  const scoreA = a.final_score ?? Number.NEGATIVE_INFINITY;
  const scoreB = b.final_score ?? Number.NEGATIVE_INFINITY;
  if (scoreA !== scoreB) return scoreB > scoreA ? 1 : -1;
  return compareLibraryEntries(a, b, sortMode);
}

export function recentView(entries: readonly LibraryEntry[], filterMode: FilterMode, sortMode: SortMode): LibraryEntry[] {
  return entries
    .filter((entry) => filterMode === 'unified' || entry.source === filterMode)
    .sort((a, b) => compareLibraryEntries(a, b, sortMode));
}

export const searchView = (results: readonly LibraryEntry[], sortMode: SortMode) =>
  [...results].sort((a, b) => compareSearchEntries(a, b, sortMode));

export interface LibrarySection {
  key: string;
  label: string;
  entries: LibraryEntry[];
}

const groupLabels = { today: 'Today', 'this-week': 'This week', older: 'Older' } as const;
type Group = keyof typeof groupLabels;

export function groupByRecency(entries: readonly LibraryEntry[], sortMode: SortMode, now = new Date()): LibrarySection[] {
  const midnight = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  const today = midnight.getTime();
  const weekStart = new Date(midnight.getFullYear(), midnight.getMonth(), midnight.getDate() - 6).getTime();
  const groups: Record<Group, LibraryEntry[]> = { today: [], 'this-week': [], older: [] };
  for (const entry of entries) {
    const time = entryTime(entry);
    const group: Group = time === null ? 'older' : time >= today ? 'today' : time >= weekStart ? 'this-week' : 'older';
    groups[group].push(entry);
  }
  const order: Group[] = sortMode === 'least-recently-opened' ? ['older', 'this-week', 'today'] : ['today', 'this-week', 'older'];
  return order
    .filter((group) => groups[group].length > 0)
    .map((group) => ({ key: group, label: groupLabels[group], entries: groups[group] }));
}

export function librarySections(active: LibraryEntry[], searchMode: boolean, sortMode: SortMode, now = new Date()): LibrarySection[] {
  if (searchMode || (sortMode !== 'recently-opened' && sortMode !== 'least-recently-opened'))
    return active.length > 0 ? [{ key: 'all', label: '', entries: active }] : [];
  return groupByRecency(active, sortMode, now);
}

/** The name as highlighted pieces: the search's fragments when it gave any, else the plain name. */
export function titleFragments(entry: LibraryEntry): MatchFragment[] {
  const fragments = entry.filename_fragments;
  if (isSearchResult(entry) && fragments && fragments.length > 0) return fragments;
  return [{ text: entry.file_name, is_match: false }];
}

/**
 * The first `limit` units of a matched line's fragments. A card shows a few dozen characters of a
 * line; laying out the native side's full 500 bytes for every shown line costs more than the search.
 */
export function clipFragments(fragments: readonly MatchFragment[], limit = 200): MatchFragment[] {
  const clipped: MatchFragment[] = [];
  let left = limit;
  for (const fragment of fragments) {
    if (left <= 0) break;
    const text = fragment.text.length > left ? `${fragment.text.slice(0, left)}…` : fragment.text;
    clipped.push(text === fragment.text ? fragment : { text, is_match: fragment.is_match });
    left -= fragment.text.length;
  }
  return clipped;
}

export function formatFileSize(bytes: number | null | undefined): string {
  if (bytes === null || bytes === undefined || !(bytes > 0)) return '';
  const units = ['B', 'KB', 'MB', 'GB'];
  let value = bytes;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit += 1;
  }
  const text = value >= 10 || unit === 0 ? String(Math.round(value)) : value.toFixed(1).replace(/\.0$/, '');
  return `${text} ${units[unit]}`;
}

// Made once: a formatter costs far more to build than to use, and every card formats two times.
const weekdayFormat = new Intl.DateTimeFormat(undefined, { weekday: 'short' });
const dayFormat = new Intl.DateTimeFormat(undefined, { month: 'short', day: 'numeric' });
const datedFormat = new Intl.DateTimeFormat(undefined, { day: 'numeric', month: 'short', year: 'numeric' });
const fullFormat = new Intl.DateTimeFormat(undefined, {
  weekday: 'long',
  day: 'numeric',
  month: 'long',
  year: 'numeric',
  hour: 'numeric',
  minute: '2-digit'
});

export function formatRelativeTime(time: number | null, now = Date.now()): string {
  if (time === null) return 'Unknown';
  const seconds = Math.floor((now - time) / 1000);
  if (seconds < 60) return 'Just now';
  if (seconds < 3_600) return `${Math.floor(seconds / 60)} min ago`;
  if (seconds < 86_400) return `${Math.floor(seconds / 3_600)}h ago`;
  if (seconds < 172_800) return 'Yesterday';
  if (seconds < 604_800) return weekdayFormat.format(time);
  if (new Date(time).getFullYear() === new Date(now).getFullYear()) return dayFormat.format(time);
  return datedFormat.format(time);
}

export function formatFullDate(time: number | null): string {
  return time === null ? '' : fullFormat.format(time);
}

/** The last segment of a returned path, back slashes counting as separators. */
export function pathName(path: string | undefined): string {
  const name = (path ?? '').replaceAll('\\', '/').split('/').pop();
  return name || 'copy';
}

export function moreLinesText(more: number): string {
  return `+${more} more line${more === 1 ? '' : 's'}`;
}
