import { EditorSelection } from '@codemirror/state';
import { EditorView } from '@codemirror/view';

/** Moves the view's cursor to the start of a line (clamped to the document); false without a view or number. */
export function goToEditorLine(view: EditorView | undefined | null, line: number, focus = true): boolean {
  if (!view || !Number.isFinite(line)) return false;
  const doc = view.state.doc;
  const target = Math.min(doc.lines, Math.max(1, Math.trunc(line)));
  const position = doc.line(target).from;
  view.dispatch({
    selection: EditorSelection.cursor(position),
    effects: EditorView.scrollIntoView(position, { y: 'center' }),
    userEvent: 'select.goToLine'
  });
  if (focus) view.focus();
  return true;
}

/** The line the user typed: decimal digits only (blanks around allowed), else none. */
export function parseLineInput(text: string): number | undefined {
  const trimmed = text.trim();
  return /^[0-9]+$/.test(trimmed) ? parseInt(trimmed, 10) : undefined;
}
