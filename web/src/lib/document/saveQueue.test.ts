import { describe, expect, it, vi } from 'vitest';
import { Text } from '@codemirror/state';
import { installCoreCommands, settle } from '../../test/core';
import { controllerPerTest } from '../../test/document';
import { appToast } from '$lib/notices/appToast';
import { documentState } from './documentState.svelte';
import { CHANGED_ON_DISK, GONE_FROM_DISK } from './externalChange';

describe('save queue', () => {
  const controller = controllerPerTest();

  it('saves an untitled buffer once when Save is pressed twice quickly', async () => {
    let release: () => void = () => {};
    const calls = installCoreCommands({
      save_untitled_jotta: () =>
        new Promise((resolve) => {
          release = () => resolve({ path: '/notes/hello.py', documentId: 'doc-1', documentGeneration: 1, detectedLanguage: 'python' });
        })
    });
    controller().text = 'print("hello")';
    const first = controller().requestSave({ kind: 'save' });
    const second = controller().requestSave({ kind: 'save' });
    await settle();
    release();
    expect(await first).toBe(true);
    expect(await second).toBe(true);
    expect(calls.filter((call) => call.cmd === 'save_untitled_jotta')).toHaveLength(1);
    expect(controller().session).toMatchObject({ kind: 'saved', documentId: 'doc-1' });
    expect(controller().session.lastSavedDoc.toString()).toBe('print("hello")');
    expect(documentState.saveInProgress).toBe(false);
  });

  it('writes a waiting change of encoding only in its newest form, and skips a waiting save with nothing new', async () => {
    let release: () => void = () => {};
    const calls = installCoreCommands({
      write_file_content: (args) =>
        new Promise((resolve) => {
          const answer = { documentId: 'l', generation: 1, displayPath: '/a.txt', source: 'local' };
          if (args.encoding === 'utf-8') release = () => resolve(answer);
          else resolve(answer);
        })
    });
    controller().session = { kind: 'saved', documentId: 'l', documentGeneration: 1, path: '/a.txt', source: 'local', lastSavedDoc: Text.of(['a']), lastSavedEol: 'lf', lastSavedEncoding: 'utf-8' };
    controller().text = 'ab';
    const first = controller().requestSave({ kind: 'save' });
    void controller().saveWithEncoding('utf-16le');
    void controller().saveWithEncoding('windows-1252');
    void controller().requestSave({ kind: 'save' });
    await settle();
    expect(documentState.saveInProgress).toBe(true);
    release();
    expect(await first).toBe(true);
    expect(calls.filter((call) => call.cmd === 'write_file_content').map((call) => call.args.encoding)).toEqual(['utf-8', 'windows-1252']);
    expect(documentState.saveInProgress).toBe(false);
  });

  it('asks before writing over a file another program changed, then overwrites or reloads as answered', async () => {
    const warning = vi.spyOn(appToast, 'warning');
    const calls = installCoreCommands({
      write_file_content: (args) => {
        if (!args.overwrite) throw CHANGED_ON_DISK;
        return { documentId: 'l', generation: 1, displayPath: '/a.txt', source: 'local' };
      }
    });
    controller().session = { kind: 'saved', documentId: 'l', documentGeneration: 1, path: '/a.txt', source: 'local', lastSavedDoc: Text.of(['a']), lastSavedEol: 'lf', lastSavedEncoding: 'utf-8' };
    controller().text = 'mine';
    expect(await controller().requestSave({ kind: 'save' })).toBe(false);
    expect(warning).toHaveBeenCalledTimes(1);
    const options = warning.mock.calls[0][1] as unknown as { action: { onClick: () => void }; cancel: { onClick: () => void } };
    expect(controller().session.lastSavedDoc.toString()).toBe('a');

    options.action.onClick();
    await settle();
    const writes = calls.filter((call) => call.cmd === 'write_file_content');
    expect(writes.map((call) => [call.args.content, call.args.overwrite])).toEqual([['mine', false], ['mine', true]]);
    expect(controller().session.lastSavedDoc.toString()).toBe('mine');

    const reload = vi.spyOn(controller(), 'reloadFromDisk').mockResolvedValue();
    options.cancel.onClick();
    expect(reload).toHaveBeenCalledTimes(1);
    warning.mockRestore();
  });

  it('asks before bringing back a file another program deleted, then saves it there again or through Save As', async () => {
    const warning = vi.spyOn(appToast, 'warning');
    const calls = installCoreCommands({
      write_file_content: (args) => {
        if (!args.overwrite && args.documentId === 'l') throw GONE_FROM_DISK;
        return { documentId: args.documentId, generation: 1, displayPath: `/${args.documentId}.txt`, source: 'local' };
      },
      pick_save_document: () => ({ documentId: 'elsewhere', generation: 1, displayPath: '/elsewhere.txt', source: 'local' })
    });
    controller().session = { kind: 'saved', documentId: 'l', documentGeneration: 1, path: '/l.txt', source: 'local', lastSavedDoc: Text.of(['a']), lastSavedEol: 'lf', lastSavedEncoding: 'utf-8' };
    controller().text = 'mine';
    expect(await controller().requestSave({ kind: 'save' })).toBe(false);
    expect(warning).toHaveBeenCalledWith(expect.stringContaining(GONE_FROM_DISK), expect.anything());
    const options = warning.mock.calls[0][1] as unknown as { action: { onClick: () => void }; cancel: { onClick: () => void } };

    options.action.onClick();
    await vi.waitFor(() => expect(controller().session.lastSavedDoc.toString()).toBe('mine'));
    controller().text = 'mine, later';
    options.cancel.onClick();
    await vi.waitFor(() => expect(controller().session).toMatchObject({ documentId: 'elsewhere' }));
    const writes = calls.filter((call) => call.cmd === 'write_file_content');
    expect(writes.map((call) => [call.args.documentId, call.args.content, call.args.overwrite])).toEqual([
      ['l', 'mine', false],
      ['l', 'mine', true],
      ['elsewhere', 'mine, later', false]
    ]);
    warning.mockRestore();
  });
});
