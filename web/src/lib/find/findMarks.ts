import { SearchQuery } from '@codemirror/search';
import { StateEffect, StateField, type EditorState, type Extension } from '@codemirror/state';
import { Decoration, EditorView, ViewPlugin, type DecorationSet } from '@codemirror/view';

// The find panel's query and the matches the core found for it. The editor's own search is never
// handed the query: its highlighter and commands would run a regular expression on the page's
// thread, where a slow pattern freezes the window.

/** A match as the core reports it: start and end in the editor's positions. */
export type MatchRange = readonly [number, number];

export const setFindQuery = StateEffect.define<SearchQuery>();

const findQueryField = StateField.define<SearchQuery>({
  create: () => new SearchQuery({ search: '' }),
  update: (query, tr) => tr.effects.reduce((current, effect) => (effect.is(setFindQuery) ? effect.value : current), query)
});

/** The find panel's query, or none when the editor does not hold one. */
export const findQueryOf = (state: EditorState): SearchQuery | undefined => state.field(findQueryField, false);

/** Replaces the marks with the matches the core found in the stretch the editor shows. */
export const setFindMarks = StateEffect.define<readonly MatchRange[]>();

const matchMark = Decoration.mark({ class: 'cm-searchMatch' });
const selectedMatchMark = Decoration.mark({ class: 'cm-searchMatch cm-searchMatch-selected' });

const marksField = StateField.define<DecorationSet>({
  create: () => Decoration.none,
  update(marks, tr) {
    // Until the core answers for an edited text, the marks move with the edits.
    let next = marks.map(tr.changes);
    for (const effect of tr.effects) {
      if (effect.is(setFindQuery)) next = Decoration.none;
      if (effect.is(setFindMarks)) {
        const length = tr.state.doc.length;
        const ranges = effect.value.filter(([from, to]) => from < to && to <= length);
        next = Decoration.set(ranges.map(([from, to]) => matchMark.range(from, to)), true);
      }
    }
    return next;
  }
});

// The match that is the main selection stands out.
const shownMarks = EditorView.decorations.compute([marksField, 'selection'], (state) => {
  const marks = state.field(marksField);
  const { from, to } = state.selection.main;
  let selected = false;
  if (from < to) {
    marks.between(from, to, (start, end) => {
      selected = start === from && end === to;
      return selected ? false : undefined;
    });
  }
  if (!selected) return marks;
  return marks.update({ filter: (start, end) => start !== from || end !== to, add: [selectedMatchMark.range(from, to)] });
});

/** The editor's side of find: the query, its marks, and a call whenever the shown stretch moves. */
export function findMarks(onViewportChange: (view: EditorView) => void): Extension {
  return [
    findQueryField,
    marksField,
    shownMarks,
    ViewPlugin.define(() => ({
      update(update) {
        if (update.viewportChanged) onViewportChange(update.view);
      }
    }))
  ];
}
