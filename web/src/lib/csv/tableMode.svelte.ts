import { invokeCommand } from '$lib/bridge';
import { createEditorState, flushPendingValuePush, replaceEditorDocument, type EditorSession } from '$lib/editor/session';
import { appToast } from '$lib/notices/appToast';
import { editorState } from '$lib/state/editorState.svelte';
import { finishProgressLoader, hideLoader, showProgressLoader, stopProgressLoader } from '$lib/state/loader.svelte';
import { emptyTableInfo, type CsvMirrorUpdate, type CsvTableInfo } from './types';

/** What table mode needs of the page's open document. */
export interface TableModeHost {
  readonly editorSession: EditorSession;
  readonly language: string;
  /** The page's copy of the text, which the table parses. */
  text: string;
  /** Told of every applied table change, before its mirror reaches the editor. */
  onTableChanged: () => void;
}

/** What the page holds of the mounted table view. */
export interface TableHandle {
  flushToTextHistory(): Promise<{ text: string; version: number }>;
  waitForPendingActions(): Promise<void>;
}

type Scheduled = { kind: 'idle'; id: number } | { kind: 'timer'; id: ReturnType<typeof setTimeout> };

const PASS_UPDATES = 2;
const MIN_IDLE_MS = 4;
const YIELD_EVERY = 8;

const yieldToEventLoop = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/**
 * The page's side of the CSV table: switching between text and table with the core's autosave
 * told, the table's text mirrors written into the editor document in idle time, and the table's
 * text handed back when the user returns to text or saves.
 */
export class CsvTableMode {
  tableInfo: CsvTableInfo = $state(emptyTableInfo());
  view: TableHandle | undefined = $state.raw();
  private queue: CsvMirrorUpdate[] = [];
  private scheduled: Scheduled | undefined;

  constructor(private readonly host: TableModeHost) {}

  get shown(): boolean {
    return this.host.language === 'csv' && editorState.csv.showTable;
  }

  // ----- mirror queue -----

  onMirrorUpdate = (update: CsvMirrorUpdate): void => {
    this.queue.push(update);
    this.schedule();
  };

  onMirrorReset = (text: string): void => {
    this.dropQueue();
    const session = this.host.editorSession;
    if (!session.state) createEditorState(session, text, this.host.language);
    else if (session.state.doc.length !== text.length || session.state.doc.toString() !== text) {
      replaceEditorDocument(session, text, { userEvent: 'table.mirror.reset', focus: false, addToHistory: false });
    }
  };

  private schedule(): void {
    if (this.scheduled || this.queue.length === 0) return;
    if (typeof requestIdleCallback === 'function') this.scheduled = { kind: 'idle', id: requestIdleCallback((deadline) => this.pass(deadline)) };
    else this.scheduled = { kind: 'timer', id: setTimeout(() => this.pass()) };
  }

  private cancelPass(): void {
    const scheduled = this.scheduled;
    this.scheduled = undefined;
    if (scheduled?.kind === 'idle') cancelIdleCallback(scheduled.id);
    else if (scheduled) clearTimeout(scheduled.id);
  }

  private dropQueue(): void {
    this.cancelPass();
    this.queue = [];
  }

  private pass(deadline?: IdleDeadline): void {
    this.scheduled = undefined;
    for (let written = 0; written < PASS_UPDATES && this.queue.length > 0; written += 1) {
      if (written > 0 && deadline && deadline.timeRemaining() < MIN_IDLE_MS) break;
      this.write(this.queue.shift()!);
    }
    this.schedule();
  }

  private write(update: CsvMirrorUpdate): void {
    const session = this.host.editorSession;
    if (!session.state) createEditorState(session, this.host.text, this.host.language);
    replaceEditorDocument(session, update.text, { userEvent: update.userEvent, focus: false, separateUndoStep: true });
  }

  /** Writes every queued mirror now, in order, letting the page breathe every few. */
  private async writeAll(): Promise<void> {
    this.cancelPass();
    let written = 0;
    while (this.queue.length > 0) {
      this.write(this.queue.shift()!);
      if (++written % YIELD_EVERY === 0) await yieldToEventLoop();
    }
  }

  /** Every applied change, mirrored or not: large tables send no mirror, yet autosave must hear of them. */
  onTableChange = (): void => this.host.onTableChanged();

  // ----- switching -----

  requestShowTable = async (show: boolean): Promise<void> => {
    if (show === editorState.csv.showTable) return;
    invokeCommand('autosave_set_csv_mode', { active: show }).catch(() => {});
    if (show) {
      // A large document's last edits may not have reached the page's text yet; the table parses that text.
      flushPendingValuePush(this.host.editorSession);
      editorState.csv.showTable = true;
      return;
    }
    const view = this.view;
    if (this.host.language !== 'csv' || !view) {
      editorState.csv.showTable = false;
      return;
    }
    showProgressLoader('Preparing CSV text…', '', { ceiling: 92, factor: 0.05, minStep: 0.2, interval: 80, startAt: 8, graceMs: 0 });
    try {
      const noted = this.host.text;
      const live = this.tableInfo.liveMirrorEnabled;
      await view.waitForPendingActions();
      if (live) await this.writeAll();
      else this.dropQueue();
      const { text } = await view.flushToTextHistory();
      this.host.text = text;
      const session = this.host.editorSession;
      if (!session.state) createEditorState(session, live ? text : noted, this.host.language);
      if (session.state && session.state.doc.toString() !== text) {
        replaceEditorDocument(session, text, live
          ? { userEvent: 'table.mirror.flush', focus: false, addToHistory: false }
          : { userEvent: 'flush.table', focus: false });
      }
      finishProgressLoader('CSV text ready', '', 120, () => (editorState.csv.showTable = false));
    } catch (error) {
      stopProgressLoader();
      hideLoader();
      appToast.error(error instanceof Error && error.message ? error.message : typeof error === 'string' && error ? error : 'Failed to prepare CSV text.');
    }
  };

  /** Before a save while the table shows: the editor document takes the table's current text. */
  syncForSave = async (): Promise<void> => {
    const view = this.view;
    if (!this.shown || !view) return;
    await view.waitForPendingActions();
    if (this.tableInfo.liveMirrorEnabled) await this.writeAll();
    else this.dropQueue();
    const { text } = await view.flushToTextHistory();
    const session = this.host.editorSession;
    if (!session.state) createEditorState(session, text, this.host.language);
    else if (session.state.doc.toString() !== text) {
      replaceEditorDocument(session, text, { userEvent: 'flush.table', focus: false, addToHistory: false });
    }
  };

  /** Another document replaces this one. */
  reset(): void {
    this.dropQueue();
    this.view = undefined;
    editorState.csv.showTable = false;
  }
}
