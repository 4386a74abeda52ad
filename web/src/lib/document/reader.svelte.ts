import { invokeCommand, invokeForText } from '$lib/bridge';
import { hideLoader, setLoaderMessage, showProgressLoader, stopProgressLoader } from '$lib/state/loader.svelte';
import { isDocumentEncoding, type DocumentEncoding } from '$lib/state/settings.svelte';
import { fileNameOf, normaliseLineBreaks } from './text';
import type { DocumentDescriptor } from './types';

interface EncodingChoiceRequired {
  kind: 'encodingChoiceRequired';
  suggestedEncoding: string;
  reason: string;
}

export interface PendingConfirmation {
  fileName: string;
  encoding: DocumentEncoding;
  reason: string;
  resolve: (answer: boolean) => void;
}

/** One read; it stops counting once a newer read or a cancel has begun. */
export interface ReadTicket {
  id: number;
  current: () => boolean;
}

export interface ReadResult {
  text: string;
  /** The encoding the user confirmed or asked for; unset when the core chose. */
  encoding: DocumentEncoding | undefined;
}

const yieldToPage = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

function isEncodingChoice(error: unknown): error is EncodingChoiceRequired {
  return !!error && typeof error === 'object' && (error as { kind?: unknown }).kind === 'encodingChoiceRequired';
}

// Only these two guesses are worth a question; any other refusal is the read's error.
function askableChoice(error: unknown): (EncodingChoiceRequired & { suggestedEncoding: DocumentEncoding }) | undefined {
  if (!isEncodingChoice(error) || !isDocumentEncoding(error.suggestedEncoding)) return undefined;
  if (error.reason !== 'legacySingleByte' && error.reason !== 'bomlessUtf16') return undefined;
  return error as EncodingChoiceRequired & { suggestedEncoding: DocumentEncoding };
}

/**
 * Reads a document's text for the editor: the progress shown meanwhile, the question about an
 * encoding the core could only guess, and the cancelling of a read that a newer one replaced.
 */
export class DocumentReader {
  pendingConfirmation: PendingConfirmation | undefined = $state.raw();
  private counter = 0;

  /** Starts a read; any read before it, and its open question, no longer count. */
  begin(): ReadTicket {
    this.resolveEncodingConfirmation(false);
    this.counter += 1;
    const id = this.counter;
    return { id, current: () => id === this.counter };
  }

  cancel(): void {
    this.begin();
    invokeCommand('cancel_file_read').catch(() => {});
    stopProgressLoader();
    hideLoader();
  }

  requestEncodingConfirmation(fileName: string, encoding: DocumentEncoding, reason: string): Promise<boolean> {
    this.resolveEncodingConfirmation(false);
    return new Promise((resolve) => {
      this.pendingConfirmation = { fileName, encoding, reason, resolve };
    });
  }

  resolveEncodingConfirmation(answer: boolean): void {
    const pending = this.pendingConfirmation;
    if (!pending) return;
    this.pendingConfirmation = undefined;
    pending.resolve(answer);
  }

  /**
   * The document's text with LF line breaks, or undefined when the user declined the encoding or the
   * read was replaced. Leaves the loader showing "Loading into editor…" for the caller to finish.
   */
  async read(descriptor: DocumentDescriptor, ticket: ReadTicket, encoding?: DocumentEncoding): Promise<ReadResult | undefined> {
    const fileName = fileNameOf(descriptor.displayPath);
    const readAs = (chosen: DocumentEncoding | undefined) => {
      showProgressLoader('Reading file…', fileName, { ceiling: 65, factor: 0.06, minStep: 0.3, interval: 80, startAt: 5 });
      return invokeForText('read_file_content', {
        documentId: descriptor.documentId,
        documentGeneration: descriptor.generation,
        requestId: ticket.id,
        encoding: chosen ?? null
      });
    };
    let raw: string;
    try {
      raw = await readAs(encoding);
    } catch (error) {
      const choice = encoding === undefined ? askableChoice(error) : undefined;
      if (!choice) throw error;
      if (!ticket.current()) return undefined;
      stopProgressLoader();
      hideLoader();
      const confirmed = await this.requestEncodingConfirmation(fileName, choice.suggestedEncoding, choice.reason);
      if (!confirmed || !ticket.current()) return undefined;
      encoding = choice.suggestedEncoding;
      raw = await readAs(encoding);
    }
    if (!ticket.current()) return undefined;
    stopProgressLoader();
    setLoaderMessage('Loading into editor…', fileName, 80);
    await yieldToPage();
    if (!ticket.current()) return undefined;
    return { text: normaliseLineBreaks(raw), encoding };
  }
}
