import { closeSearchPanel, findNext, findPrevious, openSearchPanel, replaceAll, replaceNext, searchPanelOpen } from '@codemirror/search';
import type { EditorView } from '@codemirror/view';
import { editorState } from '$lib/state/editorState.svelte';
import { applyFindQuery, FIND_RESCAN_DELAY_MS } from './findBridge';

export interface FindFigures {
  findText: string;
  replaceText: string;
  matchCount: number;
  currentMatch: number;
  searching: boolean;
  searchError: string;
  hasCounted: boolean;
}

export interface ButtonState {
  enabled: boolean;
  tooltip: string;
}

export function countText(f: Pick<FindFigures, 'matchCount' | 'currentMatch' | 'searchError'>): string {
  if (f.searchError) return 'Regex error';
  if (f.matchCount > 0) return f.currentMatch > 0 ? `${f.currentMatch}/${f.matchCount}` : `${f.matchCount}+`;
  return 'No results';
}

function whyDisabled(f: FindFigures, noMatches: string): string | undefined {
  if (f.findText === '') return 'Enter a search term';
  if (f.searching && !f.hasCounted) return 'Searching…';
  if (f.searchError) return 'Fix the invalid regular expression';
  if (f.matchCount === 0) return noMatches;
  return undefined;
}

export function stepButton(f: FindFigures): ButtonState {
  if (f.matchCount > 1) return { enabled: true, tooltip: '' };
  return { enabled: false, tooltip: whyDisabled(f, 'No matches') ?? 'Only one match' };
}

export function replaceOneButton(f: FindFigures): ButtonState {
  if (f.matchCount > 0 && f.replaceText !== '') return { enabled: true, tooltip: '' };
  return { enabled: false, tooltip: whyDisabled(f, 'No matches to replace') ?? 'Enter replacement text' };
}

export function replaceAllButton(f: FindFigures): ButtonState {
  if (f.matchCount > 1 && f.replaceText !== '') return { enabled: true, tooltip: '' };
  const reason = whyDisabled(f, 'No matches to replace');
  if (reason) return { enabled: false, tooltip: reason };
  return { enabled: false, tooltip: f.replaceText !== '' ? 'Only one match; use Replace' : 'Enter replacement text' };
}

/** The editor highlights its matches only while its own search panel is open; ours stands in for it. */
function showEditorMatches(view: EditorView): void {
  if (!searchPanelOpen(view.state)) openSearchPanel(view);
}

/**
 * The panel's query hand-over: an empty find text applies at once, any other waits for a pause in
 * typing so that each keystroke does not restart a scan.
 */
export class FindQueryApplier {
  private timer: ReturnType<typeof setTimeout> | undefined;
  private pending: { view: EditorView; find: string; replace: string } | undefined;

  update(view: EditorView | undefined, visible: boolean, find: string, replace: string): void {
    const state = editorState.findReplace;
    state.findText = find;
    state.replaceText = replace;
    if (!visible || !view) {
      this.cancel();
      state.searching = false;
      return;
    }
    showEditorMatches(view);
    this.pending = { view, find, replace };
    clearTimeout(this.timer);
    if (find === '') {
      this.timer = undefined;
      this.pending = undefined;
      applyFindQuery(view, '', replace, state);
      state.searching = false;
      return;
    }
    state.searching = true;
    this.timer = setTimeout(() => this.flush(), FIND_RESCAN_DELAY_MS);
  }

  /** Applies a waiting query at once. */
  flush(): void {
    clearTimeout(this.timer);
    this.timer = undefined;
    const pending = this.pending;
    this.pending = undefined;
    if (pending) applyFindQuery(pending.view, pending.find, pending.replace, editorState.findReplace);
  }

  cancel(): void {
    clearTimeout(this.timer);
    this.timer = undefined;
    this.pending = undefined;
  }

  get waiting(): boolean {
    return this.timer !== undefined;
  }

  /** Runs an editor search command on the query as typed so far, leaving the focus where it is. */
  run(view: EditorView | undefined, command: 'next' | 'previous' | 'replace' | 'replace-all'): boolean {
    if (!view || editorState.findReplace.findText === '') return false;
    this.flush();
    const commands = { next: findNext, previous: findPrevious, replace: replaceNext, 'replace-all': replaceAll };
    return commands[command](view);
  }

  /** Clears the editor's query and highlights when the panel goes. */
  close(view: EditorView | undefined): void {
    this.cancel();
    const state = editorState.findReplace;
    state.visible = false;
    state.findText = '';
    if (view) {
      applyFindQuery(view, '', state.replaceText, state);
      if (searchPanelOpen(view.state)) closeSearchPanel(view);
    }
  }
}
