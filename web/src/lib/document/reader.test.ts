import { describe, expect, it, vi } from 'vitest';
import { answerRawText, installCoreCommands } from '../../test/core';
import { controllerPerTest } from '../../test/document';
import { appToast } from '$lib/notices/appToast';

describe('reading with an encoding question', () => {
  const controller = controllerPerTest();

  it('keeps the shown document when the encoding confirmation is declined', async () => {
    const calls = installCoreCommands({
      read_file_content: () => {
        throw { kind: 'encodingChoiceRequired', suggestedEncoding: 'windows-1252', reason: 'legacySingleByte', message: 'x' };
      }
    });
    const error = vi.spyOn(appToast, 'error');
    controller().text = 'shown text';
    const opening = controller().openDocument({ documentId: 'd', generation: 1, displayPath: '/tmp/legacy.txt', source: 'local' });
    await vi.waitFor(() => expect(controller().reader.pendingConfirmation).toBeDefined());
    expect(controller().reader.pendingConfirmation).toMatchObject({ fileName: 'legacy.txt', encoding: 'windows-1252', reason: 'legacySingleByte' });
    controller().reader.resolveEncodingConfirmation(false);
    await opening;
    expect(controller().text).toBe('shown text');
    expect(controller().session.kind).toBe('untitled');
    expect(calls.filter((call) => call.cmd === 'read_file_content')).toHaveLength(1);
    expect(error).not.toHaveBeenCalled();
  });

  it('opens a confirmed legacy file with LF breaks and the line ending the core reports', async () => {
    let reads = 0;
    installCoreCommands({
      read_file_content: (args) => {
        reads += 1;
        if (args.encoding === null) throw { kind: 'encodingChoiceRequired', suggestedEncoding: 'windows-1252', reason: 'legacySingleByte' };
        return 'raw';
      },
      detect_by_filename: () => null,
      autosave_activate_document: () => ({ eol: 'crlf', encoding: 'windows-1252' })
    });
    // The read answers raw bytes, which travel as an ArrayBuffer.
    answerRawText('raw', 'Café\r\nnaïve\r');
    const opening = controller().openDocument({ documentId: 'd', generation: 1, displayPath: '/tmp/legacy.txt', source: 'local' });
    await vi.waitFor(() => expect(controller().reader.pendingConfirmation).toBeDefined());
    controller().reader.resolveEncodingConfirmation(true);
    await opening;
    expect(reads).toBe(2);
    expect(controller().text).toBe('Café\nnaïve\n');
    expect({ eol: controller().eol, encoding: controller().encoding, dirty: controller().isDirty }).toEqual({ eol: 'crlf', encoding: 'windows-1252', dirty: false });
  });
});

describe('a file that cannot be opened', () => {
  const controller = controllerPerTest();

  it.each([
    ['This appears to be a binary file, not a text document.', 'Could not open image.bin. This appears to be a binary file, not a text document.'],
    [{ kind: 'io', message: 'UTF-32 files are not supported.' }, 'Could not open image.bin. UTF-32 files are not supported.'],
    [{ kind: 'io' }, 'Could not open image.bin.']
  ])('names the file in one notice per file (%j)', async (failure, notice) => {
    installCoreCommands({
      read_file_content: () => {
        throw failure;
      }
    });
    const error = vi.spyOn(appToast, 'error');
    controller().text = 'shown text';
    await controller().openDocument({ documentId: 'b', generation: 1, displayPath: '/tmp/pictures/image.bin', source: 'local' });
    expect(error).toHaveBeenCalledWith(notice, { id: 'open-failed:/tmp/pictures/image.bin' });
    expect(controller().text).toBe('shown text');
  });
});
