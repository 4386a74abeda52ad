import { editorState } from './editorState.svelte';

export interface PopupRequest {
  id: string;
  [field: string]: unknown;
}

export interface PopupHandlers {
  open: (request: PopupRequest) => void;
  close: () => void;
  /** Refuses an open request while the popup has nothing to act on (go to line without an editor). */
  canOpen?: () => boolean;
}

const popupRegistry = new Map<string, PopupHandlers>();

/** Registers a popup; the returned operation unregisters it only while this registration is current. */
export function registerPopup(id: string, handlers: PopupHandlers): () => void {
  popupRegistry.set(id, handlers);
  return () => {
    if (popupRegistry.get(id) !== handlers) return;
    popupRegistry.delete(id);
    if (editorState.popup.active === id) editorState.popup.active = undefined;
  };
}

/** A popup that opened or closed by itself reports it here; it closes no other popup. */
export function setPopupOpenState(id: string, open: boolean): void {
  if (open) editorState.popup.active = id;
  else if (editorState.popup.active === id) editorState.popup.active = undefined;
}

export function closePopup(id?: string): void {
  const target = id ?? editorState.popup.active;
  if (target === undefined) return;
  if (editorState.popup.active === target) editorState.popup.active = undefined;
  popupRegistry.get(target)?.close();
}

export function openPopup(request: PopupRequest): boolean {
  const handlers = popupRegistry.get(request.id);
  if (!handlers || handlers.canOpen?.() === false) return false;
  const active = editorState.popup.active;
  if (active !== undefined && active !== request.id) closePopup(active);
  editorState.popup.active = request.id;
  handlers.open(request);
  return true;
}

export function seedFindTextFromSelection(): void {
  const view = editorState.activeView;
  const main = view?.state.selection.main;
  editorState.findReplace.findText = view && main && !main.empty ? view.state.sliceDoc(main.from, main.to) : '';
}

export function openFindReplace(replaceMode: boolean, { seedSelection = true } = {}): boolean {
  if (editorState.csv.showTable) return false;
  if (seedSelection) seedFindTextFromSelection();
  return openPopup({ id: 'find-replace', replaceMode });
}

export function openGoToLine(): boolean {
  if (editorState.csv.showTable) return false;
  return openPopup({ id: 'go-to-line' });
}

export const openLanguagePicker = () => openPopup({ id: 'language-picker' });
export const openLineEndingPicker = () => openPopup({ id: 'eol-picker' });
export const openEncodingPicker = () => openPopup({ id: 'encoding-picker' });

export function openTransformationsPalette(): boolean {
  if (editorState.csv.showTable) return false;
  return openPopup({ id: 'transformations' });
}
