import { Channel, invokeCommand, invokeForText } from '$lib/bridge';
import { emptySnapshot, type CsvMirrorUpdate, type CsvMutationRequest, type CsvMutationResult, type CsvRowsPage, type CsvSnapshot } from './types';

export const FETCH_MARGIN = 80;
const MAX_LEAD = 2_000;

export interface RenderedRange {
  first: number;
  last: number;
}

/**
 * The table view's data: the session's snapshot and the page of rows around the drawn ones. Every
 * change goes through here so that its mirror text reaches the host and the rows are fetched again.
 */
export class CsvTableModel {
  snapshot: CsvSnapshot = $state.raw(emptySnapshot());
  page: CsvRowsPage = $state.raw({ start: 0, rows: [], version: 0 });
  // Raised by every parse and change: a row answer asked for before it is stale.
  private requests = 0;
  private fetching: Promise<void> | undefined;
  private again = false;
  private lastFirst: number | undefined;

  constructor(
    private readonly onMirrorUpdate: (update: CsvMirrorUpdate) => void,
    private readonly onChange: () => void,
    private readonly rendered: () => RenderedRange | undefined
  ) {}

  async parse(text: string, onProgress: (rows: number) => void): Promise<CsvSnapshot> {
    void invokeCommand('csv_dispose').catch(() => {});
    const channel = new Channel<{ type: string; parsedRows?: number }>((message) => {
      if (message.type === 'progress' && typeof message.parsedRows === 'number') onProgress(message.parsedRows);
    });
    const snapshot = await invokeCommand<CsvSnapshot>('csv_initialize', { text, onEvent: channel });
    this.snapshot = snapshot;
    this.page = { start: 0, rows: [], version: snapshot.version };
    this.requests += 1;
    return snapshot;
  }

  getCachedCellValue(row: number, col: number): string {
    if (row === -1) return this.snapshot.headers[col] ?? '';
    const cached = this.page.rows[row - this.page.start];
    return cached?.[col] ?? '';
  }

  cachedRow(row: number): string[] | undefined {
    return this.page.version === this.snapshot.version ? this.page.rows[row - this.page.start] : undefined;
  }

  fetchCellValue(row: number, col: number): Promise<string> {
    if (row === -1) return Promise.resolve(this.snapshot.headers[col] ?? '');
    return invokeCommand<string>('csv_get_cell', { rowIndex: row, colIndex: col });
  }

  /**
   * Fetches the rows around the drawn ones unless the cached page already covers them. One fetch
   * runs at a time and looks again when it ends, so that while the user scrolls every answer still
   * lands instead of being outrun by the next request.
   */
  async fetchRows(force = false): Promise<void> {
    if (force) this.requests += 1;
    if (this.fetching) {
      this.again = true;
      return this.fetching;
    }
    this.fetching = this.fetchLoop(force).finally(() => (this.fetching = undefined));
    return this.fetching;
  }

  private async fetchLoop(force: boolean): Promise<void> {
    do {
      this.again = false;
      const snapshot = this.snapshot;
      if (snapshot.rowCount === 0 || snapshot.headers.length === 0) {
        this.page = { start: 0, rows: [], version: snapshot.version };
        return;
      }
      const range = this.rendered();
      const page = this.page;
      const covered =
        page.version === snapshot.version && range !== undefined && page.start <= range.first &&
        page.start + page.rows.length - 1 >= Math.min(range.last, snapshot.rowCount - 1);
      if (covered && !force) continue;
      force = false;
      // A fast scroll also fetches ahead in its direction, so that the next frames find their rows.
      const moved = range && this.lastFirst !== undefined ? range.first - this.lastFirst : 0;
      if (range) this.lastFirst = range.first;
      const lead = Math.min(MAX_LEAD, Math.abs(moved) * 4);
      const start = range ? Math.max(0, range.first - FETCH_MARGIN - (moved < 0 ? lead : 0)) : 0;
      const end = Math.min(snapshot.rowCount - 1, range ? range.last + FETCH_MARGIN + (moved > 0 ? lead : 0) : FETCH_MARGIN);
      const request = this.requests;
      const answer = await invokeCommand<CsvRowsPage>('csv_get_rows', { start, end });
      // A parse or a change meanwhile makes the answer stale; scrolling alone does not.
      if (request === this.requests && answer.version === this.snapshot.version) this.page = answer;
      else this.again = true;
    } while (this.again);
  }

  private async apply(result: CsvMutationResult): Promise<boolean> {
    if (!result.applied) return false;
    this.onChange();
    if (result.mirrorText !== null && result.mirrorUserEvent) {
      this.onMirrorUpdate({ text: result.mirrorText, userEvent: result.mirrorUserEvent, version: result.snapshot.version });
    }
    this.snapshot = result.snapshot;
    await this.fetchRows(true);
    return true;
  }

  async runMutation(mutation: CsvMutationRequest, userEvent: string): Promise<boolean> {
    return this.apply(await invokeCommand<CsvMutationResult>('csv_mutate', { mutation, userEvent }));
  }

  async undo(): Promise<boolean> {
    return this.apply(await invokeCommand<CsvMutationResult>('csv_undo'));
  }

  async redo(): Promise<boolean> {
    return this.apply(await invokeCommand<CsvMutationResult>('csv_redo'));
  }

  flushText(): Promise<string> {
    return invokeForText('csv_flush_text');
  }

  /** Rows `start`..`end` of the session, in pages the bridge carries comfortably. */
  async rowsBetween(start: number, end: number): Promise<string[][]> {
    const rows: string[][] = [];
    for (let from = start; from <= end; from += 5_000) {
      const page = await invokeCommand<CsvRowsPage>('csv_get_rows', { start: from, end: Math.min(end, from + 4_999) });
      rows.push(...page.rows);
    }
    return rows;
  }

  dispose(): void {
    this.requests += 1;
    void invokeCommand('csv_dispose').catch(() => {});
    this.snapshot = emptySnapshot();
    this.page = { start: 0, rows: [], version: 0 };
  }
}
