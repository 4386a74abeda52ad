import type { EditorView } from '@codemirror/view';

export type ActiveSurface = 'editor' | 'markdown-preview';
export type FileSource = 'jottas' | 'local';

/** What the page's components must agree on; every field is reactive. */
export const editorState = $state({
  activeSurface: undefined as ActiveSurface | undefined,
  popup: { active: undefined as string | undefined },
  isUntitledDocument: true,
  isDirty: false,
  saveInProgress: false,
  currentFilePath: undefined as string | undefined,
  currentDocumentId: undefined as string | undefined,
  currentDocumentGeneration: undefined as number | undefined,
  currentFileSource: undefined as FileSource | undefined,
  currentDocumentLength: 0,
  currentSelectionSize: 0,
  copyInProgress: false,
  fileType: 'text',
  fontSize: 14,
  wordWrap: false,
  csv: {
    showTable: false,
    copy: undefined as (() => Promise<boolean>) | undefined,
    undo: undefined as (() => void) | undefined,
    redo: undefined as (() => void) | undefined,
    requestShowTable: undefined as ((show: boolean) => void | Promise<void>) | undefined
  },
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
  goToLine: { requestOpen: undefined as (() => boolean) | undefined },
  activeView: undefined as EditorView | undefined,
  requestSaveCurrentDocument: undefined as (() => Promise<boolean>) | undefined
});

/** The CSV table replaces the text editor. */
export const csvTableShown = () => editorState.fileType === 'csv' && editorState.csv.showTable;
