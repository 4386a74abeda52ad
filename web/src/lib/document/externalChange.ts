import { appToast } from '$lib/notices/appToast';

/** The core's answer to a save over a file that another program changed since this window read or wrote it. */
export const CHANGED_ON_DISK = 'The file was changed on disk by another program since it was opened or last saved.';

export const isChangedOnDisk = (error: unknown): boolean => error === CHANGED_ON_DISK;

/** The core's answer to a save of a local file that another program deleted or moved away. */
export const GONE_FROM_DISK = 'The file was deleted or moved by another program since it was opened or last saved.';

export const isGoneFromDisk = (error: unknown): boolean => error === GONE_FROM_DISK;

export interface ExternalChangeChoices {
  /** Writes the editor's text over the other program's. */
  overwrite: () => void;
  /** Replaces the editor's text with the file's. */
  reload: () => void;
}

/**
 * Asks what to keep, in one notice that stays until answered: Overwrite, Reload from disk, or
 * closing it (cancel: nothing is written, the editor keeps its text). A second ask replaces it.
 */
export function askAboutExternalChange(choices: ExternalChangeChoices): void {
  appToast.warning(`${CHANGED_ON_DISK} Keep your text or the file's?`, {
    id: 'changed-on-disk',
    duration: Number.POSITIVE_INFINITY,
    action: { label: 'Overwrite', onClick: choices.overwrite },
    cancel: { label: 'Reload from disk', onClick: choices.reload }
  });
}

export interface GoneFileChoices {
  /** Writes the editor's text where the file was. */
  saveAgain: () => void;
  /** Lets the user choose another place. */
  saveAs: () => void;
}

/** Asks where to keep the text of a file that is gone, in one notice that stays until answered. */
export function askAboutGoneFile(choices: GoneFileChoices): void {
  appToast.warning(`${GONE_FROM_DISK} Save your text there again?`, {
    id: 'gone-from-disk',
    duration: Number.POSITIVE_INFINITY,
    action: { label: 'Save again', onClick: choices.saveAgain },
    cancel: { label: 'Save As…', onClick: choices.saveAs }
  });
}
