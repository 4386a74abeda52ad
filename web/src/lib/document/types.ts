import type { Text } from '@codemirror/state';
import type { DocumentEncoding, LineEnding } from '$lib/state/settings.svelte';

export type DocumentSourceKind = 'jottas' | 'local';

export interface DocumentDescriptor {
  documentId: string;
  generation: number;
  displayPath: string;
  fileName?: string;
  source: DocumentSourceKind;
  writable?: boolean;
}

export interface UntitledSession {
  kind: 'untitled';
  key: string;
  createdAt: number;
  lastSavedDoc: Text;
  lastSavedEol: LineEnding;
  lastSavedEncoding: DocumentEncoding;
  source: 'jottas';
}

export interface SavedSession {
  kind: 'saved';
  documentId: string;
  documentGeneration: number;
  path: string;
  source: DocumentSourceKind;
  /** The editor document last written; compared with `Text.eq`, which skips the parts edits share. */
  lastSavedDoc: Text;
  lastSavedEol: LineEnding;
  lastSavedEncoding: DocumentEncoding;
}

export type DocumentSession = UntitledSession | SavedSession;

export const sessionKey = (session: DocumentSession) => (session.kind === 'untitled' ? session.key : session.documentId);

/** `overwrite`: the user chose to replace a file that another program changed meanwhile. */
export type SaveRequest =
  | { kind: 'save'; overwrite?: boolean }
  | { kind: 'save-as' }
  | { kind: 'save-with-encoding'; targetEncoding: DocumentEncoding };

/** What the document's flows need of the open document; the controller provides it. */
export interface OpenDocument {
  readonly session: DocumentSession;
  readonly key: string;
  /** The user's language choice, "auto" included. */
  readonly language: string;
  readonly eol: LineEnding;
  readonly encoding: DocumentEncoding;
  currentDoc(): Text;
  currentText(): string;
  /** Brings the text of another view of the document into the editor before a save. */
  prepareSave?(): Promise<void>;
  adoptSaved(saved: Omit<SavedSession, 'kind'>): void;
  /** A language the core guessed for a jotta it saved, or the one its new file name implies. */
  adoptSavedLanguage(path: string, guessed?: string | null): void;
  focusEditor(): void;
  /** Reads the saved document's file again, replacing the editor's text. */
  reloadFromDisk(): Promise<void>;
  /** Queues a save of the open document. */
  requestSave(request: SaveRequest): Promise<boolean>;
}

/** Subscribes to a core event for as long as the document's controller runs. */
export type Listen = <T>(event: string, handler: (payload: T) => void) => Promise<void>;
