import type { Text } from '@codemirror/state';
import { errorMessage, invokeCommand } from '$lib/bridge';
import { appToast } from '$lib/notices/appToast';
import { setLastActiveDocument, type DocumentEncoding } from '$lib/state/settings.svelte';
import { documentState } from './documentState.svelte';
import { askAboutExternalChange, askAboutGoneFile, isChangedOnDisk, isGoneFromDisk } from './externalChange';
import { cutAtCodePoint } from './text';
import type { DocumentDescriptor, OpenDocument, SaveRequest } from './types';

const NAMING_SAMPLE_UNITS = 8192;

const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

interface SavedJotta {
  path: string;
  documentId: string;
  documentGeneration: number;
  detectedLanguage?: string | null;
}

/**
 * Saves of the open document, one at a time. A save asked for while one runs waits for it; a
 * second plain save then adds nothing, and a newer change of encoding replaces a waiting one.
 */
export class SaveQueue {
  private waiting: SaveRequest[] = [];
  private running: Promise<boolean> | undefined;

  constructor(
    private readonly document: OpenDocument,
    private readonly hasUnsavedChanges: () => boolean
  ) {}

  request(request: SaveRequest): Promise<boolean> {
    if (this.running) {
      const last = this.waiting[this.waiting.length - 1];
      if (request.kind === 'save' && last?.kind === 'save') return this.running;
      if (request.kind === 'save-with-encoding' && last?.kind === 'save-with-encoding') this.waiting.pop();
      this.waiting.push(request);
      return this.running;
    }
    this.running = this.runAll(request);
    return this.running;
  }

  private async runAll(first: SaveRequest): Promise<boolean> {
    documentState.saveInProgress = true;
    let result = false;
    try {
      let request: SaveRequest | undefined = first;
      while (request) {
        if (request === first || request.kind !== 'save' || this.hasUnsavedChanges()) result = await this.execute(request);
        request = this.waiting.shift();
      }
      return result;
    } finally {
      this.waiting = [];
      this.running = undefined;
      documentState.saveInProgress = false;
    }
  }

  private execute(request: SaveRequest): Promise<boolean> {
    if (request.kind === 'save-as') return this.saveAs();
    if (request.kind === 'save-with-encoding') return this.save(request.targetEncoding, 'Failed to save with that encoding.');
    return this.save(this.document.encoding, 'Failed to save file.', request.overwrite === true);
  }

  private async save(encoding: DocumentEncoding, fallback: string, overwrite = false): Promise<boolean> {
    const doc = this.document;
    const key = doc.key;
    try {
      await doc.prepareSave?.();
    } catch (error) {
      appToast.error(errorMessage(error, fallback));
      return false;
    }
    const saving = doc.currentDoc();
    const eol = doc.eol;
    try {
      const session = doc.session;
      if (session.kind === 'saved') {
        const unchanged = saving.eq(session.lastSavedDoc) && eol === session.lastSavedEol && encoding === session.lastSavedEncoding;
        if (unchanged && !overwrite) return true;
        await this.write({ documentId: session.documentId, generation: session.documentGeneration }, saving, key, encoding, overwrite);
        doc.focusEditor();
        return true;
      }
      const answer = await invokeCommand<SavedJotta>('save_untitled_jotta', {
        content: saving.toString(),
        languageHint: doc.language,
        eol,
        encoding,
        overwrite
      });
      const now = doc.session;
      if (now.kind === 'saved' && now.documentId === answer.documentId && now.path === answer.path) return true;
      if (doc.key !== key) return true;
      doc.adoptSaved({
        documentId: answer.documentId,
        documentGeneration: answer.documentGeneration,
        path: answer.path,
        source: 'jottas',
        lastSavedDoc: saving,
        lastSavedEol: eol,
        lastSavedEncoding: encoding
      });
      doc.adoptSavedLanguage(answer.path, answer.detectedLanguage);
      setLastActiveDocument({ documentId: answer.documentId, generation: answer.documentGeneration });
      await pause(10);
      doc.focusEditor();
      return true;
    } catch (error) {
      if (isChangedOnDisk(error)) {
        askAboutExternalChange({
          overwrite: () => void doc.requestSave({ kind: 'save', overwrite: true }),
          reload: () => void doc.reloadFromDisk()
        });
      } else if (isGoneFromDisk(error)) {
        askAboutGoneFile({
          saveAgain: () => void doc.requestSave({ kind: 'save', overwrite: true }),
          saveAs: () => void doc.requestSave({ kind: 'save-as' })
        });
      } else {
        appToast.error(errorMessage(error, fallback));
      }
      return false;
    }
  }

  private async write(
    target: { documentId: string; generation: number },
    saving: Text,
    key: string,
    encoding: DocumentEncoding,
    overwrite = false
  ): Promise<void> {
    const doc = this.document;
    const eol = doc.eol;
    const answer = await invokeCommand<DocumentDescriptor>('write_file_content', {
      documentId: target.documentId,
      documentGeneration: target.generation,
      content: saving.toString(),
      eol,
      encoding,
      overwrite
    });
    if (doc.key !== key) return;
    doc.adoptSaved({
      documentId: answer.documentId,
      documentGeneration: answer.generation,
      path: answer.displayPath,
      source: answer.source,
      lastSavedDoc: saving,
      lastSavedEol: eol,
      lastSavedEncoding: encoding
    });
    doc.adoptSavedLanguage(answer.displayPath);
    setLastActiveDocument(answer);
  }

  private async saveAs(): Promise<boolean> {
    const doc = this.document;
    const key = doc.key;
    try {
      await doc.prepareSave?.();
    } catch (error) {
      appToast.error(errorMessage(error, 'Failed to save file.'));
      return false;
    }
    const saving = doc.currentDoc();
    const session = doc.session;
    try {
      let suggestedName: string | null = null;
      if (session.kind === 'untitled') {
        const named = await invokeCommand<{ filename: string }>('suggest_jotta_name', {
          content: cutAtCodePoint(saving.sliceString(0, NAMING_SAMPLE_UNITS + 1), NAMING_SAMPLE_UNITS),
          languageHint: doc.language
        });
        suggestedName = named?.filename ?? null;
      }
      const descriptor = await invokeCommand<DocumentDescriptor | null>('pick_save_document', {
        currentDocumentId: session.kind === 'saved' ? session.documentId : null,
        currentDocumentGeneration: session.kind === 'saved' ? session.documentGeneration : null,
        suggestedName
      });
      if (!descriptor) return false;
      await this.write(descriptor, saving, key, doc.encoding);
      // Another file is another document: its editor is mounted anew and takes the focus once there.
      await pause(10);
      doc.focusEditor();
      return true;
    } catch (error) {
      appToast.error(typeof error === 'string' && error !== '' ? error : 'Failed to save file.');
      return false;
    }
  }
}
