import { errorMessage, invokeCommand } from '$lib/bridge';
import { appToast } from '$lib/notices/appToast';
import { dialogStore } from '$lib/state/dialogs.svelte';
import type { DocumentDescriptor, Listen } from './types';
import { unsavedChangesGuard } from './unsavedGuard';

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

/** What the drain needs of the window's document. */
export interface ExternalOpenTarget {
  isCurrentDocument(document: DocumentDescriptor): boolean;
  openDocument(document: DocumentDescriptor): Promise<void>;
}

/**
 * Takes the files handed over from outside (a launch, a second launch, a drop) one at a time, while
 * no dialog is open: a request taken while a dialog opened is held until the dialog closes.
 */
export class ExternalOpenDrain {
  /** Whether a hand-over arrived; the window then does not reopen the last document at start. */
  seen = false;
  private ready = false;
  private held: ExternalOpenRequest | undefined;
  private chain: Promise<void> = Promise.resolve();

  constructor(private readonly target: ExternalOpenTarget) {}

  listen(on: Listen): Promise<void>[] {
    return [
      on<null>('files://external-open-pending', () => {
        this.seen = true;
        if (this.ready && dialogStore.active.type === 'none') this.run();
      })
    ];
  }

  /** The window is set up: requests are taken from now on, beginning with those already waiting. */
  start(fallback: string): Promise<void> {
    this.ready = true;
    return this.run(fallback);
  }

  onDialogClosed(): void {
    if (this.ready) this.run();
  }

  run(fallback = 'Could not process the incoming files.'): Promise<void> {
    this.chain = this.chain
      .then(() => this.drain())
      .catch((error) => {
        appToast.error(errorMessage(error, fallback));
      });
    return this.chain;
  }

  private async drain(): Promise<void> {
    if (dialogStore.active.type !== 'none') return;
    for (;;) {
      const result = this.held ?? (await invokeCommand<ExternalOpenRequest | null>('take_external_open_request'));
      if (!result) return;
      if (dialogStore.active.type !== 'none') {
        this.held = result;
        return;
      }
      this.held = undefined;
      this.seen = true;
      reportExternalOpenResult(result);
      const document = result.document;
      if (!document || this.target.isCurrentDocument(document)) continue;
      if (await unsavedChangesGuard()) await this.target.openDocument(document);
    }
  }
}
