import type { DocumentDescriptor } from './types';
import { appToast } from '$lib/notices/appToast';

export interface ExternalOpenRequest {
  document: DocumentDescriptor | null;
  requestedCount: number;
  acceptedCount: number;
  newlyTrackedCount: number;
  skippedCount: number;
}

/** Tells the user, in at most one notice, what became of files handed over from outside. */
export function reportExternalOpenResult(result: ExternalOpenRequest): void {
  const skipped = result.skippedCount;
  if (skipped > 0) {
    appToast.warning(
      `${skipped} ${skipped === 1 ? 'file' : 'files'} could not be opened because ${skipped === 1 ? 'it was' : 'they were'} invalid, unavailable, or too large.`
    );
  } else if (result.acceptedCount > 0 && !result.document) {
    appToast.error('The files were added to the library, but the last file could not be opened.');
  } else if (result.newlyTrackedCount > 1) {
    appToast.success(`${result.newlyTrackedCount} files were added to the library.`);
  }
}
