import { Text } from '@codemirror/state';
import type { EditorView } from '@codemirror/view';
import { errorMessage, listenAppEvent, type Unlisten } from '$lib/bridge';
import {
  createEditorSession,
  createEditorState,
  flushPendingValuePush,
  holdEditorText,
  resetEditorSession,
  type EditorSession,
  type IndentConfig,
  type IndentSelection
} from '$lib/editor/session';
import { docOf, stringOf } from '$lib/editor/docText';
import { resetColorSwatchCache } from '$lib/editor/swatches';
import { editorState } from '$lib/state/editorState.svelte';
import { settingsStore, type DocumentEncoding, type LineEnding } from '$lib/state/settings.svelte';
import { AutosaveClient } from './autosaveClient';
import { listenToDocumentEvents, openAtStartup } from './documentEvents';
import { documentSave, documentSaveAs } from './documentState.svelte';
import { ExternalOpenDrain } from './externalOpen';
import { effectiveLanguage, LanguageChoice } from './languageChoice.svelte';
import { DocumentOpener, newUntitledSession, type OpenOptions } from './opener';
import { resetPageForNextDocument } from './pageReset';
import { DocumentReader } from './reader.svelte';
import { wayOutOfRefusedSave } from './refusedSave';
import { SaveQueue } from './saveQueue';
import { sessionKey, type DocumentDescriptor, type DocumentSession, type OpenDocument, type SaveRequest, type SavedSession } from './types';

/**
 * The window's one open document: its text and settings, and the wiring of the flows that read,
 * save, autosave or replace it. Flows remember the session key when they start and drop their
 * result when the window has moved on to another document meanwhile.
 */
export class DocumentController implements OpenDocument {
  session: DocumentSession = $state(newUntitledSession());
  /**
   * The text the editor pushed last, as the editor's own document: watchers follow it for the cost
   * of a comparison, and a string is made of it only by `text`, when something reads it.
   */
  value: Text = $state.raw(Text.empty);
  documentLength = $state(0);
  lineCount = $state(1);
  line = $state(1);
  col = $state(1);
  selectionSize = $state(0);
  editorView: EditorView | undefined = $state.raw();
  editorSession: EditorSession = $state.raw(this.newEditorSession());
  eol: LineEnding = $state('lf');
  encoding: DocumentEncoding = $state('utf-8');
  indentSelection: IndentSelection = $state({ indentMode: 'default', indentSize: settingsStore.defaultIndentSize });
  viewRevision = $state(0);
  goToLineOpen = $state(false);
  indentPickerOpen = $state(false);
  /** Brings the text of another view of the document (the CSV table) into the editor before a save. */
  prepareSave: () => Promise<void> = async () => {};
  // The editor holds edits whose text has not been pushed to `text` yet (large documents).
  private textAhead = $state(false);

  readonly reader = new DocumentReader();
  readonly autosave = new AutosaveClient(this);
  readonly languages = new LanguageChoice(this, (language) => this.autosave.setLanguageHint(language));
  readonly opener = new DocumentOpener(this);
  readonly externalOpen = new ExternalOpenDrain({
    isCurrentDocument: (document) => this.isCurrentDocument(document),
    openDocument: (document) => this.opener.open(document)
  });
  private readonly saves = new SaveQueue(this, () => this.hasUnsavedChanges());
  private lastSeenDoc: Text = Text.empty;
  private unlisteners: Unlisten[] = [];
  private releaseSave: (() => void) | undefined;
  private releaseSaveAs: (() => void) | undefined;
  /** Stopped: the page is going, and flows still running drop what they would show. */
  gone = false;

  indentConfig: IndentConfig = $derived(
    this.indentSelection.indentMode === 'default'
      ? { indentMode: settingsStore.defaultIndentMode, indentSize: settingsStore.defaultIndentSize }
      : { indentMode: this.indentSelection.indentMode, indentSize: this.indentSelection.indentSize }
  );

  /** Unsaved changes of a local file: every push of the editor's text reaches `text`, and reruns this. */
  isDirty = $derived.by(() => {
    const session = this.session;
    if (session.kind !== 'saved' || session.source !== 'local') return false;
    // The table's edits live in the core until the page takes its text back.
    if (editorState.csv.showTable) return true;
    if (this.textAhead || this.eol !== session.lastSavedEol) return true;
    return !this.docOf(this.value).eq(session.lastSavedDoc);
  });

  /** The pushed text as a string, made when read. */
  get text(): string {
    return stringOf(this.value);
  }

  set text(text: string) {
    this.value = docOf(text);
  }

  get key(): string {
    return sessionKey(this.session);
  }

  get language(): string {
    return this.languages.choice;
  }

  // The editor's own document while it has one: the saved one shares its unchanged parts, so that
  // comparing them costs what was edited, not the whole text.
  private docOf(value: Text): Text {
    return this.editorSession.state?.doc ?? value;
  }

  currentDoc(): Text {
    return this.docOf(this.value);
  }

  /** The editor's text: the session's state when it has one, else the pushed value. */
  currentText(): string {
    return stringOf(this.currentDoc());
  }

  hasUnsavedChanges(): boolean {
    if (editorState.csv.showTable || this.session.kind === 'untitled') return true;
    return !this.currentDoc().eq(this.session.lastSavedDoc) || this.eol !== this.session.lastSavedEol;
  }

  focusEditor(): void {
    this.editorSession.view?.focus();
  }

  adoptSaved(saved: Omit<SavedSession, 'kind'>): void {
    this.session = { kind: 'saved', ...saved };
    this.encoding = saved.lastSavedEncoding;
    flushPendingValuePush(this.editorSession);
  }

  adoptFormat(eol: LineEnding, encoding: DocumentEncoding): void {
    this.eol = this.session.lastSavedEol = eol;
    this.encoding = this.session.lastSavedEncoding = encoding;
  }

  isEmpty(): boolean {
    return this.currentDoc().length === 0;
  }

  adoptSavedLanguage(path: string, guessed?: string | null): void {
    this.languages.adoptGuess(guessed);
    const key = this.key;
    void this.languages.followFileName(path, () => this.key === key);
  }

  /** Called with every document the editor pushes; resolves once autosave has heard of the change. */
  trackTextChange(doc: Text = this.currentDoc()): Promise<void> {
    if (doc === this.lastSeenDoc || doc.eq(this.lastSeenDoc)) return Promise.resolve();
    this.lastSeenDoc = doc;
    this.languages.schedule();
    return this.autosave.noteChanged();
  }

  // A large document's text reaches `text` only after a pause in typing; its edits count at once,
  // or a close or a switch right after typing would find nothing unsaved.
  private newEditorSession(): EditorSession {
    const session = createEditorSession();
    session.onTextPending = (pending) => {
      if (session !== this.editorSession) return;
      this.textAhead = pending;
      if (pending) void this.autosave.noteChanged();
    };
    return session;
  }

  setLanguageChoice(language: string): void {
    this.languages.choose(language);
  }

  changeLineEnding = (eol: LineEnding): void => {
    if (eol === this.eol) return;
    this.eol = eol;
    this.autosave.setEol(eol);
  };

  isCurrentDocument(descriptor: Pick<DocumentDescriptor, 'documentId' | 'displayPath'>): boolean {
    return (
      this.session.kind === 'saved' &&
      (this.session.documentId === descriptor.documentId || this.session.path === descriptor.displayPath)
    );
  }

  // ----- switching documents -----

  /** Whether the jotta being left is on disk, kept elsewhere, or left by the user's choice. */
  private async flushBeforeSwitch(): Promise<boolean> {
    for (;;) {
      // What is typed after the text is taken would be dropped with the switch, so the text stays
      // read-only until the flush has answered; a failed flush keeps the document open and editable.
      const release = holdEditorText(this.editorSession);
      try {
        const doc = this.currentDoc();
        // The editor may hold edits that the change tracking has not seen: autosave must hear of them
        // first, or it finds the entry clean and writes nothing.
        await this.trackTextChange(doc);
        await this.autosave.flushBeforeSwitch(doc);
        return true;
      } catch (error) {
        release();
        const way = await wayOutOfRefusedSave(errorMessage(error, 'Could not save the current jotta.'), this.requestSaveAs);
        if (way !== 'kept') return way === 'left';
        // Saved elsewhere, the window shows that file now: a jotta is flushed once more before it goes.
        if (this.session.source !== 'jottas') return true;
      }
    }
  }

  /** Answers the editor session it replaced, or nothing when the user chose to stay. */
  async switchDocument(
    text: string,
    next: DocumentSession,
    language = 'auto',
    detected = 'text'
  ): Promise<EditorSession | undefined> {
    // The new editor state is built before anything of the shown document changes: when that fails
    // (a grammar giving up on the text), the window shows its document exactly as it was. It is
    // built here rather than when the view mounts, so that the saved document is the very same and
    // shares its tree with every later edit.
    const editorSession = this.newEditorSession();
    const doc = createEditorState(editorSession, text, effectiveLanguage(language, detected)).doc;
    if (this.session.source === 'jottas' && !(await this.flushBeforeSwitch())) return undefined;
    resetPageForNextDocument();
    this.goToLineOpen = false;
    this.indentPickerOpen = false;
    this.editorView = undefined;
    this.session.lastSavedDoc = Text.empty;
    const previous = this.editorSession;
    this.languages.reset(language, detected);
    this.editorSession = editorSession;
    next.lastSavedDoc = doc;
    this.session = next;
    this.textAhead = false;
    this.viewRevision += 1;
    this.value = next.lastSavedDoc;
    this.documentLength = next.lastSavedDoc.length;
    this.lineCount = next.lastSavedDoc.lines;
    this.line = this.col = 1;
    this.selectionSize = 0;
    this.indentSelection = { indentMode: 'default', indentSize: settingsStore.defaultIndentSize };
    this.eol = next.lastSavedEol;
    this.encoding = next.lastSavedEncoding;
    this.autosave.reset();
    this.lastSeenDoc = next.lastSavedDoc;
    this.autosave.activateUntitled();
    return previous;
  }

  startUntitledDocument = (): Promise<void> => this.opener.startUntitled();

  openDocument = (descriptor: DocumentDescriptor, lineNumber?: number, options?: OpenOptions): Promise<void> =>
    this.opener.open(descriptor, lineNumber, options);

  // ----- saving -----

  requestSave(request: SaveRequest): Promise<boolean> {
    return this.saves.request(request);
  }

  requestSaveCurrent = (): Promise<boolean> => this.requestSave({ kind: 'save' });

  requestSaveAs = (): Promise<boolean> => this.requestSave({ kind: 'save-as' });

  reloadFromDisk(): Promise<void> {
    return this.opener.reload();
  }

  saveWithEncoding = (encoding: DocumentEncoding): Promise<boolean> =>
    this.requestSave({ kind: 'save-with-encoding', targetEncoding: encoding });

  reopenWithEncoding = (encoding: DocumentEncoding): Promise<boolean> => this.opener.reopenWithEncoding(encoding);

  onDialogClosed(): void {
    this.externalOpen.onDialogClosed();
  }

  // ----- life cycle -----

  private listen = async <T>(event: string, handler: (payload: T) => void): Promise<void> => {
    const unlisten = await listenAppEvent<T>(event, ({ payload }) => handler(payload));
    if (this.gone) unlisten();
    else this.unlisteners.push(unlisten);
  };

  /** Installs the listeners, the lent operations and the start-up sequence. */
  async start(): Promise<void> {
    this.releaseSave = documentSave.lend(this.requestSaveCurrent);
    this.releaseSaveAs = documentSaveAs.lend(this.requestSaveAs);
    const on = this.listen;
    await Promise.all([...this.externalOpen.listen(on), ...this.autosave.listen(on), ...listenToDocumentEvents(on, this)]).catch(
      (error) => console.warn('[EditorPage] Failed to listen to an event:', error)
    );
    await openAtStartup(this);
  }

  stop(): void {
    this.gone = true;
    this.reader.cancel();
    this.languages.cancel();
    this.unlisteners.splice(0).forEach((unlisten) => unlisten());
    this.releaseSave?.();
    this.releaseSaveAs?.();
    resetEditorSession(this.editorSession);
    resetColorSwatchCache();
    this.value = Text.empty;
  }

  requestIndentPicker = (): boolean => {
    if (editorState.fileType === 'csv' && editorState.csv.showTable) return false;
    this.indentPickerOpen = true;
    return true;
  };
}
