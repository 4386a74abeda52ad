import { afterEach, describe, expect, it, vi } from 'vitest';
import { Text } from '@codemirror/state';
import { installCore, settle } from '../../test/core';
import { controllerPerTest } from '../../test/document';
import { appToast } from '$lib/notices/appToast';
import { editorState } from '$lib/state/editorState.svelte';
import { duplicateEntry } from './fileActions';
import type { LibrarySource } from './types';

const entry = (path: string, source: LibrarySource) => ({
  path,
  file_name: path.split('/').pop()!,
  source,
  document_id: `id-${path}`,
  document_generation: 1
});

describe('duplicate from the sidebar', () => {
  const controller = controllerPerTest();
  afterEach(() => {
    editorState.currentFilePath = undefined;
    vi.restoreAllMocks();
  });

  // The open document has the text "typed" on screen and "on disk" in the file.
  async function openWithTyping(path: string, source: LibrarySource, failWrite = false) {
    const calls = installCore((cmd) => {
      if (cmd === 'write_file_content') {
        if (failWrite) throw 'Disk full.';
        return { documentId: `id-${path}`, generation: 1, displayPath: path, fileName: 'x', source, writable: true };
      }
      if (cmd.startsWith('duplicate_')) return { documentId: 'copy', generation: 1, displayPath: '/notes/copy.md', source: 'jottas' };
      return null;
    });
    await controller().start();
    controller().session = { kind: 'saved', documentId: `id-${path}`, documentGeneration: 1, path, source, lastSavedDoc: Text.of(['on disk']), lastSavedEol: 'lf', lastSavedEncoding: 'utf-8' };
    controller().text = 'typed';
    editorState.currentFilePath = path;
    calls.length = 0;
    return calls;
  }

  it.each([
    { name: 'the open jotta is written before it is copied', open: '/notes/a.md', source: 'jottas', duplicated: '/notes/a.md', commands: ['write_file_content', 'duplicate_file'] },
    { name: 'another jotta is copied as it is', open: '/notes/a.md', source: 'jottas', duplicated: '/notes/b.md', commands: ['duplicate_file'] },
    { name: 'an open local file is never saved unasked', open: '/home/u/a.txt', source: 'local', duplicated: '/home/u/a.txt', commands: ['duplicate_local_file_as_jotta'] }
  ] as const)('$name', async ({ open, source, duplicated, commands }) => {
    const calls = await openWithTyping(open, source);
    await duplicateEntry(entry(duplicated, source), source === 'local');
    await settle();
    expect(calls.map((call) => call.cmd).filter((cmd) => cmd === 'write_file_content' || cmd.startsWith('duplicate_'))).toEqual(commands);
    if (commands.length === 2) expect(calls[0].args).toMatchObject({ documentId: `id-${open}`, content: 'typed' });
  });

  it('makes no copy without the last keystrokes when writing them fails', async () => {
    const error = vi.spyOn(appToast, 'error');
    const calls = await openWithTyping('/notes/a.md', 'jottas', true);
    await duplicateEntry(entry('/notes/a.md', 'jottas'), false);
    await settle();
    expect(calls.map((call) => call.cmd)).not.toContain('duplicate_file');
    expect(error).toHaveBeenCalledWith('Disk full.');
  });
});
