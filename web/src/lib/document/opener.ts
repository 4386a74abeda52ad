import { Text } from '@codemirror/state';
import { detectByFilename, errorMessage, invokeCommand } from '$lib/bridge';
import { goToEditorLine } from '$lib/editor-dialogs/goToEditorLine';
import { resetEditorSession, type EditorSession } from '$lib/editor/session';
import { appToast } from '$lib/notices/appToast';
import { hideLoader, stopProgressLoader } from '$lib/state/loader.svelte';
import { closePopup } from '$lib/state/popups.svelte';
import {
  getDefaultEncoding,
  getDefaultLineEnding,
  setLastActiveDocument,
  type DocumentEncoding,
  type LineEnding
} from '$lib/state/settings.svelte';
import type { AutosaveClient } from './autosaveClient';
import { documentState } from './documentState.svelte';
import { releaseMemoryAfterShrink } from './memoryPressure';
import type { DocumentReader } from './reader.svelte';
import { fileNameOf, openFailureNotice } from './text';
import type { DocumentDescriptor, DocumentSession, SaveRequest, SavedSession, UntitledSession } from './types';
import { unsavedChangesGuard } from './unsavedGuard';

export interface OpenOptions {
  forceReload?: boolean;
  encoding?: DocumentEncoding;
  /** A failure is only logged: reopening the last document at start. */
  silent?: boolean;
}

/** What opening needs of the open document; the controller provides it. */
export interface OpenerHost {
  readonly session: DocumentSession;
  readonly encoding: DocumentEncoding;
  readonly documentLength: number;
  readonly editorSession: EditorSession;
  readonly reader: DocumentReader;
  readonly autosave: AutosaveClient;
  isCurrentDocument(descriptor: Pick<DocumentDescriptor, 'documentId' | 'displayPath'>): boolean;
  hasUnsavedChanges(): boolean;
  requestSave(request: SaveRequest): Promise<boolean>;
  focusEditor(): void;
  /** The line ending and encoding the core found the saved document's file in. */
  adoptFormat(eol: LineEnding, encoding: DocumentEncoding): void;
  /** Puts `text` in a new editor session for `next`; answers the session it replaced, or nothing when the user stayed. */
  switchDocument(text: string, next: DocumentSession, language?: string, detected?: string): Promise<EditorSession | undefined>;
}

const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export function newUntitledSession(): UntitledSession {
  const createdAt = Date.now();
  return {
    kind: 'untitled',
    key: `untitled:${createdAt}`,
    createdAt,
    lastSavedDoc: Text.empty,
    lastSavedEol: getDefaultLineEnding(),
    lastSavedEncoding: getDefaultEncoding(),
    source: 'jottas'
  };
}

const descriptorOf = (session: SavedSession): DocumentDescriptor => ({
  documentId: session.documentId,
  generation: session.documentGeneration,
  displayPath: session.path,
  source: session.source
});

/**
 * Replacing the open document: a file read from disk (once more, or in another encoding), one picked
 * in the dialog, or a blank jotta. The editor session left behind is released only after the new
 * one has drawn, and a read that a newer one overtook drops its result.
 */
export class DocumentOpener {
  constructor(private readonly host: OpenerHost) {}

  async open(descriptor: DocumentDescriptor, lineNumber?: number, options: OpenOptions = {}): Promise<void> {
    const host = this.host;
    if (!options.forceReload && host.isCurrentDocument(descriptor)) {
      if (lineNumber !== undefined) goToEditorLine(host.editorSession.view, lineNumber);
      return;
    }
    const ticket = host.reader.begin();
    try {
      const read = await host.reader.read(descriptor, ticket, options.encoding);
      if (!read) return;
      const language = (await detectByFilename(fileNameOf(descriptor.displayPath)).catch(() => null)) ?? 'text';
      if (!ticket.current()) return;
      const oldLength = host.documentLength;
      const previous = await host.switchDocument(
        read.text,
        {
          kind: 'saved',
          documentId: descriptor.documentId,
          documentGeneration: descriptor.generation,
          path: descriptor.displayPath,
          source: descriptor.source,
          lastSavedDoc: Text.empty,
          lastSavedEol: getDefaultLineEnding(),
          lastSavedEncoding: read.encoding ?? getDefaultEncoding()
        },
        language,
        language
      );
      if (!previous) return;
      const format = await host.autosave.activateDocument(descriptor, language);
      if (ticket.current() && host.session.kind === 'saved') host.adoptFormat(format.eol, format.encoding);
      setLastActiveDocument(descriptor);
      await pause(10);
      if (ticket.current()) {
        if (lineNumber !== undefined) goToEditorLine(host.editorSession.view, lineNumber);
        host.focusEditor();
      }
      resetEditorSession(previous);
      releaseMemoryAfterShrink(oldLength, read.text.length);
    } catch (error) {
      const message = errorMessage(error, '');
      if (!ticket.current() || message === 'File read cancelled.') return;
      if (options.silent) console.warn(`[Startup] Could not reopen last file "${descriptor.displayPath}":`, error);
      // The same file refused again replaces its visible notice rather than stacking a second one.
      else appToast.error(openFailureNotice(descriptor.displayPath, message), { id: `open-failed:${descriptor.displayPath}` });
    } finally {
      if (ticket.current()) {
        stopProgressLoader();
        hideLoader();
      }
    }
  }

  async openFromPicker(): Promise<void> {
    try {
      if (!(await unsavedChangesGuard())) return;
      const descriptor = await invokeCommand<DocumentDescriptor | null>('pick_document');
      if (descriptor) await this.open(descriptor);
    } catch (error) {
      appToast.error(errorMessage(error, 'Failed to open file.'));
    }
  }

  async reload(): Promise<void> {
    const session = this.host.session;
    if (session.kind === 'saved') await this.open(descriptorOf(session), undefined, { forceReload: true });
  }

  async reopenWithEncoding(encoding: DocumentEncoding): Promise<boolean> {
    const host = this.host;
    const session = host.session;
    if (session.kind !== 'saved') return false;
    if (session.source === 'local') {
      if (host.hasUnsavedChanges()) {
        closePopup('encoding-picker');
        if (!(await unsavedChangesGuard({ hasUnsavedLocalChanges: () => host.hasUnsavedChanges() }))) return false;
      }
    } else if (host.hasUnsavedChanges() || documentState.saveInProgress) {
      if (!(await host.requestSave({ kind: 'save' }))) return false;
    }
    const now = host.session;
    if (now.kind !== 'saved') return false;
    await this.open(descriptorOf(now), undefined, { encoding, forceReload: true });
    return host.encoding === encoding;
  }

  async startUntitled(): Promise<void> {
    const host = this.host;
    host.reader.cancel();
    const oldLength = host.documentLength;
    const previous = await host.switchDocument('', newUntitledSession());
    if (!previous) return;
    setLastActiveDocument(null);
    await pause(10);
    resetEditorSession(previous);
    host.focusEditor();
    releaseMemoryAfterShrink(oldLength, 0);
  }

  async newJotta(useGuard: boolean): Promise<void> {
    try {
      if (useGuard && !(await unsavedChangesGuard())) return;
      await this.startUntitled();
    } catch (error) {
      appToast.error(errorMessage(error, 'Could not save the current jotta.'));
    }
  }
}
