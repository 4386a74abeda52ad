import type { DocumentSourceKind } from './types';

/** What the rest of the page reads of the open document; only the document controller writes it. */
export const documentState = $state({
  isDirty: false,
  saveInProgress: false,
  source: undefined as DocumentSourceKind | undefined,
  length: 0,
  /** Lent by the controller while it runs: queues a save of the open document. */
  requestSave: undefined as (() => Promise<boolean>) | undefined
});
