import type { EditorView } from '@codemirror/view';

export type ActiveSurface = 'editor' | 'markdown-preview';

/**
 * What the page's features must agree on; every field is reactive. A feature keeps the rest of its
 * state in its own module.
 */
export const editorState = $state({
  activeSurface: undefined as ActiveSurface | undefined,
  popup: { active: undefined as string | undefined },
  isUntitledDocument: true,
  currentFilePath: undefined as string | undefined,
  currentDocumentId: undefined as string | undefined,
  currentDocumentGeneration: undefined as number | undefined,
  currentSelectionSize: 0,
  fileType: 'text',
  fontSize: 14,
  csv: { showTable: false },
  markdown: { showPreview: true },
  loader: { visible: false, message: '', subMessage: '', progress: -1 },
  findReplace: {
    visible: false,
    replaceMode: false,
    findText: '',
    replaceText: '',
    matchCount: 0,
    currentMatch: 0,
    searching: false,
    caseSensitive: false,
    wholeWord: false,
    useRegex: false,
    searchError: ''
  },
  activeView: undefined as EditorView | undefined
});

/** The CSV table replaces the text editor. */
export const csvTableShown = () => editorState.fileType === 'csv' && editorState.csv.showTable;
