// Typed text lands on disk: a Python snippet typed into a new window becomes a jotta in the notes folder,
// and with "Reopen last file" the next start shows the note that was made only by typing.
import { makeHome, runChecks, withProgram } from './lib/webdriver.mjs';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { editorText, notesFolder, typeLines, waitForEditor, waitForJotta } from './editor_support/editor.mjs';
import { waitFor } from './lib/webdriver.mjs';
import { CONTROL, invokeTool, pressKeys, waitForPage, waitForSetting } from './shell_support/support.mjs';

// A jotta with exactly `expected`; temporary files of a save in progress come and go, so they are skipped.
function folderHolds(folder, expected) {
  return readdirSync(folder).some((name) => {
    if (name.startsWith('.')) return false;
    try {
      return readFileSync(join(folder, name), 'utf8') === expected;
    } catch {
      return false;
    }
  });
}

const snippet = ['import os', 'print(os.path.join("notes", "today.txt"))'];

const home = makeHome();
invokeTool(home, 'set_app_setting', { key: 'startup_behavior', value: 'last' });
const lastNote = 'reopen me after a restart';
let typedJotta;

let failed = await withProgram({ home }, async (session) => {
  await waitForEditor(session);
  return runChecks([
    ['a typed Python snippet is saved as a jotta after a pause', async () => {
      await typeLines(session, snippet);
      const shown = await editorText(session);
      if (shown !== snippet.join('\n')) throw new Error(`editor holds ${JSON.stringify(shown)}`);
      const jotta = await waitForJotta(home, ({ bytes }) => bytes.toString('utf8') === snippet.join('\n'));
      if (!jotta.name.endsWith('.py')) throw new Error(`the jotta is named ${jotta.name}`);
      const language = await session.evaluate(`document.querySelector('[data-testid="language-mode"]').dataset.detectedLanguage`);
      if (language !== 'python') throw new Error(`the detected language is ${language}`);
    }],

    ['later typing lands in the same jotta', async () => {
      await typeLines(session, ['', 'print("more")']);
      const expected = [...snippet, 'print("more")'].join('\n');
      const folder = notesFolder(home);
      await waitFor(() => folderHolds(folder, expected), {
        timeout: 15000,
        message: 'the jotta to hold the new line'
      });
      const jottas = readdirSync(folder).filter((name) => !name.startsWith('.'));
      if (jottas.length !== 1) throw new Error(`the notes folder holds ${jottas.join(', ')}`);
    }],

    ['a new jotta right after typing first flushes the text typed last', async () => {
      await typeLines(session, ['', '# flushed at once']);
      await pressKeys(session, [CONTROL, 'n']);
      const expected = [...snippet, 'print("more")', '# flushed at once'].join('\n');
      const folder = notesFolder(home);
      await waitFor(() => folderHolds(folder, expected), {
        timeout: 5000,
        message: 'the jotta to hold the last line'
      });
      await waitFor(() => session.evaluate(`document.querySelector('[data-testid="title-file-name"]').textContent === 'New Jotta'`), {
        message: 'the new jotta'
      });
    }],

    ['a note made only by typing is remembered as the last active document', async () => {
      await typeLines(session, [lastNote]);
      typedJotta = await waitForJotta(home, ({ bytes }) => bytes.toString('utf8') === lastNote);
      await waitForSetting(home, 'last_active_file', join(notesFolder(home), typedJotta.name), 10000);
    }]
  ]);
});

failed += await withProgram({ home }, async (session) => {
  await waitForEditor(session);
  return runChecks([
    ['the next start reopens the typed note', async () => {
      if (!typedJotta) throw new Error('no note was typed in the first run');
      await waitForPage(
        session,
        `document.querySelector('[data-testid="title-file-name"]')?.textContent.includes(${JSON.stringify(typedJotta.name)})`,
        `${typedJotta.name} to open`,
        15000
      );
      await waitFor(async () => (await editorText(session)) === lastNote, { message: 'the typed text in the editor' });
    }]
  ]);
});
home.remove();
process.exit(failed === 0 ? 0 : 1);
