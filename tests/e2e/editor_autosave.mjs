// Typed text lands on disk: a Python snippet typed into a new window becomes a jotta in the notes folder.
import { runChecks, withProgram, sleep } from './lib/webdriver.mjs';
import { editorText, typeLines, waitForEditor, waitForJotta } from './editor_support/editor.mjs';

const snippet = ['import os', 'print(os.path.join("notes", "today.txt"))'];

const failed = await withProgram({}, async (session, { home }) => {
  await waitForEditor(session);
  return runChecks([
    ['a typed Python snippet is saved as a jotta after a pause', async () => {
      await typeLines(session, snippet);
      const shown = await editorText(session);
      if (shown !== snippet.join('\n')) throw new Error(`editor holds ${JSON.stringify(shown)}`);
      await sleep(2000);
      const jotta = await waitForJotta(home, ({ bytes }) => bytes.toString('utf8') === snippet.join('\n'));
      if (!jotta.name.endsWith('.py')) throw new Error(`the jotta is named ${jotta.name}`);
    }]
  ]);
});
process.exit(failed === 0 ? 0 : 1);
