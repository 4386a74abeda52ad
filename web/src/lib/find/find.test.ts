import { history, undo } from '@codemirror/commands';
import { EditorSelection, EditorState } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installCore, settle } from '../../test/core';
import { editorState } from '$lib/state/editorState.svelte';
import { cancelFindBridge, FIND_SCAN_STALE, FIND_TEXT_NOT_KEPT, findExtension, scheduleFindCount } from './findBridge';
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
      if (cmd === 'editor_find_ranges') return { requestId: args.requestId, ranges: [] };
      return null;
    });
    view = new EditorView({ state: EditorState.create({ doc: 'abc abc abc abc', extensions: [findExtension, history()] }), parent: document.body });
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
      if (cmd === 'editor_find_ranges') return { requestId: args.requestId, ranges: [] };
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

describe('marks, steps and replacements from the core', () => {
  let view: EditorView;
  let calls: ReturnType<typeof installCore>;
  // The core's answers for the document "id=1 key=22 id=3" and the query (\w+)=(\d+).
  const matches = [
    [0, 4],
    [5, 11],
    [12, 16]
  ];
  const marks = () => [...view.dom.querySelectorAll('.cm-searchMatch')].map((mark) => mark.textContent);
  const selected = () => view.state.sliceDoc(view.state.selection.main.from, view.state.selection.main.to);
  // The replacement's answer waits for this when set; the core refuses what names a scan other than its last.
  let replaceHeld: Promise<void> | undefined;
  let lastScanId = 0;

  beforeEach(() => {
    replaceHeld = undefined;
    calls = installCore((cmd, args) => {
      if (cmd === 'editor_find_scan') lastScanId = Number(args.requestId);
      else if (cmd !== 'editor_find_selection' && args.scanId !== lastScanId) throw FIND_SCAN_STALE;
      const from = Number(args.selectionFrom);
      const to = Number(args.selectionTo);
      switch (cmd) {
        case 'editor_find_scan':
          return { requestId: args.requestId, matchCount: 3, currentMatch: 0, approximate: false };
        case 'editor_find_ranges':
          return { requestId: args.requestId, ranges: matches };
        case 'editor_find_step': {
          const after = matches.find(([start, end]) => start >= to && !(start === from && end === to));
          const before = matches.filter(([, end]) => end <= from).at(-1);
          return { requestId: args.requestId, range: (args.backward ? before ?? matches.at(-1) : after ?? matches[0]) ?? null };
        }
        case 'editor_find_replace': {
          const chosen = args.all ? matches : matches.filter(([start, end]) => start === from && end === to);
          const answer = { requestId: args.requestId, edits: chosen.map(([start, end]) => [start, end, `<${args.replace}>`]) };
          return replaceHeld ? replaceHeld.then(() => answer) : answer;
        }
        default:
          return null;
      }
    });
    view = new EditorView({ state: EditorState.create({ doc: 'id=1 key=22 id=3', extensions: [findExtension, history()] }), parent: document.body });
    Object.assign(editorState.findReplace, { visible: true, useRegex: true, matchCount: 0, currentMatch: 0, searching: false, searchError: '' });
  });

  afterEach(() => {
    cancelFindBridge();
    view.destroy();
    editorState.findReplace.useRegex = false;
    vi.restoreAllMocks();
  });

  async function query(applier: FindQueryApplier, replace = '') {
    applier.update(view, true, '(\\w+)=(\\d+)', replace);
    applier.flush();
    await settle(20);
  }

  it('marks what the core found in the shown text, and no pattern runs on the page', async () => {
    const exec = vi.spyOn(RegExp.prototype, 'exec');
    const applier = new FindQueryApplier();
    await query(applier);
    expect(marks()).toEqual(['id=1', 'key=22', 'id=3']);
    expect(calls.find((c) => c.cmd === 'editor_find_ranges')?.args).toMatchObject({ from: 0, to: 16 });
    expect(exec.mock.contexts.some((re) => (re as RegExp).source.includes('\\d+'))).toBe(false);
    // An edit moves the marks until the core answers for the new text.
    view.dispatch({ changes: { from: 0, insert: 'xx ' } });
    expect(marks()).toEqual(['id=1', 'key=22', 'id=3']);
    expect(view.dom.querySelector('.cm-searchMatch')?.previousSibling?.textContent).toBe('xx ');
    // A new query drops the marks of the old one at once.
    applier.update(view, true, 'x', '');
    applier.flush();
    expect(marks()).toEqual([]);
  });

  it('find next and previous select the core\'s matches, the selected one standing out', async () => {
    const applier = new FindQueryApplier();
    await query(applier);
    expect(await applier.run(view, 'next')).toBe(true);
    expect(selected()).toBe('id=1');
    expect(await applier.run(view, 'next')).toBe(true);
    expect(selected()).toBe('key=22');
    expect(view.dom.querySelector('.cm-searchMatch-selected')?.textContent).toBe('key=22');
    expect(await applier.run(view, 'previous')).toBe(true);
    expect(await applier.run(view, 'previous')).toBe(true);
    expect(selected()).toBe('id=3');
  });

  it('replace swaps the selected match and selects the next; off a match it only moves there', async () => {
    const applier = new FindQueryApplier();
    await query(applier, '$2\\t$1');
    expect(await applier.run(view, 'replace')).toBe(true);
    expect(view.state.doc.toString()).toBe('id=1 key=22 id=3');
    expect(selected()).toBe('id=1');
    expect(await applier.run(view, 'replace')).toBe(true);
    // The core expands the groups; the page turns \\t into a tab first.
    expect(calls.filter((c) => c.cmd === 'editor_find_replace').at(-1)?.args.replace).toBe('$2\t$1');
    expect(view.state.doc.toString()).toBe('<$2\t$1> key=22 id=3');
    expect(selected()).toBe('key=22');
  });

  it('replace all is one undo step', async () => {
    const applier = new FindQueryApplier();
    await query(applier, 'X');
    expect(await applier.run(view, 'replace-all')).toBe(true);
    expect(view.state.doc.toString()).toBe('<X> <X> <X>');
    undo(view);
    expect(view.state.doc.toString()).toBe('id=1 key=22 id=3');
  });

  it('a step waits for the scan of an edit and gives up when the text changed meanwhile', async () => {
    const applier = new FindQueryApplier();
    await query(applier);
    view.dispatch({ changes: { from: 16, insert: ' id=4' } });
    scheduleFindCount(view, { docChanged: true });
    const stepped = applier.run(view, 'next');
    await settle(20);
    expect(calls.filter((c) => c.cmd === 'editor_find_scan').at(-1)?.args.text).toBe('id=1 key=22 id=3 id=4');
    expect(await stepped).toBe(true);
    const late = applier.run(view, 'next');
    view.dispatch({ changes: { from: 0, insert: 'x' } });
    expect(await late).toBe(false);
  });

  it('a replacement answered after the query changed applies nothing', async () => {
    const applier = new FindQueryApplier();
    await query(applier, 'X');
    let release!: () => void;
    replaceHeld = new Promise((resolve) => (release = resolve));
    const replaced = applier.run(view, 'replace-all');
    await settle(20);
    expect(calls.at(-1)?.cmd).toBe('editor_find_replace');
    // The same text, another query: the edits are those of the old one.
    applier.update(view, true, '\\d+', 'X');
    applier.flush();
    release();
    expect(await replaced).toBe(false);
    expect(view.state.doc.toString()).toBe('id=1 key=22 id=3');
  });

  it('names the scan it goes by; a core that holds another scan refuses and the page scans again', async () => {
    const applier = new FindQueryApplier();
    await query(applier, 'X');
    const scanId = calls.filter((c) => c.cmd === 'editor_find_scan').at(-1)?.args.requestId;
    expect(calls.filter((c) => c.cmd === 'editor_find_ranges').at(-1)?.args.scanId).toBe(scanId);
    // The core's last scan is one the page never saw the answer of.
    lastScanId = 0;
    expect(await applier.run(view, 'replace-all')).toBe(false);
    expect(view.state.doc.toString()).toBe('id=1 key=22 id=3');
    expect(calls.filter((c) => c.cmd === 'editor_find_replace').at(-1)?.args.scanId).toBe(scanId);
    await settle(20);
    expect(calls.filter((c) => c.cmd === 'editor_find_scan')).toHaveLength(2);
    expect(await applier.run(view, 'replace-all')).toBe(true);
    expect(view.state.doc.toString()).toBe('<X> <X> <X>');
  });
});
