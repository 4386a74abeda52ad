import { describe, expect, it, vi } from 'vitest';
import { appToast } from '$lib/notices/appToast';
import { reportExternalOpenResult } from './externalOpen';

describe('files from outside', () => {
  it.each([
    [{ skippedCount: 1, acceptedCount: 1, newlyTrackedCount: 1 }, 'warning', '1 file could not be opened because it was invalid, unavailable, or too large.'],
    [{ skippedCount: 2, acceptedCount: 0, newlyTrackedCount: 0 }, 'warning', '2 files could not be opened because they were invalid, unavailable, or too large.'],
    [{ skippedCount: 0, acceptedCount: 2, newlyTrackedCount: 2, document: null }, 'error', 'The files were added to the library, but the last file could not be opened.'],
    [{ skippedCount: 0, acceptedCount: 3, newlyTrackedCount: 3 }, 'success', '3 files were added to the library.']
  ])('%j', (counts, kind, message) => {
    const spy = vi.spyOn(appToast, kind as 'warning');
    const document = { documentId: 'd', generation: 1, displayPath: '/a', source: 'local' as const };
    reportExternalOpenResult({ document, requestedCount: 3, ...counts } as never);
    expect(spy).toHaveBeenCalledWith(message);
  });

  it('shows nothing for one newly tracked file that opened', () => {
    const spies = (['warning', 'error', 'success'] as const).map((kind) => vi.spyOn(appToast, kind));
    reportExternalOpenResult({ document: { documentId: 'd', generation: 1, displayPath: '/a', source: 'local' }, requestedCount: 1, acceptedCount: 1, newlyTrackedCount: 1, skippedCount: 0 });
    spies.forEach((spy) => expect(spy).not.toHaveBeenCalled());
  });
});

describe('taking files from outside', () => {
  it('holds a request taken while a dialog is open and opens it once the dialog closes', async () => {
    const { ExternalOpenDrain } = await import('./externalOpen');
    const { dialogStore, openAbout, closeDialog } = await import('$lib/state/dialogs.svelte');
    const { installCoreCommands } = await import('../../test/core');
    const document = { documentId: 'd', generation: 1, displayPath: '/tmp/a.txt', source: 'local' as const };
    let waiting = 1;
    const calls = installCoreCommands({
      take_external_open_request: () => {
        if (waiting === 0) return null;
        waiting -= 1;
        // The dialog opens while the request is on its way.
        openAbout();
        return { document, requestedCount: 1, acceptedCount: 1, newlyTrackedCount: 1, skippedCount: 0 };
      }
    });
    const opened: string[] = [];
    const drain = new ExternalOpenDrain({ isCurrentDocument: () => false, openDocument: async (d) => void opened.push(d.displayPath) });
    await drain.start('failed');
    expect(opened).toEqual([]);
    expect(drain.seen).toBe(false);
    closeDialog();
    drain.onDialogClosed();
    await vi.waitFor(() => expect(opened).toEqual(['/tmp/a.txt']));
    expect(dialogStore.active.type).toBe('none');
    expect(drain.seen).toBe(true);
    // The held request was opened from the page's hold, not taken from the core a second time.
    expect(calls.filter((call) => call.cmd === 'take_external_open_request')).toHaveLength(2);
  });
});
