// Closing the window with text that autosave has not written yet: the close waits for the text to
// reach the notes folder, and only then does the window (and with it the program) go.
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { runChecks, withProgram, waitFor } from './lib/webdriver.mjs';
import { click } from './shell_support/support.mjs';
import { editorText, notesFolder, typeLines, waitForEditor } from './editor_support/editor.mjs';

const lines = ['Closing note', 'written only by the close flush'];

const jottas = (home) => {
  try {
    return readdirSync(notesFolder(home))
      .filter((name) => !name.startsWith('.'))
      .map((name) => readFileSync(join(notesFolder(home), name), 'utf8'));
  } catch {
    return [];
  }
};

const failed = await withProgram({}, async (session, { home }) => {
  await waitForEditor(session);
  return runChecks([
    ['unsaved text is on disk when the closed window is gone', async () => {
      await typeLines(session, lines);
      if ((await editorText(session)) !== lines.join('\n')) throw new Error('the editor does not hold the typed text');
      // Well within the 1.5 s pause after which autosave would write it by itself.
      await click(session, '[data-testid="window-close"]');
      await waitFor(() => session.executeScript('return 1;').then(() => false, () => true), {
        timeout: 10000,
        interval: 20,
        message: 'the window to close'
      });
      const onDisk = jottas(home);
      if (onDisk.length !== 1 || onDisk[0] !== lines.join('\n')) {
        throw new Error(`the notes folder holds ${JSON.stringify(onDisk)}`);
      }
    }]
  ]);
});
process.exit(failed === 0 ? 0 : 1);
