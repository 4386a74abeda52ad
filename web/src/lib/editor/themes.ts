import { HighlightStyle, syntaxHighlighting } from '@codemirror/language';
import type { Extension } from '@codemirror/state';
import { EditorView, ViewPlugin, type ViewUpdate } from '@codemirror/view';
import { tags as t, type Tag } from '@lezer/highlight';

export interface EditorThemeSettings {
  background: string;
  foreground: string;
  caret: string;
  selection: string;
  lineHighlight: string;
  searchMatch: string;
  searchMatchSelected: string;
  selectionMatch: string;
  selectionMatchBorder: string;
  gutterBackground: string;
  gutterForeground: string;
}

export type RoleColour =
  | 'keyword' | 'variable' | 'property' | 'type' | 'namespace' | 'operator' | 'punctuation' | 'function'
  | 'number' | 'annotation' | 'string' | 'comment' | 'tagName' | 'attributeName' | 'heading' | 'strong'
  | 'emphasis' | 'link' | 'url' | 'invalid';

export interface HighlightRule {
  tag: Tag | Tag[];
  color: string;
  fontWeight?: string;
  fontStyle?: string;
  textDecoration?: string;
  textUnderlinePosition?: string;
  textUnderlineOffset?: string;
}

export interface EditorTheme {
  variant: 'dark' | 'light';
  settings: EditorThemeSettings;
  styles: HighlightRule[];
}

export type EditorPalette = EditorThemeSettings & Record<RoleColour, string>;

function highlightRules(p: Record<RoleColour, string>): HighlightRule[] {
  return [
    { tag: [t.keyword, t.controlKeyword, t.moduleKeyword], color: p.keyword, fontWeight: 'bold' },
    { tag: [t.name, t.character, t.macroName, t.variableName, t.definition(t.variableName)], color: p.variable },
    { tag: t.propertyName, color: p.property, fontStyle: 'normal' },
    { tag: t.typeName, color: p.type },
    { tag: t.className, color: p.type, fontStyle: 'italic' },
    { tag: t.definition(t.typeName), color: p.type, fontWeight: 'bold' },
    { tag: t.namespace, color: p.namespace, fontStyle: 'italic' },
    { tag: [t.operator, t.operatorKeyword], color: p.operator },
    { tag: [t.bracket, t.brace, t.punctuation, t.squareBracket, t.angleBracket], color: p.punctuation },
    { tag: [t.function(t.variableName), t.labelName], color: p.function },
    {
      tag: [t.number, t.changed, t.self, t.color, t.constant(t.name), t.standard(t.name), t.atom, t.bool, t.special(t.variableName)],
      color: p.number
    },
    { tag: [t.annotation, t.modifier], color: p.annotation, fontStyle: 'italic' },
    { tag: [t.processingInstruction, t.inserted, t.special(t.string), t.regexp, t.string], color: p.string },
    { tag: t.meta, color: p.comment },
    { tag: [t.comment, t.docComment], color: p.comment, fontStyle: 'italic' },
    { tag: t.tagName, color: p.tagName },
    { tag: t.attributeName, color: p.attributeName },
    { tag: t.heading, color: p.heading, fontWeight: 'bold' },
    { tag: t.strong, color: p.strong, fontWeight: 'bold' },
    { tag: t.emphasis, color: p.emphasis, fontStyle: 'italic' },
    { tag: t.link, color: p.link, fontWeight: '500', textDecoration: 'underline', textUnderlinePosition: 'under' },
    { tag: t.url, color: p.url, textDecoration: 'underline', textUnderlineOffset: '2px' },
    { tag: [t.invalid, t.deleted], color: p.invalid },
    { tag: t.strikethrough, color: p.invalid, textDecoration: 'line-through' }
  ];
}

export function buildEditorTheme(variant: 'dark' | 'light', palette: EditorPalette): EditorTheme {
  const { background, foreground, caret, selection, lineHighlight, searchMatch, searchMatchSelected } = palette;
  const { selectionMatch, selectionMatchBorder, gutterBackground, gutterForeground } = palette;
  return {
    variant,
    settings: {
      background, foreground, caret, selection, lineHighlight, searchMatch, searchMatchSelected,
      selectionMatch, selectionMatchBorder, gutterBackground, gutterForeground
    },
    styles: highlightRules(palette)
  };
}

export const darkEditorTheme = buildEditorTheme('dark', {
  background: '#1b1e26', foreground: '#e4dff0', caret: '#ffffff', selection: '#2a5f88', lineHighlight: '#ffffff12',
  searchMatch: '#ffdd8055', searchMatchSelected: '#ffdd80cc', selectionMatch: '#7dd3fc20', selectionMatchBorder: '#7dd3fc70',
  gutterBackground: '#1e212b', gutterForeground: '#748099',
  keyword: '#d667ff', variable: '#24e3c3', property: '#24e3c3', type: '#ffdd80', namespace: '#6ae4b9', operator: '#c7c7ff',
  punctuation: '#c7c7ff', function: '#ffdd80', number: '#ff7057', annotation: '#3c94ff', string: '#a6e07a', comment: '#a8aab9',
  tagName: '#fd3681', attributeName: '#3c94ff', heading: '#ff40b3', strong: '#ff7057', emphasis: '#6ae4b9', link: '#3c94ff',
  url: '#6ae4b9', invalid: '#ff3162'
});

export const lightEditorTheme = buildEditorTheme('light', {
  background: '#ffffff', foreground: '#212121', caret: '#9e9e9e', selection: '#c5ddff', lineHighlight: '#00000013',
  searchMatch: '#ff980055', searchMatchSelected: '#ff9800cc', selectionMatch: '#4a90d918', selectionMatchBorder: '#4a90d960',
  gutterBackground: '#fafafa', gutterForeground: '#757575',
  keyword: '#00acc1', variable: '#424242', property: '#00897b', type: '#ff9800', namespace: '#3949ab', operator: '#3949ab',
  punctuation: '#8e24aa', function: '#ff3e00', number: '#ff9800', annotation: '#f44336', string: '#43a047', comment: '#757575',
  tagName: '#ff3e00', attributeName: '#424242', heading: '#00897b', strong: '#3949ab', emphasis: '#ff9800', link: '#8e24aa',
  url: '#00acc1', invalid: '#f44336'
});

const builtExtensions = new WeakMap<EditorTheme, Extension[]>();

/**
 * The surface theme and syntax highlighting of a theme. Also publishes four selection colours on
 * the root element, so text fields and the sidebar's highlights follow the editor theme.
 */
export function editorThemeExtensions(theme: EditorTheme): Extension[] {
  const s = theme.settings;
  if (typeof document !== 'undefined') {
    const style = document.documentElement.style;
    style.setProperty('--selection-match-bg', s.selectionMatch);
    style.setProperty('--selection-match-border', s.selectionMatchBorder);
    style.setProperty('--ui-selection-bg', s.selection);
    style.setProperty('--ui-selection-fg', s.foreground);
  }
  const cached = builtExtensions.get(theme);
  if (cached) return cached;
  const surface = EditorView.theme(
    {
      '&': { backgroundColor: s.background, color: s.foreground },
      '.cm-scroller': { fontFamily: 'var(--font-mono)', fontVariantLigatures: 'none' },
      '.cm-content': { caretColor: s.caret },
      '.cm-cursor, .cm-dropCursor': { borderLeftColor: s.caret },
      '&.cm-focused > .cm-scroller > .cm-selectionLayer .cm-selectionBackground, .cm-selectionBackground, .cm-content ::selection':
        { backgroundColor: s.selection },
      '.cm-activeLine, .cm-activeLineGutter': { backgroundColor: s.lineHighlight },
      '.cm-searchMatch': { backgroundColor: s.searchMatch, outline: `1px solid ${s.searchMatch}` },
      '.cm-searchMatch.cm-searchMatch-selected': {
        backgroundColor: s.searchMatchSelected,
        outline: `1px solid ${s.searchMatchSelected}`
      },
      '.cm-selectionMatch': {
        backgroundColor: s.selectionMatch,
        outline: `1px solid ${s.selectionMatchBorder}`,
        borderRadius: '2px'
      },
      '.cm-gutters': { backgroundColor: s.gutterBackground, color: s.gutterForeground },
      // Not display: none, which would make the editor take the whole scroller as the panels' margin.
      '.cm-panels:has(> .cm-hidden-search-panel:only-child)': { border: 'none' }
    },
    { dark: theme.variant === 'dark' }
  );
  const extensions = [surface, syntaxHighlighting(HighlightStyle.define(theme.styles))];
  builtExtensions.set(theme, extensions);
  return extensions;
}

function moveFoldTitles(view: EditorView): void {
  for (const marker of view.dom.querySelectorAll<HTMLElement>('.cm-foldGutter [title]')) {
    const title = marker.getAttribute('title') ?? '';
    marker.removeAttribute('title');
    if (title === '') continue;
    marker.setAttribute('data-cm-tooltip', title);
    marker.setAttribute('aria-label', title);
  }
}

/** Fold markers get the page's styled tooltip instead of the web view's native title tooltip. */
export const foldGutterTooltipFix = ViewPlugin.fromClass(
  class {
    constructor(view: EditorView) {
      this.schedule(view);
    }
    update(update: ViewUpdate) {
      if (update.docChanged || update.viewportChanged || update.geometryChanged) this.schedule(update.view);
    }
    // Gutter markers are drawn after plugins update; the measure cycle's write phase sees them.
    schedule(view: EditorView) {
      view.requestMeasure({ key: this, read: () => null, write: () => moveFoldTitles(view) });
    }
  }
);
