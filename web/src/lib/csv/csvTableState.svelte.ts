import { Lent } from '$lib/state/lent.svelte';

/** What the shown table lends the menus, the header's buttons and the close flow. */
export interface TableActions {
  copy: () => Promise<boolean>;
  undo: () => void;
  redo: () => void;
  /** Commits the cell being edited and waits until the table has applied every queued change. */
  settle: () => Promise<void>;
}

export const tableActions = new Lent<TableActions>('The CSV table');

/** Switches between table and text (the header's buttons); lent by the open document. */
export const tableSwitch = new Lent<(show: boolean) => void | Promise<void>>('The switch between table and text');
