import { codeFolding, ensureSyntaxTree, syntaxTree } from '@codemirror/language';
import { Prec, RangeSetBuilder, type EditorState } from '@codemirror/state';
import {
  Decoration,
  EditorView,
  hoverTooltip,
  ViewPlugin,
  WidgetType,
  type DecorationSet,
  type ViewUpdate
} from '@codemirror/view';
import type { SyntaxNode, Tree } from '@lezer/common';
import { writeTextToClipboard } from '$lib/clipboard/clipboardClient';
import { appToast } from '$lib/notices/appToast';

const PUNCTUATION = new Set(['[', ']', ',', '{', '}', ':']);
const VALUE_NODES = new Set(['Object', 'Array', 'String', 'Number', 'True', 'False', 'Null']);
const MAX_BADGES_PER_ARRAY = 200;
const SUMMARY_LIMIT = 100;

// A tree parsed at least up to `pos`: hover and menu positions may lie past what the view has parsed.
export const treeUpTo = (state: EditorState, pos: number): Tree => ensureSyntaxTree(state, pos, 100) ?? syntaxTree(state);

const skipped = (node: SyntaxNode) => node.type.isError || node.name === '[' || node.name === ']' || node.name === ',';

/** The key of a property as written between its quotes (escapes kept), or undefined. */
export function propertyKey(state: EditorState, property: SyntaxNode): string | undefined {
  const name = property.firstChild;
  if (!name || name.name !== 'PropertyName' || name.to - name.from < 2) return undefined;
  return state.sliceDoc(name.from + 1, name.to - 1);
}

/** The JSON path of the innermost node at a position, e.g. $.users[0].name; "$" outside any value. */
export function jsonPathAt(view: { state: EditorState }, pos: number, side: -1 | 1 = -1): string {
  const { state } = view;
  const segments: string[] = [];
  let node: SyntaxNode | null = treeUpTo(state, pos + 1).resolveInner(pos, side);
  while (node && node.parent) {
    const parent: SyntaxNode = node.parent;
    if (node.name === 'Property') {
      const key = propertyKey(state, node);
      if (key !== undefined) segments.push(key);
      node = parent;
    } else if (parent.name === 'Property') {
      const key = propertyKey(state, parent);
      if (key !== undefined) segments.push(key);
      node = parent.parent;
    } else if (parent.name === 'Array') {
      let index = 0;
      for (let child = parent.firstChild; child && child.from < node.from; child = child.nextSibling) {
        if (!skipped(child)) index += 1;
      }
      segments.push(`[${index}]`);
      node = parent;
    } else {
      node = parent;
    }
  }
  return segments.reverse().reduce((path, segment) => (segment.startsWith('[') ? path + segment : `${path}.${segment}`), '$');
}

class ArrayIndexWidget extends WidgetType {
  constructor(readonly index: number) {
    super();
  }
  eq(other: ArrayIndexWidget) {
    return other.index === this.index;
  }
  toDOM() {
    const badge = document.createElement('span');
    badge.className = 'cm-json-array-index';
    badge.textContent = String(this.index);
    return badge;
  }
}

function buildBadges(view: EditorView): DecorationSet {
  const found: Array<[number, number]> = [];
  const tree = syntaxTree(view.state);
  for (const { from, to } of view.visibleRanges) {
    tree.iterate({
      from,
      to,
      enter: (ref) => {
        if (ref.name !== 'Array') return;
        let index = 0;
        let placed = 0;
        for (let child = ref.node.firstChild; child && placed < MAX_BADGES_PER_ARRAY; child = child.nextSibling) {
          if (skipped(child)) continue;
          if (child.from >= from && child.from <= to) {
            found.push([child.from, index]);
            placed += 1;
          }
          index += 1;
        }
      }
    });
  }
  found.sort((a, b) => a[0] - b[0]);
  const builder = new RangeSetBuilder<Decoration>();
  for (const [at, index] of found) builder.add(at, at, Decoration.widget({ widget: new ArrayIndexWidget(index), side: -1 }));
  return builder.finish();
}

/** The index of every visible array element in a small badge before it. */
export const jsonArrayIndexBadges = [
  ViewPlugin.fromClass(
    class {
      decorations: DecorationSet;
      tree: Tree;
      constructor(view: EditorView) {
        this.decorations = buildBadges(view);
        this.tree = syntaxTree(view.state);
      }
      update(update: ViewUpdate) {
        const tree = syntaxTree(update.state);
        if (!update.docChanged && !update.viewportChanged && tree === this.tree) return;
        this.tree = tree;
        this.decorations = buildBadges(update.view);
      }
    },
    { decorations: (plugin) => plugin.decorations }
  ),
  EditorView.baseTheme({
    '.cm-json-array-index': {
      display: 'inline-flex',
      alignItems: 'center',
      justifyContent: 'center',
      whiteSpace: 'nowrap',
      overflow: 'hidden',
      marginRight: '0.55em',
      padding: '0.08em 0.42em',
      borderRadius: '0.4em',
      color: 'var(--cm-hint-color, #888)',
      backgroundColor: 'var(--cm-hint-bg, rgba(128, 128, 128, 0.1))',
      font: 'inherit',
      fontSize: '0.84em',
      fontWeight: '500',
      lineHeight: '1.2',
      verticalAlign: 'baseline',
      userSelect: 'none',
      cursor: 'default',
      transition: 'background-color 0.15s, color 0.15s'
    },
    '.cm-json-array-index:hover': { backgroundColor: 'var(--cm-hint-bg-hover, rgba(128, 128, 128, 0.2))' }
  })
];

export type FoldSummary =
  | { kind: 'array'; count: number | '100+' }
  | { kind: 'object'; preview: Array<[string, string]>; total: number | '100+' }
  | { kind: 'other' };

function valueSummary(state: EditorState, property: SyntaxNode): string {
  const value = property.lastChild;
  if (!value) return '…';
  if (value.name === 'Object') return '{…}';
  if (value.name === 'Array') return '[…]';
  const text = state.sliceDoc(value.from, value.to);
  if (value.name === 'String' && text.length > 20) return `${text.slice(0, 20)}…`;
  return text;
}

/** What a folded range hides: the count of an array, the first keys of an object. */
export function summarizeFold(state: EditorState, range: { from: number; to: number }): FoldSummary {
  let node: SyntaxNode | null = treeUpTo(state, range.to).resolveInner(range.from + 1, 1);
  while (node && node.name !== 'Array' && node.name !== 'Object') node = node.parent;
  if (!node) return { kind: 'other' };
  if (node.name === 'Array') {
    let count = 0;
    for (let child = node.firstChild; child && count < SUMMARY_LIMIT; child = child.nextSibling) {
      if (VALUE_NODES.has(child.name)) count += 1;
    }
    return { kind: 'array', count: count >= SUMMARY_LIMIT ? '100+' : count };
  }
  let total = 0;
  const preview: Array<[string, string]> = [];
  for (let child = node.firstChild; child && total < SUMMARY_LIMIT; child = child.nextSibling) {
    if (child.name !== 'Property') continue;
    total += 1;
    if (preview.length < 2) {
      const keyNode = child.firstChild;
      const key = keyNode ? state.sliceDoc(keyNode.from, keyNode.to).replace(/^"/, '').replace(/"$/, '') : '';
      preview.push([key, valueSummary(state, child)]);
    }
  }
  return { kind: 'object', preview, total: total >= SUMMARY_LIMIT ? '100+' : total };
}

/** The placeholder's text and its tooltip for a fold summary. */
export function foldPlaceholderText(summary: FoldSummary): { text: string; tooltip: string } {
  if (summary.kind === 'array') {
    const items = summary.count === 1 ? '1 item' : `${summary.count} items`;
    return { text: `… ${summary.count}`, tooltip: `Click to unfold (${items})` };
  }
  if (summary.kind === 'object') {
    const pairs = summary.preview.map(([key, value]) => `${key}: ${value}`).join(', ');
    const more = summary.preview.length === 2 || summary.total === '100+' ? ', …' : ' ';
    const keys = summary.total === 1 ? 'key' : 'keys';
    return { text: ` ${pairs}${more}`, tooltip: `Click to unfold (${summary.total} ${keys})` };
  }
  return { text: '…', tooltip: 'Click to unfold' };
}

const hoveredElement = new WeakMap<EditorView, Element>();

const foldTooltip = hoverTooltip(
  (view) => {
    const target = hoveredElement.get(view);
    const placeholder = target?.closest<HTMLElement>('.cm-foldPlaceholder[data-tooltip]');
    if (!placeholder || !view.dom.contains(placeholder)) return null;
    const pos = view.posAtDOM(placeholder);
    return {
      pos,
      above: true,
      create: () => {
        const dom = document.createElement('div');
        dom.className = 'cm-json-fold-tooltip';
        dom.textContent = placeholder.dataset.tooltip ?? '';
        return { dom };
      }
    };
  },
  { hoverTime: 250 }
);

/** Folded arrays and objects show what they hide. */
export const jsonFoldSummaries = [
  Prec.highest(
    codeFolding({
      preparePlaceholder: (state, range) => summarizeFold(state, range),
      placeholderDOM: (_view, onclick, prepared: FoldSummary) => {
        const { text, tooltip } = foldPlaceholderText(prepared ?? { kind: 'other' });
        const element = document.createElement('span');
        element.setAttribute('role', 'button');
        element.className = 'cm-foldPlaceholder';
        element.textContent = text;
        element.dataset.tooltip = tooltip;
        element.setAttribute('aria-label', tooltip);
        element.onclick = onclick;
        return element;
      }
    })
  ),
  EditorView.domEventHandlers({
    mousemove: (event, view) => {
      if (event.target instanceof Element) hoveredElement.set(view, event.target);
    }
  }),
  foldTooltip
];

/** Copies a JSON path for the key-path tooltip, through the core like every short copy. */
export async function copyPath(path: string): Promise<void> {
  try {
    await writeTextToClipboard(path);
    appToast.success('Copied path to clipboard');
  } catch (error) {
    console.error('Failed to copy path:', error);
    appToast.error('Failed to copy path');
  }
}

/** Resting on a property name shows its path; clicking the path copies it. */
export const jsonKeyPathTooltip = hoverTooltip((view, pos, side) => {
  const node = syntaxTree(view.state).resolveInner(pos, side);
  if (node.name !== 'PropertyName') return null;
  const path = jsonPathAt(view, pos, side);
  if (path === '' || path === '$') return null;
  return {
    pos: node.from,
    end: node.to,
    above: true,
    create: () => {
      const dom = document.createElement('div');
      dom.className = 'cm-json-key-path-tooltip';
      dom.textContent = path;
      dom.onclick = () => void copyPath(path);
      return { dom };
    }
  };
});
