import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installCore, settle } from '../../test/core';

vi.mock('$lib/notices/appToast', () => ({ appToast: { error: vi.fn() } }));

const { appToast } = await import('$lib/notices/appToast');
const { dialogStore, openSettingsDialog } = await import('$lib/state/dialogs.svelte');
const { documentSave, documentSaveAs, documentState } = await import('$lib/document/documentState.svelte');
const { unsavedChangesGuard } = await import('$lib/document/unsavedGuard');
const { onWindowCloseRequested } = await import('./closeFlow');

function answerDialog(choice: 'save' | 'discard' | 'cancel') {
  const active = dialogStore.active;
  if (active.type !== 'unsaved-changes') throw new Error(`dialog is ${active.type}`);
  active.resolve(choice);
}

function answerRefusedSave(choice: 'save-as' | 'leave' | 'cancel') {
  const active = dialogStore.active;
  if (active.type !== 'refused-save') throw new Error(`dialog is ${active.type}`);
  active.resolve(choice);
}

let releaseSave: (() => void) | undefined;
let releaseSaveAs: (() => void) | undefined;

beforeEach(() => {
  Object.assign(documentState, { isDirty: true, source: 'local', saveInProgress: false });
  releaseSave?.();
  releaseSave = undefined;
  releaseSaveAs?.();
  releaseSaveAs = undefined;
  dialogStore.active = { type: 'none' };
  vi.mocked(appToast.error).mockClear();
});

describe('unsavedChangesGuard', () => {
  it.each([
    ['a clean local file', { isDirty: false }],
    ['an edited jotta', { source: 'jottas' }]
  ])('lets %s go without asking', async (_, state) => {
    Object.assign(documentState, state);
    await expect(unsavedChangesGuard()).resolves.toBe(true);
    expect(dialogStore.active.type).toBe('none');
  });

  it.each([
    ['cancel', undefined, false],
    ['discard', undefined, true],
    ['save', true, true],
    ['save', false, false]
  ] as const)('answers %s (save succeeds: %s) with %s and closes the dialog', async (choice, saved, expected) => {
    if (saved !== undefined) releaseSave = documentSave.lend(vi.fn(async () => saved));
    const guard = unsavedChangesGuard();
    await settle();
    answerDialog(choice);
    await expect(guard).resolves.toBe(expected);
    expect(dialogStore.active.type).toBe('none');
  });

  it('fails loudly when asked to save while no document lends its save', async () => {
    const guard = unsavedChangesGuard();
    await settle();
    answerDialog('save');
    await expect(guard).rejects.toThrow("The open document's save was used while nothing lent it.");
  });

  it('refuses a second question while the first is open', async () => {
    const first = unsavedChangesGuard();
    await settle();
    await expect(unsavedChangesGuard()).resolves.toBe(false);
    answerDialog('discard');
    await expect(first).resolves.toBe(true);
  });

  it('treats a question pushed aside by another dialog as cancelled, leaving that dialog open', async () => {
    const guard = unsavedChangesGuard();
    await settle();
    openSettingsDialog();
    await expect(guard).resolves.toBe(false);
    expect(dialogStore.active.type).toBe('settings');
  });

  it('waits for a running save and refuses without asking when it fails', async () => {
    documentState.saveInProgress = true;
    releaseSave = documentSave.lend(vi.fn(async () => false));
    await expect(unsavedChangesGuard()).resolves.toBe(false);
    expect(dialogStore.active.type).toBe('none');
  });
});

describe('window close flow', () => {
  it('closes through prepare_close once the guard agrees', async () => {
    const calls = installCore();
    documentState.isDirty = false;
    await onWindowCloseRequested();
    expect(calls.map((call) => call.cmd)).toEqual(['prepare_close']);
  });

  it('keeps the window when the user cancels', async () => {
    const calls = installCore();
    const closing = onWindowCloseRequested();
    await settle();
    answerDialog('cancel');
    await closing;
    expect(calls).toEqual([]);
  });

  it.each([
    ['a sentence', 'Failed to write notes.txt: disk full', 'Failed to write notes.txt: disk full'],
    ['a record', { code: 'x' }, 'Could not save this jotta. The window was kept open.']
  ])('says why a close preparation failed (%s) and keeps the window when the user stays', async (_, error, shown) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const calls = installCore(() => {
      throw error;
    });
    documentState.isDirty = false;
    const closing = onWindowCloseRequested();
    await vi.waitFor(() => expect(dialogStore.active).toMatchObject({ type: 'refused-save', reason: shown }));
    answerRefusedSave('cancel');
    await closing;
    expect(calls.map((call) => call.cmd)).toEqual(['prepare_close']);
    expect(console.error).toHaveBeenCalledWith('Close: prepare_close failed:', error);
  });

  it.each([
    ['keeps the text with Save As', 'save-as', ['prepare_close', 'prepare_close']],
    ['leaves without saving after the confirmation', 'leave', ['prepare_close', 'autosave_flush_before_switch', 'prepare_close']]
  ] as const)('%s, then closes', async (_, choice, sent) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    let refusals = 1;
    const calls = installCore((cmd) => {
      if (cmd === 'prepare_close' && refusals-- > 0) throw 'Autosave authorization no longer matches the active jotta.';
      return null;
    });
    const saveAs = vi.fn(async () => true);
    releaseSaveAs = documentSaveAs.lend(saveAs);
    documentState.isDirty = false;
    const closing = onWindowCloseRequested();
    await vi.waitFor(() => expect(dialogStore.active.type).toBe('refused-save'));
    answerRefusedSave(choice);
    await closing;
    expect(calls.map((call) => call.cmd)).toEqual(sent);
    expect(saveAs).toHaveBeenCalledTimes(choice === 'save-as' ? 1 : 0);
    if (choice === 'leave') expect(calls[1].args).toMatchObject({ discard: true });
  });

  it('keeps the window open when Save As did not keep the text', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const calls = installCore(() => {
      throw 'Disk full.';
    });
    releaseSaveAs = documentSaveAs.lend(vi.fn(async () => false));
    documentState.isDirty = false;
    const closing = onWindowCloseRequested();
    await vi.waitFor(() => expect(dialogStore.active.type).toBe('refused-save'));
    answerRefusedSave('save-as');
    await closing;
    expect(calls.map((call) => call.cmd)).toEqual(['prepare_close']);
    expect(dialogStore.active.type).toBe('none');
  });
});
