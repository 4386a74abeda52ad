import { finishProgressLoader, hideLoader, showProgressLoader, stopProgressLoader } from '$lib/state/loader.svelte';
import { rowCountText } from './types';

export const LOADER_ROW_THRESHOLD = 500_000;
export const SELECTION_LOADER_CELLS = 5_000;

const loaderMessages: Record<string, string> = {
  'delete.table.column': 'Deleting column…',
  'delete.table.row': 'Deleting row…',
  'input.table.column-add': 'Adding column…',
  'input.table.row-add': 'Adding row…',
  'move.table.column': 'Moving columns…',
  'move.table.row': 'Moving rows…',
  'undo.table': 'Undoing table change…',
  'redo.table': 'Redoing table change…'
};

/** The loader message of an action on a table of `rows` rows, if it shows one. */
export function loaderMessageFor(userEvent: string, rows: number, selectedCells = 0): string | undefined {
  if (rows < LOADER_ROW_THRESHOLD) return undefined;
  if (userEvent === 'delete.table.selection') return selectedCells >= SELECTION_LOADER_CELLS ? 'Clearing selection…' : undefined;
  return loaderMessages[userEvent];
}

/**
 * Table actions run one after another in the order the user made them; a failed one is logged and
 * the chain goes on, so that waiting for the pending actions always ends.
 */
export class ActionQueue {
  private tail: Promise<unknown> = Promise.resolve();

  run(action: () => Promise<boolean>, loader?: { message: string; rows: number }): Promise<boolean> {
    const sub = loader ? rowCountText(loader.rows) : '';
    const next = this.tail.then(async () => {
      if (loader) showProgressLoader(loader.message, sub, { ceiling: 94, factor: 0.04, minStep: 0.2, interval: 90, graceMs: 300 });
      try {
        const applied = await action();
        if (loader && applied) finishProgressLoader('Table updated', sub, 120);
        else if (loader) {
          stopProgressLoader();
          hideLoader();
        }
        return applied;
      } catch (error) {
        if (loader) {
          stopProgressLoader();
          hideLoader();
        }
        throw error;
      }
    });
    this.tail = next.catch((error) => console.error('Failed to apply CSV table action', error));
    return next.catch(() => false);
  }

  /** Resolves once every action queued so far, and every one queued meanwhile, has ended. */
  async idle(): Promise<void> {
    let seen: Promise<unknown>;
    do {
      seen = this.tail;
      await seen;
    } while (seen !== this.tail);
  }
}
