import { getSearchQuery, SearchQuery, setSearchQuery } from '@codemirror/search';
import type { Text } from '@codemirror/state';
import type { EditorView } from '@codemirror/view';
import { invokeCommand } from '$lib/bridge';
import { editorState } from '$lib/state/editorState.svelte';

export interface FindOptions {
  caseSensitive?: boolean;
  wholeWord?: boolean;
  useRegex?: boolean;
}

interface FindAnswer {
  requestId: number;
  matchCount: number;
  currentMatch: number;
}

/** A document edit rescans after this pause; a new query scans at once. */
export const FIND_RESCAN_DELAY_MS = 150;

// The counts come from the native scan: a full scan when the document or the query changed, a cheap
// selection query when only the selection moved. Only the answer to the latest request id counts.
let scanKey: { length: number; query: string } | undefined;
let counter = 0;
let latestId = 0;
let inFlightId = 0;
let rescanTimer: ReturnType<typeof setTimeout> | undefined;

// The core keeps the last text sent for the window under a key: a scan of the same document (a new
// query, as while typing in the find box) names the key instead of sending the whole text again.
// Documents are immutable values, so an unchanged document is the same object.
export const FIND_TEXT_NOT_KEPT = 'The find text is no longer kept';
const keyPrefix = `${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;
let textCounter = 0;
let sentText: { doc: Text; key: string; settled: Promise<unknown> } | undefined;

const find = () => editorState.findReplace;

function clearRescan(): void {
  clearTimeout(rescanTimer);
  rescanTimer = undefined;
}

export function cancelFindBridge(): void {
  // The editor calls this on every update while the panel is closed; the core holds nothing for the
  // window unless a request went out since the last cancel.
  const asked = scanKey !== undefined || sentText !== undefined || latestId !== 0 || inFlightId !== 0;
  clearRescan();
  scanKey = undefined;
  sentText = undefined;
  latestId = inFlightId = 0;
  find().searching = false;
  find().searchError = '';
  if (asked) invokeCommand('cancel_editor_find', {}).catch(() => {});
}

function resetCounts(error = ''): void {
  const state = find();
  state.matchCount = state.currentMatch = 0;
  state.searching = false;
  state.searchError = error;
  cancelFindBridge();
  state.searchError = error;
}

const queryKey = (q: SearchQuery) =>
  JSON.stringify({ search: q.search, caseSensitive: q.caseSensitive, literal: q.literal, regexp: q.regexp, wholeWord: q.wholeWord });

function applyAnswer(answer: FindAnswer): void {
  if (answer.requestId !== latestId) return;
  const state = find();
  state.matchCount = answer.matchCount;
  state.currentMatch = answer.currentMatch;
  state.searching = false;
  state.searchError = '';
}

function startScan(view: EditorView, query: SearchQuery, key: string, from: number, to: number): void {
  const doc = view.state.doc;
  scanKey = { length: doc.length, query: key };
  const id = ++counter;
  latestId = inFlightId = id;
  find().searchError = '';
  const args = {
    search: query.search,
    caseSensitive: query.caseSensitive,
    wholeWord: query.wholeWord,
    useRegex: query.regexp,
    selectionFrom: from,
    selectionTo: to,
    requestId: id
  };
  const sendText = () => {
    const key = `${keyPrefix}-${++textCounter}`;
    const request = invokeCommand<FindAnswer>('editor_find_scan', { ...args, text: doc.toString(), textKey: key });
    // Once the text's request is answered, one way or another, the core holds it if it ever will.
    sentText = { doc, key, settled: request.catch(() => {}) };
    return request;
  };
  const kept = sentText?.doc === doc ? sentText : undefined;
  const request = kept
    ? // Waiting for the text's own request keeps a key from arriving before its text.
      kept.settled.then(() =>
        id !== latestId
          ? Promise.reject('Cancelled')
          : invokeCommand<FindAnswer>('editor_find_scan', { ...args, textKey: kept.key }).catch((error: unknown) =>
              error === FIND_TEXT_NOT_KEPT && id === latestId ? sendText() : Promise.reject(error)
            )
      )
    : sendText();
  request
    .then(applyAnswer, (error: unknown) => {
      if (id !== latestId || error === 'Cancelled') return;
      const state = find();
      state.searching = false;
      const text = typeof error === 'string' ? error : '';
      if (text.startsWith('Invalid regex')) {
        state.searchError = text;
        state.matchCount = state.currentMatch = 0;
      } else {
        state.searchError = '';
        console.warn('Editor find scan error:', error);
      }
    })
    .finally(() => {
      if (inFlightId === id) inFlightId = 0;
    });
}

function askSelection(from: number, to: number): void {
  const id = ++counter;
  latestId = id;
  invokeCommand<FindAnswer>('editor_find_selection', { selectionFrom: from, selectionTo: to, requestId: id }).then(
    applyAnswer,
    () => {
      if (id === latestId) find().searching = false;
    }
  );
}

/**
 * Recounts after a view update. A document edit rescans the whole text only after a short pause, so
 * typing in a large document does not send it once per key; the newest scan replaces a running one
 * on the native side.
 */
export function scheduleFindCount(
  view: EditorView | undefined,
  { forceRescan = false, docChanged = false }: { forceRescan?: boolean; docChanged?: boolean } = {}
): void {
  const state = find();
  if (!view || !state.visible || state.findText === '') return resetCounts();
  const query = getSearchQuery(view.state);
  if (!query || !query.valid) return resetCounts(query?.regexp ? 'Invalid regex' : '');
  const main = view.state.selection.main;
  const from = Math.min(main.anchor, main.head);
  const to = Math.max(main.anchor, main.head);
  const key = queryKey(query);
  state.searching = true;
  if (forceRescan || !scanKey || scanKey.query !== key) {
    clearRescan();
    return startScan(view, query, key, from, to);
  }
  if (docChanged || scanKey.length !== view.state.doc.length) {
    // Answers about the old text are dropped from here on; the scan follows the last edit.
    latestId = ++counter;
    clearRescan();
    rescanTimer = setTimeout(() => {
      rescanTimer = undefined;
      const current = getSearchQuery(view.state);
      const sel = view.state.selection.main;
      if (!find().visible || !current.valid || current.search === '') return;
      startScan(view, current, queryKey(current), Math.min(sel.anchor, sel.head), Math.max(sel.anchor, sel.head));
    }, FIND_RESCAN_DELAY_MS);
    return;
  }
  // A running scan or a pending rescan answers for the selection it starts with.
  if (inFlightId !== 0 || rescanTimer !== undefined) return;
  askSelection(from, to);
}

/** Hands the editor its search query, then recounts. */
export function applyFindQuery(view: EditorView, search: string, replace = '', options: FindOptions = {}): void {
  const useRegex = options.useRegex ?? false;
  view.dispatch({
    effects: setSearchQuery.of(
      new SearchQuery({
        search,
        replace,
        caseSensitive: options.caseSensitive ?? false,
        literal: !useRegex,
        regexp: useRegex,
        wholeWord: options.wholeWord ?? false
      })
    )
  });
  scheduleFindCount(view);
}
