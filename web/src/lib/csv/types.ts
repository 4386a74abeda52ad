export interface CsvSnapshot {
  headers: string[];
  rowCount: number;
  delimiter: string;
  errors: number;
  version: number;
  liveMirrorEnabled: boolean;
}

export interface CsvRowsPage {
  start: number;
  rows: string[][];
  version: number;
}

export interface CsvMutationResult {
  snapshot: CsvSnapshot;
  applied: boolean;
  mirrorText: string | null;
  mirrorUserEvent: string | null;
}

export type CsvMutationRequest =
  | { type: 'edit-cell'; rowIndex: number; colIndex: number; newValue: string }
  | { type: 'edit-header'; colIndex: number; newValue: string }
  | { type: 'clear-cell'; rowIndex: number; colIndex: number }
  | { type: 'clear-selection'; startRow: number; endRow: number; startCol: number; endCol: number }
  | { type: 'delete-rows'; start: number; end: number }
  | { type: 'delete-columns'; start: number; end: number }
  | { type: 'add-row'; index: number }
  | { type: 'add-column'; index: number }
  | { type: 'move-rows'; start: number; end: number; direction: -1 | 1 }
  | { type: 'move-columns'; start: number; end: number; direction: -1 | 1 };

export interface CsvTableInfo {
  rows: number;
  cols: number;
  delimiter: string;
  errors: number;
  liveMirrorEnabled: boolean;
}

export interface CsvMirrorUpdate {
  text: string;
  userEvent: string;
  version: number;
}

export const emptySnapshot = (): CsvSnapshot => ({
  headers: [],
  rowCount: 0,
  delimiter: ',',
  errors: 0,
  version: 0,
  liveMirrorEnabled: false
});

export const emptyTableInfo = (): CsvTableInfo => ({ rows: 0, cols: 0, delimiter: '', errors: 0, liveMirrorEnabled: false });

const delimiterNames: Record<string, string> = { ',': 'Comma', '\t': 'Tab', ';': 'Semicolon', '|': 'Pipe', ':': 'Colon', '~': 'Tilde' };

export const delimiterName = (delimiter: string) => delimiterNames[delimiter] ?? delimiter;

export const tableInfoOf = (snapshot: CsvSnapshot): CsvTableInfo => ({
  rows: snapshot.rowCount,
  cols: snapshot.headers.length,
  delimiter: delimiterName(snapshot.delimiter),
  errors: snapshot.errors,
  liveMirrorEnabled: snapshot.liveMirrorEnabled
});

/** The loader's row label while parsing. */
export function parsedRowsLabel(rows: number): string {
  if (rows >= 1_000_000) return `${(rows / 1_000_000).toFixed(1)}M rows…`;
  if (rows >= 1_000) return `${Math.round(rows / 1_000)}K rows…`;
  return `${rows} rows…`;
}

export const rowCountText = (rows: number) => `${rows.toLocaleString('en-US')} rows`;

/** The column's title: its header text, or a generated one for an empty header. */
export const columnTitle = (header: string, index: number) => (header === '' ? `Column ${index + 1}` : header);
