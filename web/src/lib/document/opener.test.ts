import { describe, expect, it, vi } from 'vitest';
import { answerRawText, installCoreCommands } from '../../test/core';
import { controllerPerTest } from '../../test/document';
import { createEditorState } from '$lib/editor/session';
import { appToast } from '$lib/notices/appToast';
import type { DocumentController } from './documentController.svelte';

vi.mock('$lib/editor/session', async (original) => {
  const actual = await original<typeof import('$lib/editor/session')>();
  return { ...actual, createEditorState: vi.fn(actual.createEditorState) };
});

const other = { documentId: 'other', generation: 1, displayPath: '/notes/other.txt', source: 'local' } as const;
const note = { documentId: 'note', generation: 1, displayPath: '/notes/runaway.md', source: 'local' } as const;

// Everything the window shows of its document, by identity where the object itself must stay.
function shownDocument(controller: DocumentController) {
  return {
    session: controller.session,
    lastSavedDoc: controller.session.lastSavedDoc,
    editorSession: controller.editorSession,
    language: controller.languages.effective,
    text: controller.currentText(),
    dirty: controller.isDirty,
    readOnly: controller.editorSession.state?.readOnly
  };
}

describe('an open that fails while the editor takes the new text', () => {
  const controller = controllerPerTest();

  it.each([
    ['a local file', () => controller().openDocument(other)],
    ['an untitled buffer', () => controller().startUntitledDocument()]
  ])('leaves %s shown exactly as it was, says why, and flushes nothing', async (_, showFirst) => {
    const calls = installCoreCommands({
      read_file_content: (args) => `raw:${args.documentId}`,
      detect_by_filename: (args) => (String(args.filename).endsWith('.md') ? 'markdown' : null),
      autosave_activate_document: () => ({ eol: 'lf', encoding: 'utf-8' })
    });
    answerRawText('raw:other', 'Another note.\n');
    answerRawText('raw:note', '*x*\n');
    const error = vi.spyOn(appToast, 'error');
    await showFirst();
    const before = shownDocument(controller());
    calls.splice(0);
    const build = vi.mocked(createEditorState);
    const actual = build.getMockImplementation()!;
    build.mockImplementation((session, text, language) => {
      if (language === 'markdown') throw new RangeError('Maximum call stack size exceeded.');
      return actual(session, text, language);
    });

    await controller().openDocument(note);

    expect(error).toHaveBeenCalledWith('Could not open runaway.md. Maximum call stack size exceeded.', expect.anything());
    expect(shownDocument(controller())).toEqual(before);
    expect(calls.filter((call) => call.cmd === 'autosave_flush_before_switch')).toEqual([]);
  });
});
