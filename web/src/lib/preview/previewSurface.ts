// The preview as an edit surface beside the editor: its selection, copy and select-all. The
// `activeSurface` field of the shared store says which of the two the edit actions apply to.
import { invokeCommand } from '$lib/bridge';
import { appToast } from '$lib/notices/appToast';
import { editorState } from '$lib/state/editorState.svelte';

let surface: HTMLElement | undefined;

export function registerPreviewSurface(element: HTMLElement): void {
  surface = element;
}

export function unregisterPreviewSurface(element: HTMLElement): void {
  if (surface === element) surface = undefined;
}

export function focusPreviewSurface(): void {
  surface?.focus({ preventScroll: true });
}

export function activatePreviewSurface(): void {
  editorState.activeSurface = 'markdown-preview';
}

export const isPreviewSurfaceActive = () => editorState.activeSurface === 'markdown-preview';

/** The selected text when one end or the common ancestor of a selected range lies in the preview. */
export function previewSelectionText(): string {
  const element = surface;
  const selection = window.getSelection();
  if (!element || !selection || selection.isCollapsed) return '';
  for (let index = 0; index < selection.rangeCount; index++) {
    const range = selection.getRangeAt(index);
    if ([range.commonAncestorContainer, range.startContainer, range.endContainer].some((node) => element.contains(node)))
      return selection.toString();
  }
  return '';
}

export async function copyPreviewText(text: string): Promise<boolean> {
  if (text === '') return false;
  try {
    await invokeCommand('plugin:clipboard-manager|write_text', { text });
  } catch {
    appToast.error('Failed to copy text');
    return false;
  }
  focusPreviewSurface();
  return true;
}

/** Copies the preview's selection, or its whole text when nothing of it is selected. */
export function copyPreviewSelectionOrAll(): Promise<boolean> {
  const element = surface;
  if (!element) return Promise.resolve(false);
  let text = previewSelectionText();
  if (text === '') {
    const range = document.createRange();
    range.selectNodeContents(element);
    text = range.toString();
  }
  return copyPreviewText(text);
}

export function selectAllInPreview(): boolean {
  const element = surface;
  const selection = window.getSelection();
  if (!element || !selection) return false;
  const range = document.createRange();
  range.selectNodeContents(element);
  selection.removeAllRanges();
  selection.addRange(range);
  activatePreviewSurface();
  focusPreviewSurface();
  return true;
}

/** Drops the selection when it lies in the preview; answers whether it did. */
export function clearPreviewSelection(): boolean {
  const element = surface;
  const selection = window.getSelection();
  if (!element || !selection) return false;
  const inside = (node: Node | null) => node !== null && element.contains(node);
  if (!inside(selection.anchorNode) && !inside(selection.focusNode)) return false;
  selection.removeAllRanges();
  return true;
}
