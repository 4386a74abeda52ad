import { search } from '@codemirror/search';
import { EditorSelection, EditorState } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installCore, settle } from '../../test/core';
import { editorState } from '$lib/state/editorState.svelte';
import { cancelFindBridge, FIND_TEXT_NOT_KEPT, scheduleFindCount } from './findBridge';
import { countText, FindQueryApplier, replaceAllButton, replaceOneButton, stepButton, type FindFigures } from './findPanel.svelte';

const figures = (over: Partial<FindFigures>): FindFigures => ({
  findText: 'a',
  replaceText: '',
  matchCount: 0,
  currentMatch: 0,
  searching: false,
  searchError: '',
  hasCounted: true,
  ...over
});

describe('find panel figures', () => {
  it.each([
    [{ matchCount: 10, currentMatch: 3 }, '3/10'],
    [{ matchCount: 7, currentMatch: 0 }, '7+'],
    [{ matchCount: 0 }, 'No results'],
    [{ matchCount: 4, searchError: 'Invalid regex' }, 'Regex error']
  ])('count text of %o is %s', (f, text) => expect(countText(figures(f))).toBe(text));

  it.each([
    ['empty find text', { findText: '' }, 'Enter a search term', 'Enter a search term', 'Enter a search term'],
    ['first count running', { searching: true, hasCounted: false }, 'Searching…', 'Searching…', 'Searching…'],
    ['regex error', { searchError: 'Invalid regex' }, 'Fix the invalid regular expression', 'Fix the invalid regular expression', 'Fix the invalid regular expression'],
    ['no matches', { replaceText: 'x' }, 'No matches', 'No matches to replace', 'No matches to replace'],
    ['one match with replacement', { matchCount: 1, currentMatch: 1, replaceText: 'x' }, 'Only one match', '', 'Only one match; use Replace'],
    ['matches without replacement', { matchCount: 3, currentMatch: 1 }, '', 'Enter replacement text', 'Enter replacement text']
  ])('buttons with %s', (_name, f, stepTip, oneTip, allTip) => {
    const state = figures(f);
    expect(stepButton(state).tooltip).toBe(stepTip);
    expect(stepButton(state).enabled).toBe(stepTip === '');
    expect(replaceOneButton(state).tooltip).toBe(oneTip);
    expect(replaceOneButton(state).enabled).toBe(oneTip === '');
    expect(replaceAllButton(state).tooltip).toBe(allTip);
  });

  it('a recount after the first keeps the buttons usable while it runs', () => {
    expect(stepButton(figures({ matchCount: 5, currentMatch: 0, searching: true, hasCounted: true })).enabled).toBe(true);
  });
});

describe('find bridge and query hand-over', () => {
  let view: EditorView;
  let calls: ReturnType<typeof installCore>;
  let answers: Array<(value: unknown) => void>;
  const scans = () => calls.filter((c) => c.cmd === 'editor_find_scan');

  beforeEach(() => {
    vi.useFakeTimers();
    answers = [];
    calls = installCore((cmd, args) => {
      if (cmd === 'editor_find_scan') return new Promise((resolve) => answers.push(() => resolve({ requestId: args.requestId, matchCount: 4, currentMatch: 0 })));
      if (cmd === 'editor_find_selection') return { requestId: args.requestId, matchCount: 4, currentMatch: 2 };
      return null;
    });
    view = new EditorView({ state: EditorState.create({ doc: 'abc abc abc abc', extensions: [search({})] }), parent: document.body });
    Object.assign(editorState.findReplace, { visible: true, findText: '', matchCount: 0, currentMatch: 0, searching: false, searchError: '' });
  });

  afterEach(() => {
    cancelFindBridge();
    view.destroy();
    vi.useRealTimers();
  });

  it('typing applies the query once after the pause; an empty box applies at once', async () => {
    const applier = new FindQueryApplier();
    applier.update(view, true, 'a', '');
    applier.update(view, true, 'ab', '');
    applier.update(view, true, 'abc', '');
    expect(scans()).toHaveLength(0);
    expect(editorState.findReplace.searching).toBe(true);
    vi.advanceTimersByTime(150);
    await settle();
    expect(scans().map((c) => c.args.search)).toEqual(['abc']);
    answers.forEach((answer) => answer(null));
    await settle();
    expect(editorState.findReplace.matchCount).toBe(4);
    applier.update(view, true, '', '');
    await settle();
    expect(editorState.findReplace.matchCount).toBe(0);
    expect(countText(editorState.findReplace)).toBe('No results');
    expect(calls.at(-1)?.cmd).toBe('cancel_editor_find');
  });

  it('a selection move asks for the position only; an edit rescans after the pause', async () => {
    const applier = new FindQueryApplier();
    applier.update(view, true, 'abc', '');
    applier.flush();
    answers.forEach((answer) => answer(null));
    await settle();
    view.dispatch({ selection: EditorSelection.cursor(5) });
    scheduleFindCount(view);
    await settle();
    expect(calls.filter((c) => c.cmd === 'editor_find_selection')).toHaveLength(1);
    expect(editorState.findReplace.currentMatch).toBe(2);
    expect(scans()).toHaveLength(1);
    for (const at of [0, 1, 2]) {
      view.dispatch({ changes: { from: at, insert: 'x' } });
      scheduleFindCount(view, { docChanged: true });
    }
    expect(scans()).toHaveLength(1);
    vi.advanceTimersByTime(150);
    await settle();
    expect(scans()).toHaveLength(2);
    expect(scans()[1].args.text).toBe(view.state.doc.toString());
  });

  it('only the latest scan sets the counts; a late answer is dropped', async () => {
    const applier = new FindQueryApplier();
    applier.update(view, true, 'abc', '');
    applier.flush();
    applier.update(view, true, 'ab', '');
    applier.flush();
    // The second query of the same text waits for the first to hand the text over.
    expect(scans()).toHaveLength(1);
    editorState.findReplace.matchCount = 0;
    answers[0](null);
    await settle();
    expect(editorState.findReplace.matchCount).toBe(0);
    expect(scans()).toHaveLength(2);
    answers[1](null);
    await settle();
    expect(editorState.findReplace.matchCount).toBe(4);
  });

  it('a new query of an unchanged text sends its key only; an edit or a lost text sends the text', async () => {
    let kept = true;
    installCore((cmd, args) => {
      calls.push({ cmd, args });
      if (cmd !== 'editor_find_scan') return null;
      if (args.text === undefined && !kept) return Promise.reject(FIND_TEXT_NOT_KEPT);
      return { requestId: args.requestId, matchCount: 4, currentMatch: 0 };
    });
    const applier = new FindQueryApplier();
    const query = async (text: string) => {
      applier.update(view, true, text, '');
      applier.flush();
      await settle();
    };
    await query('a');
    await query('ab');
    kept = false;
    await query('abc');
    kept = true;
    view.dispatch({ changes: { from: 0, insert: 'x' } });
    await query('ab');
    const sent = calls.filter((c) => c.cmd === 'editor_find_scan');
    expect(sent.map((c) => [c.args.search, c.args.text])).toEqual([
      ['a', 'abc abc abc abc'],
      ['ab', undefined],
      ['abc', undefined],
      ['abc', 'abc abc abc abc'],
      ['ab', 'xabc abc abc abc']
    ]);
    expect(sent[1].args.textKey).toBe(sent[0].args.textKey);
    expect(new Set(sent.map((c) => c.args.textKey)).size).toBe(3);
    expect(editorState.findReplace.matchCount).toBe(4);
    expect(editorState.findReplace.searchError).toBe('');
  });

  it('replace all is one undo step', async () => {
    const { undo } = await import('@codemirror/commands');
    const { history } = await import('@codemirror/commands');
    view.dispatch({ effects: (await import('@codemirror/state')).StateEffect.appendConfig.of(history()) });
    const applier = new FindQueryApplier();
    applier.update(view, true, 'abc', 'X');
    expect(applier.run(view, 'replace-all')).toBe(true);
    expect(view.state.doc.toString()).toBe('X X X X');
    undo(view);
    expect(view.state.doc.toString()).toBe('abc abc abc abc');
  });

  it('editor updates while the panel is closed ask the core nothing', () => {
    editorState.findReplace.visible = false;
    cancelFindBridge();
    const before = calls.length;
    for (let i = 0; i < 3; i += 1) scheduleFindCount(view, { docChanged: true });
    expect(calls.length).toBe(before);
  });

  it('an invalid regular expression shows the error and sends no scan', () => {
    editorState.findReplace.useRegex = true;
    const applier = new FindQueryApplier();
    applier.update(view, true, '(', '');
    applier.flush();
    expect(editorState.findReplace.searchError).toBe('Invalid regex');
    expect(scans()).toHaveLength(0);
    editorState.findReplace.useRegex = false;
  });
});
