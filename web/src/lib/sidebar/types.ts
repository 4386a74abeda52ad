export type FilterMode = 'unified' | 'jottas' | 'local';
export type SortMode = 'recently-opened' | 'least-recently-opened' | 'name-asc' | 'name-desc' | 'size-desc' | 'size-asc';
export type LibrarySource = 'jottas' | 'local';

export interface MatchFragment {
  text: string;
  is_match: boolean;
}

export interface MatchedLine {
  line_number: number;
  fragments: MatchFragment[];
}

/** A row of get_recent_files, or of search_sidebar_files when it carries `match_count`. */
export type LibraryEntry = {
  path: string;
  file_name: string;
  extension?: string | null;
  language?: string | null;
  source: LibrarySource;
  size_bytes?: number | null;
  file_modified_app_at?: number | null;
  file_modified_disk_at?: number | null;
  updated_at?: number | null;
  document_id: string;
  document_generation: number;
  match_count?: number;
  matched_lines?: MatchedLine[];
  filename_fragments?: MatchFragment[];
  final_score?: number | null;
};

export interface SearchOptions {
  caseSensitive: boolean;
  wholeWord: boolean;
  useRegex: boolean;
}

export type LibraryMutation =
  | { kind: 'created' | 'saved' | 'sync' }
  | { kind: 'opened'; path: string; source: LibrarySource; origin?: 'local' | 'sidebar' }
  | { kind: 'duplicated'; path: string; source: LibrarySource }
  | { kind: 'removed'; path: string }
  | { kind: 'renamed'; from: string; to: string };

export const filterTabs: ReadonlyArray<{ value: FilterMode; label: string; tooltip: string }> = [
  { value: 'unified', label: 'All', tooltip: 'Show all Vornalith and local files' },
  { value: 'jottas', label: 'Jottas', tooltip: 'Show Vornalith files only' },
  { value: 'local', label: 'Local', tooltip: 'Show tracked local files only' }
];

export const sortModes: ReadonlyArray<{ value: SortMode; label: string }> = [
  { value: 'recently-opened', label: 'Recently modified' },
  { value: 'least-recently-opened', label: 'Least recently modified' },
  { value: 'name-asc', label: 'Name (A to Z)' },
  { value: 'name-desc', label: 'Name (Z to A)' },
  { value: 'size-desc', label: 'Largest first' },
  { value: 'size-asc', label: 'Smallest first' }
];
