import type { EditorState } from '@codemirror/state';
import { EditorView, ViewPlugin } from '@codemirror/view';
import type { SyntaxNode } from '@lezer/common';
import { jsonPathAt, propertyKey, treeUpTo } from './jsonAids';

export interface JsonContext {
  path: string;
  key: string;
  value: string;
}

let pendingJsonContext: JsonContext | undefined;

export function takePendingJsonContext(): JsonContext | undefined {
  const taken = pendingJsonContext;
  pendingJsonContext = undefined;
  return taken;
}

const TOKENS = new Set(['{', '}', '[', ']', ':', ',']);
const CONTEXT_NODES = new Set(['PropertyName', 'String', 'Number', 'True', 'False', 'Null', 'Object', 'Array', 'Property', 'JsonText']);

function normaliseValue(node: SyntaxNode, text: string): string {
  try {
    const parsed = JSON.parse(text);
    if (node.name === 'Object' || node.name === 'Array' || node.name === 'Property') return JSON.stringify(parsed, null, 2);
    if (node.name === 'String' || node.name === 'PropertyName') return typeof parsed === 'string' ? parsed : text;
    return typeof parsed === 'number' || typeof parsed === 'boolean' ? String(parsed) : text;
  } catch {
    return text;
  }
}

/** Path, key and value of the JSON under a position, or undefined outside JSON values. */
export function jsonContextAt(state: EditorState, pos: number): JsonContext | undefined {
  const tree = treeUpTo(state, pos + 1);
  if (tree.topNode.name !== 'JsonText') return undefined;
  const char = state.sliceDoc(pos, pos + 1);
  if (char === '' || /\s/.test(char)) {
    const inner = tree.resolveInner(pos, 1);
    if (!((inner.name === 'String' || inner.name === 'PropertyName') && inner.from <= pos && pos < inner.to)) return undefined;
  }
  let node: SyntaxNode = tree.resolveInner(pos, -1);
  if (TOKENS.has(node.name) && node.parent) node = node.parent;
  if (!CONTEXT_NODES.has(node.name)) return undefined;
  const path = jsonPathAt({ state }, pos, -1);
  if (path === '' || path === '$') return undefined;
  let valueNode: SyntaxNode | null = node;
  if (node.name === 'PropertyName') valueNode = node.parent?.lastChild ?? null;
  else if (node.name === 'Property' && node.firstChild?.name === 'PropertyName') valueNode = node.lastChild;
  const rawValue = valueNode ? state.sliceDoc(valueNode.from, valueNode.to) : '';
  const value = rawValue === '' || !valueNode ? rawValue : normaliseValue(valueNode, rawValue);
  let keyOwner: SyntaxNode | null = null;
  if (node.name === 'PropertyName') keyOwner = node.parent;
  else if (node.name === 'Property') keyOwner = node;
  else if (node.name === 'String' && node.parent?.name === 'Property' && node.parent.firstChild?.from === node.from) keyOwner = node.parent;
  const key = keyOwner ? (propertyKey(state, keyOwner) ?? '') : '';
  return { path, key, value };
}

const isSecondary = (event: MouseEvent) => event.button === 2 || (event.button === 0 && event.ctrlKey);

interface PointerMemory {
  position?: number;
  range?: { from: number; to: number };
  blocker?: (event: Event) => void;
  release?: () => void;
}

const memory = new WeakMap<EditorView, PointerMemory>();

function recall(view: EditorView): PointerMemory {
  let remembered = memory.get(view);
  if (!remembered) memory.set(view, (remembered = {}));
  return remembered;
}

// The blocker keeps a right press from starting a native selection; it goes on the next pointer-up
// or context-menu event, whichever comes first.
function removeBlocker(view: EditorView, remembered: PointerMemory): void {
  if (remembered.blocker) view.dom.removeEventListener('selectstart', remembered.blocker, true);
  remembered.release?.();
  remembered.blocker = undefined;
  remembered.release = undefined;
}

function addBlocker(view: EditorView, remembered: PointerMemory): void {
  removeBlocker(view, remembered);
  const blocker = (event: Event) => event.preventDefault();
  const onPointerUp = () => removeBlocker(view, remembered);
  view.dom.addEventListener('selectstart', blocker, true);
  window.addEventListener('pointerup', onPointerUp, true);
  remembered.blocker = blocker;
  remembered.release = () => window.removeEventListener('pointerup', onPointerUp, true);
}

function captureContextMenu(view: EditorView, event: MouseEvent): void {
  pendingJsonContext = undefined;
  const remembered = recall(view);
  removeBlocker(view, remembered);
  const main = view.state.selection.main;
  if (remembered.position !== undefined) {
    if (!(main.empty && main.head === remembered.position)) view.dispatch({ selection: { anchor: remembered.position } });
  } else if (remembered.range) {
    const { from, to } = remembered.range;
    if (!(main.from === from && main.to === to)) view.dispatch({ selection: { anchor: from, head: to } });
  }
  const pos = remembered.position ?? view.posAtCoords({ x: event.clientX, y: event.clientY });
  remembered.position = remembered.range = undefined;
  if (!view.hasFocus) view.focus();
  if (pos === null || pos === undefined) return;
  pendingJsonContext = jsonContextAt(view.state, pos);
}

/** Right presses keep a selection they land in, else move the cursor; the menu then reads the JSON under it. */
export const editorContextMenuHandlers = [
  EditorView.domEventHandlers({
    pointerdown(event, view) {
      if (!isSecondary(event)) return false;
      event.preventDefault();
      if (!view.hasFocus) view.focus();
      const remembered = recall(view);
      const pos = view.posAtCoords({ x: event.clientX, y: event.clientY });
      const main = view.state.selection.main;
      if (pos === null) {
        remembered.position = remembered.range = undefined;
      } else if (!main.empty && pos >= main.from && pos <= main.to) {
        remembered.range = { from: main.from, to: main.to };
        remembered.position = undefined;
      } else {
        remembered.position = pos;
        remembered.range = undefined;
        view.dispatch({ selection: { anchor: pos }, scrollIntoView: false });
      }
      addBlocker(view, remembered);
      return true;
    },
    mousedown(event) {
      if (!isSecondary(event)) return false;
      event.preventDefault();
      return true;
    }
  }),
  // On the root element in the capture phase: the event may target the editor's selection layers
  // rather than its content, and the menu listens on the root element after this has run.
  ViewPlugin.define((view) => {
    const listener = (event: MouseEvent) => captureContextMenu(view, event);
    view.dom.addEventListener('contextmenu', listener, true);
    return { destroy: () => view.dom.removeEventListener('contextmenu', listener, true) };
  })
];

/** Classes of a context menu's items and of the shortcut text at their end. */
export const contextMenuItemClass =
  'ui-state flex w-full cursor-pointer items-center rounded-sm px-2 py-1.5 text-sm outline-none select-none [&>svg]:me-2 [&>svg]:size-4';
export const contextMenuShortcutClass = 'ms-auto ps-4 text-xs text-muted-foreground';
