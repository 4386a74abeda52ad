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
  lastSavedValue: string;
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
  lastSavedValue: string;
  lastSavedEol: LineEnding;
  lastSavedEncoding: DocumentEncoding;
}

export type DocumentSession = UntitledSession | SavedSession;

export const sessionKey = (session: DocumentSession) => (session.kind === 'untitled' ? session.key : session.documentId);

export type SaveRequest = { kind: 'save' } | { kind: 'save-as' } | { kind: 'save-with-encoding'; targetEncoding: DocumentEncoding };

export interface IndentSelection {
  indentMode: 'default' | 'spaces' | 'tab';
  indentSize: number;
}
