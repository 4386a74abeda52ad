import { Lent } from '$lib/state/lent.svelte';
import type { DocumentSourceKind } from './types';

/** What the rest of the page reads of the open document; only the document controller writes it. */
export const documentState = $state({
  isDirty: false,
  saveInProgress: false,
  source: undefined as DocumentSourceKind | undefined,
  length: 0
});

/** Queues a save of the open document; lent by its controller while it runs. */
export const documentSave = new Lent<() => Promise<boolean>>('The open document\'s save');

/** Save As of the open document (answers whether it was saved); lent by its controller while it runs. */
export const documentSaveAs = new Lent<() => Promise<boolean>>("The open document's Save As");
