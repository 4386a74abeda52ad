import { indentLess, indentMore, isolateHistory, redo } from '@codemirror/commands';
import { indentUnit } from '@codemirror/language';
import { search } from '@codemirror/search';
import {
  Compartment,
  EditorState,
  StateEffect,
  Transaction,
  type ChangeSpec,
  type Extension,
  type SelectionRange,
  type Text,
  type TransactionSpec
} from '@codemirror/state';
import { EditorView, gutters, keymap, scrollPastEnd, type KeyBinding } from '@codemirror/view';
import { docOf } from './docText';
import { findExtension, findStep } from '$lib/find/findBridge';
import { editorState } from '$lib/state/editorState.svelte';
import { openFindReplace, openGoToLine } from '$lib/state/popups.svelte';
import { viewState } from '$lib/state/view.svelte';
import { basicSetup } from './basicSetup';
import { editorContextMenuHandlers } from './contextMenu';
import { languageSupportFor } from './languages';
import { colorSwatches } from './swatches';
import { steppedContentWidth } from './contentWidth';
import { darkEditorTheme, editorThemeExtensions, foldGutterTooltipFix, lightEditorTheme } from './themes';

export const immediateValuePushLimit = 5_000_000;
export const valuePushDelay = 300;
export const swatchLineLimit = 100_000;

export type IndentMode = 'spaces' | 'tab';
export interface IndentConfig {
  indentMode: IndentMode | string;
  indentSize: number;
}
export const defaultIndentConfig: IndentConfig = Object.freeze({ indentMode: 'spaces', indentSize: 2 });
/** The indentation the user picked for one document; "default" follows the settings. */
export interface IndentSelection {
  indentMode: 'default' | IndentMode;
  indentSize: number;
}

export interface EditorBindings {
  /** The editor's whole text, as its own document: the page makes a string of it only when it reads it. */
  setValue: (doc: Text) => void;
  setDocumentLength: (length: number) => void;
  setLineCount: (count: number) => void;
  setLine: (line: number) => void;
  setCol: (col: number) => void;
  setSelectionSize: (size: number) => void;
  onViewUpdate: (view: EditorView, docChanged: boolean) => void;
}

/** The editor state of one document; it outlives the views that show it. */
export interface EditorSession {
  state?: EditorState;
  view?: EditorView;
  bindings?: EditorBindings;
  themeCompartment?: Compartment;
  fontSizeCompartment?: Compartment;
  langCompartment?: Compartment;
  wordWrapCompartment?: Compartment;
  decorationCompartment?: Compartment;
  indentCompartment?: Compartment;
  /**
   * Told at once when a change's text push is put off (true) and when the text reaches the bindings
   * (false), so that the owner can count the change before the text arrives.
   */
  onTextPending?: (pending: boolean) => void;
}

export interface EditorChangeOptions {
  userEvent?: string;
  separateUndoStep?: boolean;
  addToHistory?: boolean;
  selection?: TransactionSpec['selection'];
  focus?: boolean;
}

export const createEditorSession = (): EditorSession => ({});

const pendingPushes = new WeakMap<EditorSession, ReturnType<typeof setTimeout>>();
// The document the page already holds: the one built from the page's value, or the one pushed last.
// Pushing it again would only wake the page's watchers for nothing.
const heldDocs = new WeakMap<EditorSession, Text>();

function pushDocText(session: EditorSession, bindings: EditorBindings, doc: Text): void {
  session.onTextPending?.(false);
  if (heldDocs.get(session) === doc) return;
  heldDocs.set(session, doc);
  bindings.setValue(doc);
}

const rootIsDark = () => typeof document !== 'undefined' && document.documentElement.classList.contains('dark');

export function editorFontSizeTheme(size: number): Extension {
  const lineHeight = `${Math.floor(size * 1.5 + 0.5)}px`;
  return EditorView.theme({
    '&': { fontSize: `${size}px`, lineHeight },
    '.cm-content': { lineHeight }
  });
}

export function editorIndentExtensions(config: IndentConfig): Extension {
  const size = Math.max(1, Math.trunc(config.indentSize) || 1);
  return [indentUnit.of(config.indentMode === 'tab' ? '\t' : ' '.repeat(size)), EditorState.tabSize.of(size)];
}

function insertIndentUnit(view: EditorView): boolean {
  const unit = view.state.facet(indentUnit);
  view.dispatch(
    view.state.update(view.state.replaceSelection(unit), { scrollIntoView: true, userEvent: 'input' })
  );
  return true;
}

function tabKey(view: EditorView): boolean {
  if (view.state.selection.ranges.some((range) => !range.empty)) indentMore(view);
  else insertIndentUnit(view);
  return true;
}

// The find panel of the page stands in for the editor's own: an editor command that would open that
// gets this empty one.
function hiddenSearchPanel() {
  const dom = document.createElement('div');
  dom.className = 'cm-hidden-search-panel';
  dom.hidden = true;
  return { dom };
}

function focusFind(view: EditorView, replaceMode: boolean): boolean {
  editorState.activeView = view;
  openFindReplace(replaceMode);
  return true;
}

// The find panel's steps, while it shows; the core knows where the matches are.
function stepFindPanel(view: EditorView, backward: boolean): boolean {
  if (!editorState.findReplace.visible) return false;
  void findStep(view, backward);
  return true;
}

const surfaceBindings: KeyBinding[] = [
  { key: 'Tab', run: tabKey, shift: indentLess },
  { key: 'Mod-y', run: redo },
  { key: 'Mod-Shift-z', run: redo },
  { key: 'Mod-g', run: () => openGoToLine(), shift: (view) => stepFindPanel(view, true) },
  { key: 'F3', run: (view) => stepFindPanel(view, false), shift: (view) => stepFindPanel(view, true) },
  { key: 'Mod-f', run: (view) => focusFind(view, false) },
  { key: 'Mod-h', run: (view) => focusFind(view, true) },
  { key: 'Mod-Alt-f', run: (view) => focusFind(view, true) }
];

/** The surface's own key bindings; each suppresses the browser's default even when it declines. */
export const editorKeymap = (): Extension => keymap.of(surfaceBindings.map((binding) => ({ ...binding, preventDefault: true })));

function selectionSize(ranges: readonly SelectionRange[]): number {
  return ranges.reduce((sum, range) => sum + (range.to - range.from), 0);
}

export function cancelPendingValuePush(session: EditorSession): void {
  const timer = pendingPushes.get(session);
  if (timer === undefined) return;
  clearTimeout(timer);
  pendingPushes.delete(session);
}

/** Hands the state's figures to the bindings; large texts follow only after a quiet period. */
export function syncEditorBindings(session: EditorSession, state: EditorState, view?: EditorView, pushText = true): void {
  const bindings = session.bindings;
  if (!bindings) return;
  if (pushText) {
    const length = state.doc.length;
    bindings.setDocumentLength(length);
    bindings.setLineCount(state.doc.lines);
    cancelPendingValuePush(session);
    if (length < immediateValuePushLimit) {
      pushDocText(session, bindings, state.doc);
    } else {
      pendingPushes.set(
        session,
        setTimeout(() => {
          pendingPushes.delete(session);
          if (session.state && session.bindings) pushDocText(session, session.bindings, session.state.doc);
        }, valuePushDelay)
      );
    }
  }
  const head = state.selection.main.head;
  const line = state.doc.lineAt(head);
  bindings.setLine(line.number);
  bindings.setCol(head - line.from + 1);
  bindings.setSelectionSize(selectionSize(state.selection.ranges));
  if (view) bindings.onViewUpdate(view, pushText);
}

export function flushPendingValuePush(session: EditorSession): void {
  cancelPendingValuePush(session);
  if (session.state && session.bindings) pushDocText(session, session.bindings, session.state.doc);
}

/** The session's state, built on first use with every compartment of the surface. */
export function createEditorState(session: EditorSession, initialText: string | Text, language: string): EditorState {
  if (session.state) {
    applyEditorTheme(session, rootIsDark());
    return session.state;
  }
  session.themeCompartment = new Compartment();
  session.fontSizeCompartment = new Compartment();
  session.langCompartment = new Compartment();
  session.wordWrapCompartment = new Compartment();
  session.decorationCompartment = new Compartment();
  session.indentCompartment = new Compartment();
  const doc = typeof initialText === 'string' ? docOf(initialText) : initialText;
  const manyLines = doc.lines > swatchLineLimit;
  session.state = EditorState.create({
    doc,
    extensions: [
      editorKeymap(),
      gutters(),
      basicSetup,
      foldGutterTooltipFix,
      search({ createPanel: hiddenSearchPanel }),
      findExtension,
      scrollPastEnd(),
      steppedContentWidth,
      session.themeCompartment.of(editorThemeExtensions(rootIsDark() ? darkEditorTheme : lightEditorTheme)),
      session.fontSizeCompartment.of(editorFontSizeTheme(editorState.fontSize)),
      session.langCompartment.of(languageSupportFor(language)),
      session.wordWrapCompartment.of(viewState.wordWrap ? EditorView.lineWrapping : []),
      session.decorationCompartment.of(manyLines ? [] : colorSwatches),
      session.indentCompartment.of(editorIndentExtensions(defaultIndentConfig)),
      editorContextMenuHandlers,
      EditorView.contentAttributes.of({ spellcheck: 'false' }),
      EditorView.updateListener.of((update) => {
        session.state = update.state;
        if (update.selectionSet || update.docChanged) {
          syncEditorBindings(session, update.state, update.view, update.docChanged);
        }
        if (update.docChanged && pendingPushes.has(session)) session.onTextPending?.(true);
      })
    ]
  });
  heldDocs.set(session, session.state.doc);
  syncEditorBindings(session, session.state);
  return session.state;
}

export function attachEditorBindings(session: EditorSession, bindings: EditorBindings): void {
  session.bindings = bindings;
  if (session.state) syncEditorBindings(session, session.state, session.view, true);
}

export function detachEditorBindings(session: EditorSession): void {
  cancelPendingValuePush(session);
  session.bindings = undefined;
}

/** The replacement that turns one text into another: common prefix first, then common suffix. */
export function minimalDocumentChange(oldText: string, newText: string): { from: number; to: number; insert: string } | null {
  if (oldText === newText) return null;
  const shorter = Math.min(oldText.length, newText.length);
  let p = 0;
  while (p < shorter && oldText.charCodeAt(p) === newText.charCodeAt(p)) p += 1;
  let i = oldText.length;
  let j = newText.length;
  while (i > p && j > p && oldText.charCodeAt(i - 1) === newText.charCodeAt(j - 1)) {
    i -= 1;
    j -= 1;
  }
  return { from: p, to: i, insert: newText.slice(p, j) };
}

export function applyEditorChange(
  session: EditorSession,
  changes: ChangeSpec | readonly ChangeSpec[],
  options: EditorChangeOptions = {}
): boolean {
  if (!session.state) return false;
  const annotations = [];
  if (options.separateUndoStep === true) annotations.push(isolateHistory.of('full'));
  if (options.addToHistory === false) annotations.push(Transaction.addToHistory.of(false));
  const spec: TransactionSpec = {
    changes: changes as ChangeSpec,
    selection: options.selection,
    userEvent: options.userEvent ?? 'input',
    annotations: annotations.length > 0 ? annotations : undefined
  };
  if (session.view) {
    session.view.dispatch(spec);
    if (options.focus !== false) session.view.focus();
    return true;
  }
  session.state = session.state.update(spec).state;
  syncEditorBindings(session, session.state);
  return true;
}

export function replaceEditorDocument(session: EditorSession, newText: string, options: EditorChangeOptions = {}): boolean {
  if (!session.state) return false;
  const change = minimalDocumentChange(session.state.doc.toString(), newText);
  return change ? applyEditorChange(session, change, options) : false;
}

export function resetEditorSession(session: EditorSession): void {
  cancelPendingValuePush(session);
  heldDocs.delete(session);
  session.view = undefined;
  session.bindings = undefined;
  session.themeCompartment = undefined;
  session.fontSizeCompartment = undefined;
  session.langCompartment = undefined;
  session.wordWrapCompartment = undefined;
  session.decorationCompartment = undefined;
  session.indentCompartment = undefined;
  session.state = undefined;
}

/** Keeps the user from editing the session's text until the returned release is called. */
export function holdEditorText(session: EditorSession): () => void {
  const hold = new Compartment();
  const update = (effects: StateEffect<unknown>) => {
    if (session.view) session.view.dispatch({ effects });
    else if (session.state) session.state = session.state.update({ effects }).state;
  };
  update(StateEffect.appendConfig.of(hold.of(EditorState.readOnly.of(true))));
  return () => update(hold.reconfigure([]));
}

export function applyEditorTheme(session: EditorSession, dark: boolean): void {
  const compartment = session.themeCompartment;
  if (!compartment) return;
  const effects = compartment.reconfigure(editorThemeExtensions(dark ? darkEditorTheme : lightEditorTheme));
  if (session.view) session.view.dispatch({ effects });
  else if (session.state) session.state = session.state.update({ effects }).state;
}

function reconfigure(session: EditorSession, compartment: Compartment | undefined, extension: Extension): void {
  if (!session.view || !compartment) return;
  session.view.dispatch({ effects: compartment.reconfigure(extension) });
}

export const setEditorLanguage = (session: EditorSession, language: string) =>
  reconfigure(session, session.langCompartment, languageSupportFor(language));
export const setEditorFontSize = (session: EditorSession, size: number) =>
  reconfigure(session, session.fontSizeCompartment, editorFontSizeTheme(size));
export const setEditorIndent = (session: EditorSession, config: IndentConfig) =>
  reconfigure(session, session.indentCompartment, editorIndentExtensions(config));

/** Switches line wrapping while the line at the top of the viewport stays there. */
export function setEditorWordWrap(session: EditorSession, on: boolean): void {
  const view = session.view;
  const compartment = session.wordWrapCompartment;
  if (!view || !compartment) return;
  const topPosition = view.lineBlockAtHeight(view.scrollDOM.getBoundingClientRect().top - view.documentTop).from;
  // The scroll target is resolved in the view's measure cycle, after the new line heights are known.
  view.dispatch({
    effects: [
      compartment.reconfigure(on ? EditorView.lineWrapping : []),
      EditorView.scrollIntoView(topPosition, { y: 'start', yMargin: 0 })
    ]
  });
}
