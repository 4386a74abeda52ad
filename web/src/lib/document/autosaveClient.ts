import type { Text } from '@codemirror/state';
import { errorMessage, invokeCommand } from '$lib/bridge';
import { appToast } from '$lib/notices/appToast';
import { setLastActiveDocument, type DocumentEncoding, type LineEnding } from '$lib/state/settings.svelte';
import { askAboutExternalChange } from './externalChange';
import type { DocumentDescriptor, Listen, OpenDocument } from './types';

interface CreatedJotta {
  path: string;
  documentId: string;
  documentGeneration: number;
  detectedLanguage?: string | null;
}

interface Submission {
  key: string;
  doc: Text;
  eol: LineEnding;
  encoding: DocumentEncoding;
}

const AUTOSAVE_FAILED = 'Autosave failed. Your text is still open.';

/**
 * The page's side of autosave for jottas: it counts edits in a generation, tells the core of them,
 * hands over the text when the core asks for it, and adopts the jotta the core created from an
 * untitled buffer. Local files are never autosaved.
 */
export class AutosaveClient {
  /** Raised with every edit of a jotta; the core writes only what is newer than what it wrote. */
  generation = 0;
  private submitted: Submission | undefined;

  constructor(private readonly document: OpenDocument) {}

  /** A new document is shown: its edits count from zero. */
  reset(): void {
    this.generation = 0;
    this.submitted = undefined;
  }

  /** Resolves once the core has heard of the edit (or refused to). */
  noteChanged(): Promise<void> {
    if (this.document.session.source !== 'jottas') return Promise.resolve();
    this.generation += 1;
    return invokeCommand('autosave_notify_changed', { generation: this.generation }).then(
      () => {},
      () => {}
    );
  }

  setLanguageHint(languageHint: string): void {
    invokeCommand('autosave_set_language_hint', { languageHint }).catch(() => {});
  }

  setEol(eol: LineEnding): void {
    if (this.document.session.source === 'jottas') this.generation += 1;
    invokeCommand('autosave_set_eol', { eol, generation: this.generation }).catch((error) =>
      console.error('Failed to persist line ending:', error)
    );
  }

  activateUntitled(): void {
    const doc = this.document;
    if (doc.session.kind !== 'untitled') return;
    invokeCommand('autosave_activate_untitled', { languageHint: doc.language, eol: doc.eol, encoding: doc.encoding }).catch(() => {});
  }

  // The core keeps the first format a buffer was activated with, so the window's first buffer is
  // activated only once the settings have given it its own; edits made before that are reported then.
  activateFirstBuffer(): void {
    if (this.document.session.kind !== 'untitled') return;
    this.activateUntitled();
    if (this.generation > 0) invokeCommand('autosave_notify_changed', { generation: this.generation }).catch(() => {});
  }

  /** Starts autosave of an opened file; answers the line ending and encoding the core found in it. */
  activateDocument(descriptor: DocumentDescriptor, languageHint: string): Promise<{ eol: LineEnding; encoding: DocumentEncoding }> {
    return invokeCommand('autosave_activate_document', {
      documentId: descriptor.documentId,
      documentGeneration: descriptor.generation,
      languageHint
    });
  }

  /** Writes the jotta being left; rejects when it could not be written. */
  async flushBeforeSwitch(doc: Text): Promise<void> {
    await invokeCommand('autosave_flush_before_switch', { content: doc.toString(), generation: this.generation });
  }

  listen(on: Listen): Promise<void>[] {
    return [
      on<{ requestId: number }>('autosave://request-content', (p) => void this.answerContentRequest(p.requestId)),
      on<CreatedJotta>('autosave://document-created', (p) => this.adoptCreatedJotta(p)),
      on<{ requestId: number }>('autosave://flush-before-close', (p) => {
        invokeCommand('autosave_submit_content', {
          requestId: p.requestId,
          generation: this.generation,
          content: this.document.currentText()
        }).catch(() => {});
      }),
      on<{ message: string }>('autosave://save-failed', (p) =>
        appToast.error(errorMessage(p, AUTOSAVE_FAILED), { id: 'autosave-write-error' })
      ),
      // Autosave of this document stopped, once; the editor keeps the text until the user chooses.
      on<{ documentId: string }>('autosave://external-change', (p) => {
        const session = this.document.session;
        if (session.kind !== 'saved' || session.documentId !== p.documentId) return;
        askAboutExternalChange({
          overwrite: () => void this.document.requestSave({ kind: 'save', overwrite: true }),
          reload: () => void this.document.reloadFromDisk()
        });
      })
    ];
  }

  private async answerContentRequest(requestId: number): Promise<void> {
    const document = this.document;
    const doc = document.currentDoc();
    const generation = this.generation;
    const key = document.key;
    const eol = document.eol;
    const encoding = document.encoding;
    if (document.session.kind === 'untitled') this.submitted = { key, doc, eol, encoding };
    try {
      await invokeCommand('autosave_submit_content', { requestId, generation, content: doc.toString() });
      const session = document.session;
      if (
        session.kind === 'saved' &&
        session.source === 'jottas' &&
        document.key === key &&
        this.generation === generation &&
        document.currentDoc().eq(doc)
      ) {
        session.lastSavedDoc = doc;
        session.lastSavedEol = eol;
        session.lastSavedEncoding = encoding;
      }
    } catch (error) {
      console.error('Autosave submit failed:', error);
      appToast.error(errorMessage(error, AUTOSAVE_FAILED), { id: 'autosave-write-error' });
    }
  }

  private adoptCreatedJotta(payload: CreatedJotta): void {
    const document = this.document;
    if (document.session.kind === 'saved') return;
    const submitted = this.submitted?.key === document.key ? this.submitted : undefined;
    this.submitted = undefined;
    document.adoptSaved({
      documentId: payload.documentId,
      documentGeneration: payload.documentGeneration,
      path: payload.path,
      source: 'jottas',
      lastSavedDoc: submitted?.doc ?? document.currentDoc(),
      lastSavedEol: submitted?.eol ?? document.eol,
      lastSavedEncoding: submitted?.encoding ?? document.encoding
    });
    document.adoptSavedLanguage(payload.path, payload.detectedLanguage);
    setLastActiveDocument({ documentId: payload.documentId, generation: payload.documentGeneration });
    setTimeout(() => {
      if (document.key === payload.documentId) document.focusEditor();
    }, 10);
  }
}
