/** What the shown table lends the rest of the page. */
export const csvTableState: {
  /** Commits the cell being edited and waits until the table has applied every queued change. */
  settle: (() => Promise<void>) | undefined;
} = { settle: undefined };
