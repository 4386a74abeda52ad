import { EditorView } from '@codemirror/view';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { platformInfo } from '$lib/bridge';
import { createEditorSession, createEditorState } from '$lib/editor/session';
import { editorState } from '$lib/state/editorState.svelte';
import { registerPopup } from '$lib/state/popups.svelte';
import { registerFindKeys } from './findKeys';

// Stands in for the web view's shortcut blocker, which cancels Ctrl+F and Ctrl+G at the window first.
const blockFindKeys = (event: KeyboardEvent) => {
  if (event.ctrlKey && !event.shiftKey && !event.altKey && ['f', 'g'].includes(event.key)) event.preventDefault();
};

let view: EditorView;
let field: HTMLInputElement;
let release: () => void;
const goToLine = vi.fn(() => true);
const findOpen = vi.fn();
let unregisterPopups: (() => void)[];

beforeEach(() => {
  platformInfo.osType = 'linux';
  view = new EditorView({ parent: document.body, state: createEditorState(createEditorSession(), 'a\nb', 'text') });
  field = document.body.appendChild(document.createElement('input'));
  editorState.activeView = view;
  unregisterPopups = [
    registerPopup('find-replace', { open: findOpen, close: () => {} }),
    registerPopup('go-to-line', { open: goToLine, close: () => {} })
  ];
  release = registerFindKeys();
});

afterEach(() => {
  release();
  unregisterPopups.forEach((unregister) => unregister());
  window.removeEventListener('keydown', blockFindKeys, true);
  view.destroy();
  field.remove();
  editorState.activeView = undefined;
  editorState.popup.active = undefined;
  goToLine.mockClear();
  findOpen.mockClear();
  platformInfo.osType = undefined;
});

const press = (target: HTMLElement, key: string) =>
  target.dispatchEvent(new KeyboardEvent('keydown', { key, code: `Key${key.toUpperCase()}`, ctrlKey: true, bubbles: true, cancelable: true }));

describe('page-wide find and go-to-line keys', () => {
  it.each([
    ['in the editor', true, false],
    ['in the editor behind the shortcut blocker', true, true],
    ['in another text field', false, false],
    ['in another text field behind the shortcut blocker', false, true]
  ])('Mod+G and Mod+F act exactly once %s', (_, inEditor, blocked) => {
    if (blocked) window.addEventListener('keydown', blockFindKeys, true);
    const target = inEditor ? view.contentDOM : field;
    target.focus();
    press(target, 'g');
    press(target, 'f');
    expect(goToLine).toHaveBeenCalledTimes(1);
    expect(findOpen).toHaveBeenCalledTimes(1);
  });
});
