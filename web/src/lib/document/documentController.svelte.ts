import type { EditorView } from '@codemirror/view';
import { detectByFilename, errorMessage, invokeCommand, invokeForText, listenAppEvent, type Unlisten } from '$lib/bridge';
import { goToEditorLine } from '$lib/editor-dialogs/goToEditorLine';
import {
  createEditorSession,
  flushPendingValuePush,
  holdEditorText,
  resetEditorSession,
  type EditorSession,
  type IndentConfig
} from '$lib/editor/session';
import { resetColorSwatchCache } from '$lib/editor/swatches';
import { appToast } from '$lib/notices/appToast';
import { dialogStore } from '$lib/state/dialogs.svelte';
import { editorState } from '$lib/state/editorState.svelte';
import { hideLoader, setLoaderMessage, showProgressLoader, stopProgressLoader } from '$lib/state/loader.svelte';
import { closePopup, openPopup } from '$lib/state/popups.svelte';
import {
  getDefaultEncoding,
  getDefaultLineEnding,
  isDocumentEncoding,
  loadSettings,
  setLastActiveDocument,
  settingsStore,
  type DocumentEncoding,
  type LineEnding
} from '$lib/state/settings.svelte';
import { documentState } from './documentState.svelte';
import { reportExternalOpenResult, type ExternalOpenRequest } from './externalOpen';
import { releaseMemoryAfterShrink } from './memoryPressure';
import { cutAtCodePoint, fileNameOf, lineCountOf, normaliseLineBreaks } from './text';
import {
  sessionKey,
  type DocumentDescriptor,
  type DocumentSession,
  type IndentSelection,
  type SaveRequest,
  type SavedSession,
  type UntitledSession
} from './types';
import { unsavedChangesGuard } from './unsavedGuard';
import { goToLineRequest } from '$lib/editor-dialogs/goToLineRequest';

const DETECT_DELAY = 1000;
const NAMING_SAMPLE_UNITS = 8192;

interface OpenOptions {
  forceReload?: boolean;
  encoding?: DocumentEncoding;
  silent?: boolean;
}

interface EncodingChoiceRequired {
  kind: 'encodingChoiceRequired';
  suggestedEncoding: string;
  reason: string;
}

interface PendingConfirmation {
  encoding: DocumentEncoding;
  reason: string;
  resolve: (answer: boolean) => void;
}

interface PendingSubmission {
  key: string;
  content: string;
  eol: LineEnding;
  encoding: DocumentEncoding;
}

const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));
const yieldToPage = () => pause(0);

function isEncodingChoice(error: unknown): error is EncodingChoiceRequired {
  return !!error && typeof error === 'object' && (error as { kind?: unknown }).kind === 'encodingChoiceRequired';
}

export function newUntitledSession(): UntitledSession {
  const createdAt = Date.now();
  return {
    kind: 'untitled',
    key: `untitled:${createdAt}`,
    createdAt,
    lastSavedValue: '',
    lastSavedEol: getDefaultLineEnding(),
    lastSavedEncoding: getDefaultEncoding(),
    source: 'jottas'
  };
}

/**
 * The window's one open document: its text and settings, and every flow that opens, saves,
 * autosaves or replaces it. Flows remember the session key when they start and drop their result
 * when the window has moved on to another document meanwhile.
 */
export class DocumentController {
  session: DocumentSession = $state(newUntitledSession());
  text = $state('');
  documentLength = $state(0);
  lineCount = $state(1);
  line = $state(1);
  col = $state(1);
  selectionSize = $state(0);
  editorView: EditorView | undefined = $state.raw();
  editorSession: EditorSession = $state.raw(this.newEditorSession());
  language = $state('auto');
  detectedLanguage = $state('text');
  eol: LineEnding = $state('lf');
  encoding: DocumentEncoding = $state('utf-8');
  indentSelection: IndentSelection = $state({ indentMode: 'default', indentSize: settingsStore.defaultIndentSize });
  viewRevision = $state(0);
  pendingConfirmation: PendingConfirmation | undefined = $state.raw();
  goToLineOpen = $state(false);
  // The editor holds edits whose text has not been pushed to `text` yet (large documents).
  private textAhead = $state(false);
  indentPickerOpen = $state(false);

  editGeneration = 0;
  private lastSeenText = '';
  private pendingUntitledSubmission: PendingSubmission | undefined;
  private readCounter = 0;
  private detectTimer: ReturnType<typeof setTimeout> | undefined;
  private saveQueue: SaveRequest[] = [];
  private runningSave: Promise<boolean> | undefined;
  private ready = false;
  private externalOpenSeen = false;
  private heldExternalResult: ExternalOpenRequest | undefined;
  private drainChain: Promise<void> = Promise.resolve();
  private unlisteners: Unlisten[] = [];
  private gone = false;

  effectiveLanguage = $derived(this.language === 'auto' ? this.detectedLanguage : this.language);

  indentConfig: IndentConfig = $derived(
    this.indentSelection.indentMode === 'default'
      ? { indentMode: settingsStore.defaultIndentMode, indentSize: settingsStore.defaultIndentSize }
      : { indentMode: this.indentSelection.indentMode, indentSize: this.indentSelection.indentSize }
  );

  isDirty = $derived(
    this.session.kind === 'saved' &&
      this.session.source === 'local' &&
      (this.textAhead || this.text !== this.session.lastSavedValue || this.eol !== this.session.lastSavedEol)
  );

  get key(): string {
    return sessionKey(this.session);
  }

  /** The editor's text: the session's state when it has one, else the pushed value. */
  currentText(): string {
    return this.editorSession.state ? this.editorSession.state.doc.toString() : this.text;
  }

  hasUnsavedChanges(): boolean {
    if (editorState.csv.showTable || this.session.kind === 'untitled') return true;
    return this.currentText() !== this.session.lastSavedValue || this.eol !== this.session.lastSavedEol;
  }

  focusEditor(): void {
    this.editorSession.view?.focus();
  }

  // ----- change tracking and language -----

  /** Called with every text the editor pushes; resolves once autosave has heard of the change. */
  trackTextChange(text: string): Promise<void> {
    if (text === this.lastSeenText) return Promise.resolve();
    this.lastSeenText = text;
    this.scheduleDetection(text);
    return this.noteJottaChanged();
  }

  private noteJottaChanged(): Promise<void> {
    if (this.session.source !== 'jottas') return Promise.resolve();
    this.editGeneration += 1;
    return invokeCommand('autosave_notify_changed', { generation: this.editGeneration }).then(
      () => {},
      () => {}
    );
  }

  // A large document's text reaches `text` only after a pause in typing; its edits count at once,
  // or a close or a switch right after typing would find nothing unsaved.
  private newEditorSession(): EditorSession {
    const session = createEditorSession();
    session.onTextPending = (pending) => {
      if (session !== this.editorSession) return;
      this.textAhead = pending;
      if (pending) void this.noteJottaChanged();
    };
    return session;
  }

  private cancelDetection(): void {
    clearTimeout(this.detectTimer);
    this.detectTimer = undefined;
  }

  private scheduleDetection(text: string): void {
    this.cancelDetection();
    if (this.language !== 'auto' || text === '') return;
    const key = this.key;
    this.detectTimer = setTimeout(async () => {
      this.detectTimer = undefined;
      try {
        const detected = await invokeCommand<string | null>('detect_language', { content: this.currentText(), filename: null });
        if (detected && this.key === key && this.language === 'auto') this.detectedLanguage = detected;
      } catch (error) {
        console.warn('[Language] Detection failed:', error);
      }
    }, DETECT_DELAY);
  }

  setLanguageChoice(language: string): void {
    if (language === this.language) return;
    this.language = language;
    invokeCommand('autosave_set_language_hint', { languageHint: language }).catch(() => {});
    if (language === 'auto') this.scheduleDetection(this.currentText());
    else this.cancelDetection();
  }

  private async detectLanguageFromFileName(path: string, stillCurrent: () => boolean): Promise<void> {
    try {
      const language = await detectByFilename(fileNameOf(path));
      if (!language || !stillCurrent()) return;
      this.detectedLanguage = language;
      this.setLanguageChoice(language);
    } catch (error) {
      console.warn('[Language] File-name detection failed:', error);
    }
  }

  private activateUntitled(): void {
    if (this.session.kind !== 'untitled') return;
    invokeCommand('autosave_activate_untitled', {
      languageHint: this.language,
      eol: this.eol,
      encoding: this.encoding
    }).catch(() => {});
  }

  // The core keeps the first format a buffer was activated with, so the window's first buffer is
  // activated only once the settings have given it its own; edits made before that are reported then.
  private activateFirstBuffer(): void {
    if (this.session.kind !== 'untitled') return;
    this.activateUntitled();
    if (this.editGeneration > 0) {
      invokeCommand('autosave_notify_changed', { generation: this.editGeneration }).catch(() => {});
    }
  }

  // ----- switching documents -----

  private async flushBeforeSwitch(): Promise<void> {
    // What is typed after the text is taken would be dropped with the switch, so the text stays
    // read-only until the flush has answered; a failed flush keeps the document open and editable.
    const release = holdEditorText(this.editorSession);
    try {
      const content = this.currentText();
      // The editor may hold edits that the change tracking has not seen: autosave must hear of them
      // first, or it finds the entry clean and writes nothing.
      await this.trackTextChange(content);
      await invokeCommand('autosave_flush_before_switch', { content, generation: this.editGeneration });
    } catch (error) {
      release();
      throw error;
    }
  }

  private async switchDocument(text: string, next: DocumentSession, language = 'auto', detected = 'text'): Promise<EditorSession> {
    if (this.session.source === 'jottas') await this.flushBeforeSwitch();
    this.cancelDetection();
    closePopup();
    this.goToLineOpen = false;
    this.indentPickerOpen = false;
    this.editorView = undefined;
    editorState.activeView = undefined;
    const find = editorState.findReplace;
    find.findText = find.replaceText = find.searchError = '';
    find.matchCount = find.currentMatch = 0;
    resetColorSwatchCache();
    this.session.lastSavedValue = '';
    const previous = this.editorSession;
    this.session = next;
    this.editorSession = this.newEditorSession();
    this.textAhead = false;
    this.viewRevision += 1;
    this.text = text;
    this.documentLength = text.length;
    this.lineCount = lineCountOf(text);
    this.line = this.col = 1;
    this.selectionSize = 0;
    this.language = language;
    this.detectedLanguage = detected;
    this.indentSelection = { indentMode: 'default', indentSize: settingsStore.defaultIndentSize };
    this.eol = next.lastSavedEol;
    this.encoding = next.lastSavedEncoding;
    editorState.csv.showTable = false;
    editorState.activeSurface = 'editor';
    this.editGeneration = 0;
    this.lastSeenText = text;
    this.pendingUntitledSubmission = undefined;
    this.activateUntitled();
    return previous;
  }

  async startUntitledDocument(): Promise<void> {
    this.cancelRead();
    const oldLength = this.documentLength;
    const previous = await this.switchDocument('', newUntitledSession());
    setLastActiveDocument(null);
    await pause(10);
    resetEditorSession(previous);
    this.focusEditor();
    releaseMemoryAfterShrink(oldLength, 0);
  }

  private async newJotta(useGuard: boolean): Promise<void> {
    try {
      if (useGuard && !(await unsavedChangesGuard())) return;
      await this.startUntitledDocument();
    } catch (error) {
      appToast.error(errorMessage(error, 'Could not save the current jotta.'));
    }
  }

  isCurrentDocument(descriptor: Pick<DocumentDescriptor, 'documentId' | 'displayPath'>): boolean {
    return (
      this.session.kind === 'saved' &&
      (this.session.documentId === descriptor.documentId || this.session.path === descriptor.displayPath)
    );
  }

  // ----- reading -----

  private newRead(): number {
    this.resolveEncodingConfirmation(false);
    this.readCounter += 1;
    return this.readCounter;
  }

  cancelRead(): void {
    this.newRead();
    invokeCommand('cancel_file_read').catch(() => {});
    stopProgressLoader();
    hideLoader();
  }

  requestEncodingConfirmation(encoding: DocumentEncoding, reason: string): Promise<boolean> {
    this.resolveEncodingConfirmation(false);
    return new Promise((resolve) => {
      this.pendingConfirmation = { encoding, reason, resolve };
    });
  }

  resolveEncodingConfirmation(answer: boolean): void {
    const pending = this.pendingConfirmation;
    if (!pending) return;
    this.pendingConfirmation = undefined;
    pending.resolve(answer);
  }

  async openDocument(descriptor: DocumentDescriptor, lineNumber?: number, options: OpenOptions = {}): Promise<void> {
    if (!options.forceReload && this.isCurrentDocument(descriptor)) {
      if (lineNumber !== undefined) goToEditorLine(this.editorSession.view, lineNumber);
      return;
    }
    const readId = this.newRead();
    const current = () => readId === this.readCounter;
    const fileName = fileNameOf(descriptor.displayPath);
    let encoding = options.encoding;
    const read = () => {
      showProgressLoader('Reading file…', fileName, { ceiling: 65, factor: 0.06, minStep: 0.3, interval: 80, startAt: 5 });
      return invokeForText('read_file_content', {
        documentId: descriptor.documentId,
        documentGeneration: descriptor.generation,
        requestId: readId,
        encoding: encoding ?? null
      });
    };
    try {
      let raw: string;
      try {
        raw = await read();
      } catch (error) {
        if (
          !isEncodingChoice(error) ||
          encoding !== undefined ||
          !isDocumentEncoding(error.suggestedEncoding) ||
          (error.reason !== 'legacySingleByte' && error.reason !== 'bomlessUtf16')
        ) {
          throw error;
        }
        if (!current()) return;
        stopProgressLoader();
        hideLoader();
        const confirmed = await this.requestEncodingConfirmation(error.suggestedEncoding, error.reason);
        if (!confirmed || !current()) return;
        encoding = error.suggestedEncoding;
        raw = await read();
      }
      if (!current()) return;
      stopProgressLoader();
      setLoaderMessage('Loading into editor…', fileName, 80);
      await yieldToPage();
      if (!current()) return;
      const language = (await detectByFilename(fileName).catch(() => null)) ?? 'text';
      if (!current()) return;
      const text = normaliseLineBreaks(raw);
      raw = '';
      const oldLength = this.documentLength;
      const previous = await this.switchDocument(
        text,
        {
          kind: 'saved',
          documentId: descriptor.documentId,
          documentGeneration: descriptor.generation,
          path: descriptor.displayPath,
          source: descriptor.source,
          lastSavedValue: text,
          lastSavedEol: getDefaultLineEnding(),
          lastSavedEncoding: encoding ?? getDefaultEncoding()
        },
        language,
        language
      );
      const format = await invokeCommand<{ eol: LineEnding; encoding: DocumentEncoding }>('autosave_activate_document', {
        documentId: descriptor.documentId,
        documentGeneration: descriptor.generation,
        languageHint: language
      });
      if (current() && this.session.kind === 'saved') {
        this.eol = this.session.lastSavedEol = format.eol;
        this.encoding = this.session.lastSavedEncoding = format.encoding;
      }
      setLastActiveDocument(descriptor);
      await pause(10);
      if (lineNumber !== undefined && current()) goToEditorLine(this.editorSession.view, lineNumber);
      resetEditorSession(previous);
      releaseMemoryAfterShrink(oldLength, text.length);
    } catch (error) {
      const message = errorMessage(error, 'Failed to open file.');
      if (!current() || message === 'File read cancelled.') return;
      if (options.silent) console.warn(`[Startup] Could not reopen last file "${descriptor.displayPath}":`, error);
      else appToast.error(message);
    } finally {
      if (current()) {
        stopProgressLoader();
        hideLoader();
      }
    }
  }

  private async openFromPicker(): Promise<void> {
    try {
      if (!(await unsavedChangesGuard())) return;
      const descriptor = await invokeCommand<DocumentDescriptor | null>('pick_document');
      if (descriptor) await this.openDocument(descriptor);
    } catch (error) {
      appToast.error(errorMessage(error, 'Failed to open file.'));
    }
  }

  // ----- saving -----

  requestSave(request: SaveRequest): Promise<boolean> {
    if (this.runningSave) {
      const last = this.saveQueue[this.saveQueue.length - 1];
      if (request.kind === 'save' && last?.kind === 'save') return this.runningSave;
      if (request.kind === 'save-with-encoding' && last?.kind === 'save-with-encoding') this.saveQueue.pop();
      this.saveQueue.push(request);
      return this.runningSave;
    }
    this.runningSave = this.runSaves(request);
    return this.runningSave;
  }

  private async runSaves(first: SaveRequest): Promise<boolean> {
    documentState.saveInProgress = true;
    let result = false;
    try {
      let request: SaveRequest | undefined = first;
      while (request) {
        if (request === first || request.kind !== 'save' || this.hasUnsavedChanges()) result = await this.executeSave(request);
        request = this.saveQueue.shift();
      }
      return result;
    } finally {
      this.saveQueue = [];
      this.runningSave = undefined;
      documentState.saveInProgress = false;
    }
  }

  private executeSave(request: SaveRequest): Promise<boolean> {
    if (request.kind === 'save-as') return this.saveDocumentAs();
    if (request.kind === 'save-with-encoding') return this.saveCurrentDocument(request.targetEncoding, 'Failed to save with that encoding.');
    return this.saveCurrentDocument(this.encoding, 'Failed to save file.');
  }

  private adoptSaved(saved: Omit<SavedSession, 'kind'>): void {
    this.session = { kind: 'saved', ...saved };
    this.encoding = saved.lastSavedEncoding;
    flushPendingValuePush(this.editorSession);
  }

  private async saveCurrentDocument(encoding: DocumentEncoding, fallback: string): Promise<boolean> {
    const key = this.key;
    const text = this.currentText();
    const eol = this.eol;
    try {
      const session = this.session;
      if (session.kind === 'saved') {
        if (text === session.lastSavedValue && eol === session.lastSavedEol && encoding === session.lastSavedEncoding) return true;
        await this.writeDocument({ documentId: session.documentId, generation: session.documentGeneration }, text, key, encoding);
        this.focusEditor();
        return true;
      }
      const answer = await invokeCommand<{ path: string; documentId: string; documentGeneration: number; detectedLanguage?: string | null }>(
        'save_untitled_jotta',
        { content: text, languageHint: this.language, eol, encoding }
      );
      const now = this.session;
      if (now.kind === 'saved' && now.documentId === answer.documentId && now.path === answer.path) return true;
      if (this.key !== key) return true;
      if (this.language === 'auto' && answer.detectedLanguage) this.detectedLanguage = answer.detectedLanguage;
      const documentId = answer.documentId;
      this.detectLanguageFromFileName(answer.path, () => this.key === documentId);
      this.adoptSaved({
        documentId,
        documentGeneration: answer.documentGeneration,
        path: answer.path,
        source: 'jottas',
        lastSavedValue: text,
        lastSavedEol: eol,
        lastSavedEncoding: encoding
      });
      setLastActiveDocument({ documentId, generation: answer.documentGeneration });
      await pause(10);
      this.focusEditor();
      return true;
    } catch (error) {
      appToast.error(errorMessage(error, fallback));
      return false;
    }
  }

  private async writeDocument(
    target: { documentId: string; generation: number },
    text: string,
    key: string,
    encoding: DocumentEncoding
  ): Promise<void> {
    const eol = this.eol;
    const answer = await invokeCommand<DocumentDescriptor>('write_file_content', {
      documentId: target.documentId,
      documentGeneration: target.generation,
      content: text,
      eol,
      encoding
    });
    if (this.key !== key) return;
    this.detectLanguageFromFileName(answer.displayPath, () => this.key === answer.documentId);
    this.adoptSaved({
      documentId: answer.documentId,
      documentGeneration: answer.generation,
      path: answer.displayPath,
      source: answer.source,
      lastSavedValue: text,
      lastSavedEol: eol,
      lastSavedEncoding: encoding
    });
    setLastActiveDocument(answer);
  }

  private async saveDocumentAs(): Promise<boolean> {
    const key = this.key;
    const text = this.currentText();
    const session = this.session;
    try {
      let suggestedName: string | null = null;
      if (session.kind === 'untitled') {
        const named = await invokeCommand<{ filename: string }>('suggest_jotta_name', {
          content: cutAtCodePoint(text, NAMING_SAMPLE_UNITS),
          languageHint: this.language
        });
        suggestedName = named?.filename ?? null;
      }
      const descriptor = await invokeCommand<DocumentDescriptor | null>('pick_save_document', {
        currentDocumentId: session.kind === 'saved' ? session.documentId : null,
        currentDocumentGeneration: session.kind === 'saved' ? session.documentGeneration : null,
        suggestedName
      });
      if (!descriptor) return false;
      await this.writeDocument(descriptor, text, key, this.encoding);
      return true;
    } catch (error) {
      appToast.error(typeof error === 'string' && error !== '' ? error : 'Failed to save file.');
      return false;
    }
  }

  saveWithEncoding = (encoding: DocumentEncoding): Promise<boolean> =>
    this.requestSave({ kind: 'save-with-encoding', targetEncoding: encoding });

  reopenWithEncoding = async (encoding: DocumentEncoding): Promise<boolean> => {
    const session = this.session;
    if (session.kind !== 'saved') return false;
    if (session.source === 'local') {
      if (this.hasUnsavedChanges()) {
        closePopup('encoding-picker');
        if (!(await unsavedChangesGuard({ hasUnsavedLocalChanges: () => this.hasUnsavedChanges() }))) return false;
      }
    } else if (this.hasUnsavedChanges() || documentState.saveInProgress) {
      if (!(await this.requestSave({ kind: 'save' }))) return false;
    }
    const now = this.session;
    if (now.kind !== 'saved') return false;
    await this.openDocument(
      { documentId: now.documentId, generation: now.documentGeneration, displayPath: now.path, source: now.source },
      undefined,
      { encoding, forceReload: true }
    );
    return this.encoding === encoding;
  };

  changeLineEnding = (eol: LineEnding): void => {
    if (eol === this.eol) return;
    this.eol = eol;
    if (this.session.source === 'jottas') this.editGeneration += 1;
    invokeCommand('autosave_set_eol', { eol, generation: this.editGeneration }).catch((error) =>
      console.error('Failed to persist line ending:', error)
    );
  };

  // ----- autosave conversation -----

  private async answerContentRequest(requestId: number): Promise<void> {
    const content = this.currentText();
    const generation = this.editGeneration;
    const key = this.key;
    if (this.session.kind === 'untitled') {
      this.pendingUntitledSubmission = { key, content, eol: this.eol, encoding: this.encoding };
    }
    const eol = this.eol;
    const encoding = this.encoding;
    try {
      await invokeCommand('autosave_submit_content', { requestId, generation, content });
      const session = this.session;
      if (
        session.kind === 'saved' &&
        session.source === 'jottas' &&
        this.key === key &&
        this.editGeneration === generation &&
        this.currentText() === content
      ) {
        session.lastSavedValue = content;
        session.lastSavedEol = eol;
        session.lastSavedEncoding = encoding;
      }
    } catch (error) {
      console.error('Autosave submit failed:', error);
      appToast.error(errorMessage(error, 'Autosave failed. Your text is still open.'), { id: 'autosave-write-error' });
    }
  }

  private adoptCreatedJotta(payload: { path: string; documentId: string; documentGeneration: number; detectedLanguage?: string | null }): void {
    if (this.session.kind === 'saved') return;
    const key = this.key;
    const submitted = this.pendingUntitledSubmission?.key === key ? this.pendingUntitledSubmission : undefined;
    this.pendingUntitledSubmission = undefined;
    this.adoptSaved({
      documentId: payload.documentId,
      documentGeneration: payload.documentGeneration,
      path: payload.path,
      source: 'jottas',
      lastSavedValue: submitted?.content ?? this.currentText(),
      lastSavedEol: submitted?.eol ?? this.eol,
      lastSavedEncoding: submitted?.encoding ?? this.encoding
    });
    const stillThis = () => this.key === payload.documentId;
    this.detectLanguageFromFileName(payload.path, stillThis);
    if (this.language === 'auto' && payload.detectedLanguage) this.detectedLanguage = payload.detectedLanguage;
    setTimeout(() => {
      if (stillThis()) this.focusEditor();
    }, 10);
  }

  // ----- files from outside -----

  private async drainExternalOpenRequests(): Promise<void> {
    if (dialogStore.active.type !== 'none') return;
    for (;;) {
      const result = this.heldExternalResult ?? (await invokeCommand<ExternalOpenRequest | null>('take_external_open_request'));
      if (!result) return;
      if (dialogStore.active.type !== 'none') {
        this.heldExternalResult = result;
        return;
      }
      this.heldExternalResult = undefined;
      this.externalOpenSeen = true;
      reportExternalOpenResult(result);
      const document = result.document;
      if (!document || this.isCurrentDocument(document)) continue;
      if (await unsavedChangesGuard()) await this.openDocument(document);
    }
  }

  runDrain(fallback = 'Could not process the incoming files.'): Promise<void> {
    this.drainChain = this.drainChain
      .then(() => this.drainExternalOpenRequests())
      .catch((error) => {
        appToast.error(errorMessage(error, fallback));
      });
    return this.drainChain;
  }

  onDialogClosed(): void {
    if (this.ready) this.runDrain();
  }

  // ----- life cycle -----

  private async listen<T>(event: string, handler: (payload: T) => void): Promise<void> {
    const unlisten = await listenAppEvent<T>(event, ({ payload }) => handler(payload));
    if (this.gone) unlisten();
    else this.unlisteners.push(unlisten);
  }

  /** Installs the listeners, the lent operations and the start-up sequence. */
  async start(): Promise<void> {
    documentState.requestSave = this.requestSaveCurrent;
    goToLineRequest.open = this.requestGoToLine;
    await Promise.all([
      this.listen<null>('files://external-open-pending', () => {
        this.externalOpenSeen = true;
        if (this.ready && dialogStore.active.type === 'none') this.runDrain();
      }),
      this.listen<{ requestId: number }>('autosave://request-content', (p) => void this.answerContentRequest(p.requestId)),
      this.listen<{ path: string; documentId: string; documentGeneration: number; detectedLanguage?: string | null }>(
        'autosave://document-created',
        (p) => this.adoptCreatedJotta(p)
      ),
      this.listen<{ requestId: number }>('autosave://flush-before-close', (p) => {
        invokeCommand('autosave_submit_content', {
          requestId: p.requestId,
          generation: this.editGeneration,
          content: this.currentText()
        }).catch(() => {});
      }),
      this.listen<{ message: string }>('autosave://save-failed', (p) =>
        appToast.error(errorMessage(p, 'Autosave failed. Your text is still open.'), { id: 'autosave-write-error' })
      ),
      this.listen('menu://new-file', () => void this.newJotta(true)),
      this.listen('menu://open-file', () => void this.openFromPicker()),
      this.listen('menu://save-file', () => void this.requestSave({ kind: 'save' })),
      this.listen('menu://save-file-as', () => void this.requestSave({ kind: 'save-as' })),
      this.listen<{ documentId: string; documentGeneration: number; path: string; source?: 'jottas' | 'local'; lineNumber?: number }>(
        'files://open-path',
        (p) =>
          void this.openDocument(
            { documentId: p.documentId, generation: p.documentGeneration, displayPath: p.path, source: p.source ?? 'local' },
            p.lineNumber
          )
      ),
      this.listen<DocumentDescriptor>('files://document-renamed', (p) => {
        const session = this.session;
        if (session.kind !== 'saved' || session.documentId !== p.documentId) return;
        session.documentGeneration = p.generation;
        session.path = p.displayPath;
        session.source = p.source;
        setLastActiveDocument(p);
      }),
      this.listen('files://reset-to-blank', () => void this.newJotta(false))
    ]).catch((error) => console.warn('[EditorPage] Failed to listen to an event:', error));
    try {
      const settings = await loadSettings();
      if (this.session.kind === 'untitled' && this.currentText() === '') {
        this.eol = this.session.lastSavedEol = settings.defaultLineEnding;
        this.encoding = this.session.lastSavedEncoding = settings.defaultEncoding;
      }
      this.activateFirstBuffer();
      this.ready = true;
      await this.runDrain('Could not process the files opened by the system.');
      if (this.gone || this.externalOpenSeen || settings.startupBehavior !== 'last') return;
      const last = await invokeCommand<DocumentDescriptor | null>('get_last_active_document');
      if (last && !this.gone && !this.externalOpenSeen) await this.openDocument(last, undefined, { silent: true });
    } catch (error) {
      console.warn('[Startup] Failed to evaluate startup-file behavior:', error);
      this.activateFirstBuffer();
      this.ready = true;
      this.runDrain('Could not process the files opened by the system.');
    }
  }

  stop(): void {
    this.gone = true;
    this.cancelRead();
    this.cancelDetection();
    this.unlisteners.splice(0).forEach((unlisten) => unlisten());
    if (documentState.requestSave === this.requestSaveCurrent) documentState.requestSave = undefined;
    if (goToLineRequest.open === this.requestGoToLine) goToLineRequest.open = undefined;
    resetEditorSession(this.editorSession);
    resetColorSwatchCache();
    this.text = '';
  }

  requestSaveCurrent = (): Promise<boolean> => this.requestSave({ kind: 'save' });

  requestGoToLine = (): boolean => {
    if (editorState.csv.showTable || !this.editorSession.view) return false;
    return openPopup({ id: 'go-to-line' });
  };

  requestIndentPicker = (): boolean => {
    if (editorState.fileType === 'csv' && editorState.csv.showTable) return false;
    this.indentPickerOpen = true;
    return true;
  };
}
