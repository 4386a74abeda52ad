import { invokeCommand } from '$lib/bridge';
import { loadSettings, setLastActiveDocument, type DocumentEncoding, type LineEnding } from '$lib/state/settings.svelte';
import type { AutosaveClient } from './autosaveClient';
import type { ExternalOpenDrain } from './externalOpen';
import { clearPendingOpen, libraryOpen } from './libraryOpen.svelte';
import type { DocumentOpener } from './opener';
import type { DocumentDescriptor, DocumentSession, Listen, SaveRequest } from './types';

interface OpenPathRequest {
  documentId: string;
  documentGeneration: number;
  path: string;
  source?: 'jottas' | 'local';
  lineNumber?: number;
}

/** What the menus' and the library's events act on. */
export interface DocumentEventTarget {
  readonly session: DocumentSession;
  readonly opener: DocumentOpener;
  requestSave(request: SaveRequest): Promise<boolean>;
}

/** The menus' file actions and the library's requests (open, renamed, reset to blank). */
export function listenToDocumentEvents(on: Listen, target: DocumentEventTarget): Promise<void>[] {
  const opener = target.opener;
  return [
    on('menu://new-file', () => void opener.newJotta(true)),
    on('menu://open-file', () => void opener.openFromPicker()),
    on('menu://save-file', () => void target.requestSave({ kind: 'save' })),
    on('menu://save-file-as', () => void target.requestSave({ kind: 'save-as' })),
    on<OpenPathRequest>('files://open-path', (p) => {
      const pending = libraryOpen.pending?.requestId;
      void opener
        .open({ documentId: p.documentId, generation: p.documentGeneration, displayPath: p.path, source: p.source ?? 'local' }, p.lineNumber)
        .finally(() => clearPendingOpen(pending));
    }),
    on<DocumentDescriptor>('files://document-renamed', (p) => {
      const session = target.session;
      if (session.kind !== 'saved' || session.documentId !== p.documentId) return;
      session.documentGeneration = p.generation;
      session.path = p.displayPath;
      session.source = p.source;
      setLastActiveDocument(p);
    }),
    on('files://reset-to-blank', () => void opener.newJotta(false))
  ];
}

/** What the start-up sequence needs of the open document. */
export interface StartupTarget {
  readonly session: DocumentSession;
  readonly opener: DocumentOpener;
  readonly autosave: AutosaveClient;
  readonly externalOpen: ExternalOpenDrain;
  /** The controller has stopped: the page is going. */
  readonly gone: boolean;
  isEmpty(): boolean;
  adoptFormat(eol: LineEnding, encoding: DocumentEncoding): void;
}

/**
 * The window's first document: the blank jotta takes the default format, files handed over by the
 * system open first, else the last document when the settings ask for it.
 */
export async function openAtStartup(target: StartupTarget): Promise<void> {
  const fallback = 'Could not process the files opened by the system.';
  try {
    const settings = await loadSettings();
    if (target.session.kind === 'untitled' && target.isEmpty()) target.adoptFormat(settings.defaultLineEnding, settings.defaultEncoding);
    target.autosave.activateFirstBuffer();
    await target.externalOpen.start(fallback);
    if (target.gone || target.externalOpen.seen || settings.startupBehavior !== 'last') return;
    const last = await invokeCommand<DocumentDescriptor | null>('get_last_active_document');
    if (last && !target.gone && !target.externalOpen.seen) await target.opener.open(last, undefined, { silent: true });
  } catch (error) {
    console.warn('[Startup] Failed to evaluate startup-file behavior:', error);
    target.autosave.activateFirstBuffer();
    target.externalOpen.start(fallback);
  }
}
