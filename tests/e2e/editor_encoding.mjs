// A CRLF Windows-1252 file named on the command line: the encoding is confirmed, an edit is saved
// with Mod+S, and the file stays CRLF Windows-1252 with the edit.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, runChecks, waitFor, withProgram } from './lib/webdriver.mjs';
import { CONTROL, click, findElement, pressKeys } from './shell_support/support.mjs';
import { waitForEditor, waitForTestId } from './editor_support/editor.mjs';

const END = '\uE010';
const home = makeHome();
const file = join(home.home, 'legacy.txt');
const original = Buffer.from('Caf\xe9 line one\r\nna\xefve line two\r\n', 'latin1');
writeFileSync(file, original);

const failed = await withProgram({ home, args: [file] }, async (session) => {
  await waitForEditor(session);
  return runChecks([
    ['the legacy file asks for its encoding and opens as Windows-1252 with CRLF', async () => {
      await waitForTestId(session, 'encoding-confirmation-dialog', true, 20000);
      const accept = await session.evaluate(`document.querySelector('[data-testid="encoding-confirmation-accept"]').textContent.trim()`);
      if (accept !== 'Reopen as Windows-1252') throw new Error(`the accept button reads ${accept}`);
      await click(session, '[data-testid="encoding-confirmation-accept"]');
      await waitFor(
        () => session.evaluate(`document.querySelector('[data-testid="status-encoding"]')?.dataset.encoding === 'windows-1252' && document.querySelector('[data-testid="status-eol"]')?.dataset.eol === 'crlf'`),
        { timeout: 10000, message: 'the status bar to show Windows 1252 and CRLF' }
      );
      const first = await session.evaluate(`document.querySelector('[data-testid="editor"] .cm-line').textContent`);
      if (first !== 'Café line one') throw new Error(`the first line reads ${JSON.stringify(first)}`);
    }],

    ['an edit saved with Mod+S keeps the encoding and the line endings', async () => {
      const content = await findElement(session, '[data-testid="editor"] .cm-content');
      await session.click(content);
      await pressKeys(session, [CONTROL, END]);
      await session.sendKeys(content, 'résumé');
      await waitFor(() => session.evaluate(`document.querySelector('[data-testid="title-dirty-indicator"]') !== null`), {
        message: 'the dirty mark'
      });
      await pressKeys(session, [CONTROL, 's']);
      const expected = Buffer.concat([original, Buffer.from('r\xe9sum\xe9', 'latin1')]);
      await waitFor(() => readFileSync(file).equals(expected), {
        timeout: 10000,
        message: `the file to hold the edit (has ${JSON.stringify(readFileSync(file).toString('latin1'))})`
      });
    }]
  ]);
});
home.remove();
process.exit(failed === 0 ? 0 : 1);
