import type { EditorView } from '@codemirror/view';

/**
 * What the editor surface calls in neighbouring features that lend it while they are mounted: the
 * find panel recounts its matches after view updates, the Markdown preview drops its own selection
 * when the editor becomes the active surface.
 */
export const editorNeighbours: {
  refreshFindMatches?: (view: EditorView, docChanged: boolean) => void;
  clearPreviewSelection?: () => void;
} = {};
