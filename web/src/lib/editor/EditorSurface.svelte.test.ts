import { flushSync, mount, unmount } from 'svelte';
import { EditorSelection, Text } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { afterEach, describe, expect, it } from 'vitest';
import EditorSurface from './EditorSurface.svelte';
import { applyEditorChange, createEditorSession, createEditorState, type IndentConfig } from './session';

const mounted: Array<Record<string, unknown>> = [];
afterEach(() => {
  mounted.splice(0).forEach((component) => unmount(component));
  document.body.replaceChildren();
});

function show(props: { value: Text; session?: ReturnType<typeof createEditorSession>; indentConfig?: IndentConfig }) {
  const component = mount(EditorSurface, { target: document.body, props });
  mounted.push(component);
  flushSync();
  const view = EditorView.findFromDOM(document.body.querySelector('.cm-editor') as HTMLElement)!;
  return view;
}

const doc = (text: string) => Text.of(text.split('\n'));

const key = (view: EditorView, init: KeyboardEventInit) =>
  view.contentDOM.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init }));

describe('EditorSurface', () => {
  it('takes a text the page assigns after its own push of an unchanged value', () => {
    const session = createEditorSession();
    createEditorState(session, 'abc', 'text');
    applyEditorChange(session, { from: 0, insert: 'x' });
    const props = $state({ value: doc('xabc'), session });
    const view = show(props);
    props.value = doc('from the page');
    flushSync();
    expect(view.state.doc.toString()).toBe('from the page');
  });

  it('does not answer its own push with a replacement', () => {
    const props = $state({ value: doc('start') });
    const view = show(props);
    view.dispatch({ changes: { from: 5, insert: '!' }, userEvent: 'input.type' });
    flushSync();
    expect(props.value.toString()).toBe('start!');
    view.dispatch({ changes: { from: 0, insert: '>' }, userEvent: 'input.type' });
    flushSync();
    expect(view.state.doc.toString()).toBe('>start!');
  });

  it.each([
    ['two cursors get one unit each', { indentMode: 'spaces', indentSize: 2 }, 'ab\ncd', [1, 4], 'a  b\nc  d'],
    ['spaces are not padded to the next tab stop', { indentMode: 'spaces', indentSize: 4 }, 'ab', [2], 'ab    '],
    ['tab mode inserts one tab', { indentMode: 'tab', indentSize: 4 }, 'ab', [1], 'a\tb']
  ])('Tab: %s', (_name, indentConfig, text, cursors, expected) => {
    const view = show({ value: doc(text), indentConfig });
    view.dispatch({ selection: EditorSelection.create(cursors.map((at) => EditorSelection.cursor(at))) });
    key(view, { key: 'Tab', keyCode: 9 });
    expect(view.state.doc.toString()).toBe(expected);
  });

  it('Tab with a selection indents the touched lines, Shift+Tab removes the unit', () => {
    const view = show({ value: doc('one\ntwo'), indentConfig: { indentMode: 'spaces', indentSize: 2 } });
    view.dispatch({ selection: { anchor: 1, head: 5 } });
    key(view, { key: 'Tab', keyCode: 9 });
    expect(view.state.doc.toString()).toBe('  one\n  two');
    key(view, { key: 'Tab', keyCode: 9, shiftKey: true });
    expect(view.state.doc.toString()).toBe('one\ntwo');
  });
});
