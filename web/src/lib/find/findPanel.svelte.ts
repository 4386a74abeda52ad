import type { EditorView } from '@codemirror/view';
import { editorState } from '$lib/state/editorState.svelte';
import { applyFindQuery, FIND_RESCAN_DELAY_MS, findReplace, findStep } from './findBridge';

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

  /** Steps or replaces on the query as typed so far, once the core has counted it, leaving the focus where it is. */
  async run(view: EditorView | undefined, command: 'next' | 'previous' | 'replace' | 'replace-all'): Promise<boolean> {
    if (!view || editorState.findReplace.findText === '') return false;
    this.flush();
    if (command === 'next' || command === 'previous') return findStep(view, command === 'previous');
    return findReplace(view, command === 'replace-all');
  }

  /** Clears the editor's query and highlights when the panel goes. */
  close(view: EditorView | undefined): void {
    this.cancel();
    const state = editorState.findReplace;
    state.visible = false;
    state.findText = '';
    if (view) applyFindQuery(view, '', state.replaceText, state);
  }
}
