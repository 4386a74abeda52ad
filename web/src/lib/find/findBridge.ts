import { SearchQuery } from '@codemirror/search';
import { EditorSelection, type Extension, type Text } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { invokeCommand } from '$lib/bridge';
import { appToast } from '$lib/notices/appToast';
import { editorState } from '$lib/state/editorState.svelte';
import { findMarks, findQueryOf, setFindMarks, setFindQuery, type MatchRange } from './findMarks';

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
// The latest scan's request, settled once it has answered one way or another.
let scanRequest: Promise<unknown> | undefined;
// What the core's last completed scan read, and its request id: its marks, steps and replacements
// hold for this text only, and the core answers them only while that scan is its last.
interface Scanned {
  doc: Text;
  query: string;
  id: number;
}
let scanned: Scanned | undefined;
let latestMarksId = 0;

// The core keeps the last text sent for the window under a key: a scan of the same document (a new
// query, as while typing in the find box) names the key instead of sending the whole text again.
// Documents are immutable values, so an unchanged document is the same object.
export const FIND_TEXT_NOT_KEPT = 'The find text is no longer kept';
/** The core's answer when its last scan is not the one the page named: the page scans again. */
export const FIND_SCAN_STALE = 'The find results are out of date.';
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
  scanned = undefined;
  scanRequest = undefined;
  latestId = inFlightId = latestMarksId = 0;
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

function applyAnswer(answer: FindAnswer): boolean {
  if (answer.requestId !== latestId) return false;
  const state = find();
  state.matchCount = answer.matchCount;
  state.currentMatch = answer.currentMatch;
  state.searching = false;
  state.searchError = '';
  return true;
}

/** Whether the core's last scan describes the editor's text and query as they are now. */
function scanIsCurrent(view: EditorView): boolean {
  const query = findQueryOf(view.state);
  return (
    inFlightId === 0 &&
    rescanTimer === undefined &&
    query !== undefined &&
    scanned?.doc === view.state.doc &&
    scanned.query === queryKey(query)
  );
}

/** Whether answers about `scan` may be applied: it is still the page's scan, and describes the text and query as they are. */
const stillCurrent = (view: EditorView, scan: Scanned) => scanIsCurrent(view) && scanned === scan;

/** Asks the core about the current scan; when the core holds another, scans again and answers nothing. */
async function askScan<T>(view: EditorView, scan: Scanned, ask: (ids: { scanId: number; requestId: number }) => Promise<T>): Promise<T | undefined> {
  try {
    return await ask({ scanId: scan.id, requestId: ++counter });
  } catch (error) {
    if (error !== FIND_SCAN_STALE) throw error;
    if (stillCurrent(view, scan)) scheduleFindCount(view, { forceRescan: true });
    return undefined;
  }
}

/** Asks the core for the matches in the stretch the editor shows; they replace the marks there. */
function requestMarks(view: EditorView): void {
  const scan = scanned;
  if (!find().visible || !scan || !scanIsCurrent(view)) return;
  const id = ++counter;
  latestMarksId = id;
  const { from, to } = view.viewport;
  askScan(view, scan, (ids) => invokeCommand<{ ranges: MatchRange[] }>('editor_find_ranges', { from, to, ...ids })).then(
    (answer) => {
      if (answer && id === latestMarksId && stillCurrent(view, scan)) view.dispatch({ effects: setFindMarks.of(answer.ranges) });
    },
    () => {}
  );
}

/** The editor's find state and marks; the marks follow the editor's scrolling. */
export const findExtension: Extension = findMarks(requestMarks);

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
  scanRequest = request
    .then(
      (answer) => {
        if (!applyAnswer(answer)) return;
        scanned = { doc, query: key, id };
        if (inFlightId === id) inFlightId = 0;
        requestMarks(view);
      },
      (error: unknown) => {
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
      }
    )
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
  const query = findQueryOf(view.state);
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
      const current = findQueryOf(view.state);
      const sel = view.state.selection.main;
      if (!find().visible || !current?.valid) return;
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
    effects: setFindQuery.of(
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

/** Waits until the core has scanned the editor's text as it is now (a pending rescan starts at once). */
async function scanSettled(view: EditorView): Promise<boolean> {
  if (rescanTimer !== undefined) {
    clearRescan();
    scheduleFindCount(view, { forceRescan: true });
  }
  for (let request = scanRequest; request !== undefined; request = request === scanRequest ? undefined : scanRequest) {
    await request;
  }
  return scanIsCurrent(view);
}

function selectMatch(view: EditorView, [from, to]: MatchRange, changes: { from: number; to: number; insert: string }[] = []): void {
  const changeSet = view.state.changes(changes);
  const range = EditorSelection.range(from, to).map(changeSet);
  const line = view.state.doc.lineAt(from).number;
  view.dispatch({
    changes: changeSet,
    selection: EditorSelection.create([range]),
    effects: [
      EditorView.scrollIntoView(range),
      EditorView.announce.of(`${view.state.phrase('current match')}. ${view.state.phrase('on line')} ${line}.`)
    ],
    userEvent: changes.length > 0 ? 'input.replace' : 'select.search'
  });
}

/** The match after from..to (before it when `backward`), or none; undefined when the scan went stale. */
const stepFrom = (view: EditorView, scan: Scanned, from: number, to: number, backward: boolean) =>
  askScan(view, scan, (ids) =>
    invokeCommand<{ range: MatchRange | null }>('editor_find_step', { selectionFrom: from, selectionTo: to, backward, ...ids })
  ).then((answer) => answer?.range);

/** Selects the match after the selection (before it when `backward`), wrapping around the text. */
export async function findStep(view: EditorView, backward: boolean): Promise<boolean> {
  if (!(await scanSettled(view))) return false;
  const scan = scanned!;
  const { from, to } = view.state.selection.main;
  const range = await stepFrom(view, scan, from, to, backward);
  if (!range || !stillCurrent(view, scan)) return false;
  selectMatch(view, range);
  return true;
}

// The editor's replacement syntax: in a regular expression's replacement \n, \r, \t and \\ stand
// for the characters; the core expands $&, $n and $$.
const unquote = (text: string) =>
  text.replace(/\\([nrt\\])/g, (_, ch: string) => (ch === 'n' ? '\n' : ch === 'r' ? '\r' : ch === 't' ? '\t' : '\\'));

type Edit = [number, number, string];

/** The core's edits, or undefined when the scan went stale or the replacement failed (said in a notice). */
async function replacementEdits(view: EditorView, scan: Scanned, from: number, to: number, all: boolean): Promise<Edit[] | undefined> {
  const query = findQueryOf(view.state)!;
  const replace = query.regexp ? unquote(query.replace) : query.replace;
  try {
    const answer = await askScan(view, scan, (ids) =>
      invokeCommand<{ edits: Edit[] }>('editor_find_replace', { selectionFrom: from, selectionTo: to, all, replace, ...ids })
    );
    return answer?.edits;
  } catch (error) {
    // A replacement a newer request cancelled is no one's concern.
    if (error !== 'Cancelled' && stillCurrent(view, scan)) appToast.error(typeof error === 'string' ? error : 'Failed to replace.');
    return undefined;
  }
}

/**
 * Replaces the selected match and selects the next one; a selection that is not a match only moves
 * to the next match. With `all`, replaces every match as one change. Nothing is applied unless the
 * scan the core answered from still describes the text and the query after each answer.
 */
export async function findReplace(view: EditorView, all: boolean): Promise<boolean> {
  if (view.state.readOnly || !(await scanSettled(view))) return false;
  const scan = scanned!;
  const { from, to } = view.state.selection.main;
  const edits = await replacementEdits(view, scan, from, to, all);
  if (!edits || !stillCurrent(view, scan)) return false;
  if (all) {
    if (edits.length === 0) return false;
    view.dispatch({ changes: edits.map(([start, end, insert]) => ({ from: start, to: end, insert })), userEvent: 'input.replace.all' });
    return true;
  }
  const replaced = edits[0];
  const next = replaced ? await stepFrom(view, scan, replaced[0], replaced[1], false) : await stepFrom(view, scan, from, from, false);
  if (next === undefined || !stillCurrent(view, scan)) return false;
  if (!replaced) {
    if (next) selectMatch(view, next);
    return next !== null;
  }
  const change = { from: replaced[0], to: replaced[1], insert: replaced[2] };
  if (next && (next[0] !== replaced[0] || next[1] !== replaced[1])) {
    selectMatch(view, next, [change]);
  } else {
    view.dispatch({ changes: change, userEvent: 'input.replace' });
  }
  return true;
}
