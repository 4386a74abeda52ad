import { detectByFilename, invokeCommand } from '$lib/bridge';
import { fileNameOf } from './text';
import type { OpenDocument } from './types';

const DETECT_DELAY = 1000;

/** The language shown: the choice, or while that is "auto", the detected one. */
export const effectiveLanguage = (choice: string, detected: string): string => (choice === 'auto' ? detected : choice);

/**
 * The document's language: the user's choice, or while that is "auto", the language detected from
 * the text a moment after typing stops (or implied by the file's name).
 */
export class LanguageChoice {
  choice = $state('auto');
  detected = $state('text');
  effective = $derived(effectiveLanguage(this.choice, this.detected));
  private timer: ReturnType<typeof setTimeout> | undefined;

  /** A late answer for a document the window has left is dropped; `onChoice` hears every new choice. */
  constructor(
    private readonly document: Pick<OpenDocument, 'key' | 'currentDoc' | 'currentText'>,
    private readonly onChoice: (language: string) => void
  ) {}

  /** A new document: its choice and detection, with nothing pending of the one before. */
  reset(choice: string, detected: string): void {
    this.cancel();
    this.choice = choice;
    this.detected = detected;
  }

  cancel(): void {
    clearTimeout(this.timer);
    this.timer = undefined;
  }

  /** Detects the language of the text a while after the last change, unless the user chose one. */
  schedule(): void {
    this.cancel();
    if (this.choice !== 'auto' || this.document.currentDoc().length === 0) return;
    const key = this.document.key;
    this.timer = setTimeout(async () => {
      this.timer = undefined;
      try {
        const detected = await invokeCommand<string | null>('detect_language', { content: this.document.currentText(), filename: null });
        if (detected && this.document.key === key && this.choice === 'auto') this.detected = detected;
      } catch (error) {
        console.warn('[Language] Detection failed:', error);
      }
    }, DETECT_DELAY);
  }

  choose(language: string): void {
    if (language === this.choice) return;
    this.choice = language;
    this.onChoice(language);
    if (language === 'auto') this.schedule();
    else this.cancel();
  }

  /** A language known for certain (a file name's, a transformation's output) becomes the choice. */
  adopt(language: string): void {
    this.detected = language;
    this.choose(language);
  }

  /** A guess of the core for a text it saved, taken while the language follows detection. */
  adoptGuess(language: string | null | undefined): void {
    if (this.choice === 'auto' && language) this.detected = language;
  }

  /** The language a saved file's name implies becomes the choice, if the document is still the one saved. */
  async followFileName(path: string, stillCurrent: () => boolean): Promise<void> {
    try {
      const language = await detectByFilename(fileNameOf(path));
      if (language && stillCurrent()) this.adopt(language);
    } catch (error) {
      console.warn('[Language] File-name detection failed:', error);
    }
  }
}
