import { describe, expect, it, vi } from 'vitest';
import { Text } from '@codemirror/state';
import { emitCoreEvent, installCore, installCoreCommands, settle } from '../../test/core';
import { controllerPerTest } from '../../test/document';
import { appToast } from '$lib/notices/appToast';

const doc = (text: string) => Text.of(text.split('\n'));

describe('autosave client', () => {
  const controller = controllerPerTest();

  it('raises the edit generation of a jotta with every change and never of a local file', async () => {
    const calls = installCore();
    controller().trackTextChange(doc('a'));
    controller().trackTextChange(doc('ab'));
    controller().trackTextChange(doc('ab'));
    await settle();
    expect(calls.filter((call) => call.cmd === 'autosave_notify_changed').map((call) => call.args.generation)).toEqual([1, 2]);
    controller().session = { kind: 'saved', documentId: 'l', documentGeneration: 1, path: '/a.txt', source: 'local', lastSavedDoc: doc('ab'), lastSavedEol: 'lf', lastSavedEncoding: 'utf-8' };
    controller().text = 'abc';
    controller().trackTextChange(doc('abc'));
    await settle();
    expect(calls.filter((call) => call.cmd === 'autosave_notify_changed')).toHaveLength(2);
    expect(controller().isDirty).toBe(true);
  });

  it('asks what to keep when autosave of the shown jotta stopped on a change by another program', async () => {
    const warning = vi.spyOn(appToast, 'warning');
    const calls = installCore();
    await controller().start();
    controller().session = { kind: 'saved', documentId: 'j-1', documentGeneration: 1, path: '/notes/a.txt', source: 'jottas', lastSavedDoc: doc('a'), lastSavedEol: 'lf', lastSavedEncoding: 'utf-8' };
    controller().text = 'mine';
    emitCoreEvent('autosave://external-change', { documentId: 'j-2', message: 'x' });
    expect(warning).not.toHaveBeenCalled();
    emitCoreEvent('autosave://external-change', { documentId: 'j-1', message: 'x' });
    expect(warning).toHaveBeenCalledTimes(1);
    (warning.mock.calls[0][1] as unknown as { action: { onClick: () => void } }).action.onClick();
    await settle();
    expect(calls.find((call) => call.cmd === 'write_file_content')?.args).toMatchObject({ documentId: 'j-1', content: 'mine', overwrite: true });
    warning.mockRestore();
  });

  it('answers a content request, adopts the jotta the core created from it and reopens it next start', async () => {
    const calls = installCore();
    await controller().start();
    controller().text = 'first words';
    controller().trackTextChange();
    emitCoreEvent('autosave://request-content', { requestId: 7 });
    await settle();
    expect(calls.find((call) => call.cmd === 'autosave_submit_content')?.args).toEqual({ requestId: 7, generation: 1, content: 'first words' });
    controller().text = 'first words and more';
    emitCoreEvent('autosave://document-created', { path: '/notes/first.txt', documentId: 'j-1', documentGeneration: 1, detectedLanguage: 'text' });
    expect(controller().session).toMatchObject({ kind: 'saved', documentId: 'j-1', source: 'jottas' });
    expect(controller().session.lastSavedDoc.toString()).toBe('first words');
    emitCoreEvent('autosave://document-created', { path: '/notes/other.txt', documentId: 'j-2', documentGeneration: 1 });
    expect(controller().session).toMatchObject({ documentId: 'j-1' });
    await settle();
    expect(calls.filter((call) => call.cmd === 'set_last_active_document').map((call) => call.args)).toEqual([
      { documentId: 'j-1', documentGeneration: 1 }
    ]);
  });

  it('starts autosave of the first buffer with the line ending and encoding the settings give', async () => {
    const calls = installCoreCommands({ get_all_settings: () => ({ default_line_ending: 'crlf', default_encoding: 'windows-1252' }) });
    await controller().start();
    expect({ eol: controller().eol, encoding: controller().encoding }).toEqual({ eol: 'crlf', encoding: 'windows-1252' });
    expect(calls.filter((call) => call.cmd === 'autosave_activate_untitled').map((call) => call.args)).toEqual([
      { languageHint: 'auto', eol: 'crlf', encoding: 'windows-1252' }
    ]);
  });
});
