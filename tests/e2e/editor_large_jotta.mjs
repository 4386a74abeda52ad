// The text of a large jotta reaches the page only after a pause in typing; an edit followed at once
// by a new jotta must still be flushed into the jotta's file.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, runChecks, waitFor, withProgram } from './lib/webdriver.mjs';
import { CONTROL, findElement, pressKeys } from './shell_support/support.mjs';
import { notesFolder, waitForEditor } from './editor_support/editor.mjs';

const HOME_KEY = '\uE011';
const home = makeHome();
mkdirSync(notesFolder(home), { recursive: true });
const file = join(notesFolder(home), 'big.txt');
// 50,000 lines of 100 units: exactly the size from which the editor defers its text.
const original = `${'a'.repeat(99)}\n`.repeat(50_000);
writeFileSync(file, original);

const titleIs = (session, name) =>
  session.evaluate(`document.querySelector('[data-testid="title-file-name"]')?.textContent.trim() === ${JSON.stringify(name)}`);

let failed = 1;
try {
  failed = await withProgram({ home, args: [file] }, async (session) => {
    await waitForEditor(session);
    return runChecks([
      ['an edit followed at once by New lands in the large jotta', async () => {
        await waitFor(() => titleIs(session, 'big.txt'), { timeout: 30000, message: 'the large jotta to open' });
        const content = await findElement(session, '[data-testid="editor"] .cm-content');
        await session.click(content);
        await pressKeys(session, [CONTROL, HOME_KEY]);
        await session.sendKeys(content, 'Z');
        await pressKeys(session, [CONTROL, 'n']);
        await waitFor(() => titleIs(session, 'New Jotta'), { timeout: 20000, message: 'the new jotta' });
        await waitFor(() => readFileSync(file, 'utf8') === `Z${original}`, {
          timeout: 10000,
          message: `the file to start with the edit (starts with ${JSON.stringify(readFileSync(file, 'utf8').slice(0, 5))})`
        });
      }]
    ]);
  });
} finally {
  home.remove();
}
process.exit(failed === 0 ? 0 : 1);
