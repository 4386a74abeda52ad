/** A file the library sidebar asked the document to open, until that open has finished. */
export interface PendingOpen {
  path: string;
  requestId: number;
}

export const libraryOpen = $state({ pending: undefined as PendingOpen | undefined });

/** Clears the pending open; with a request id only while it is still that request's. */
export function clearPendingOpen(requestId?: number): void {
  if (requestId === undefined || libraryOpen.pending?.requestId === requestId) libraryOpen.pending = undefined;
}
