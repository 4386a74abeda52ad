// A CRLF Windows-1252 file named on the command line: the encoding is confirmed, an edit is saved
// with Mod+S, and the file stays CRLF Windows-1252 with the edit.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, runChecks, waitFor, withProgram } from './lib/webdriver.mjs';
import { CONTROL, ENTER, click, findElement, pressKeys } from './shell_support/support.mjs';
import { waitForEditor, waitForTestId } from './editor_support/editor.mjs';

const END = '\uE010';
const ARROW_UP = '\uE013';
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
    }],

    ['Save with Encoding writes UTF-16 LE with its byte-order mark and keeps CRLF', async () => {
      await click(session, '[data-testid="status-encoding"]');
      await waitForTestId(session, 'encoding-picker-dialog');
      await click(session, '[data-testid="encoding-select-trigger"]');
      await waitForTestId(session, 'encoding-item-utf-16le');
      // The list opens on the current choice (the last one); the keyboard moves up from there.
      for (let step = 0; step < 5; step += 1) {
        if (await session.evaluate(`document.querySelector('[data-testid="encoding-item-utf-16le"]').hasAttribute('data-highlighted')`)) break;
        await pressKeys(session, [ARROW_UP]);
      }
      await pressKeys(session, [ENTER]);
      await waitFor(() => session.evaluate(`document.querySelector('[data-testid="encoding-select-trigger"]').textContent.trim() === 'UTF-16 LE'`), {
        message: 'the pending choice'
      });
      await click(session, '[data-testid="encoding-save"]');
      await waitForTestId(session, 'encoding-picker-dialog', false);
      const text = 'Café line one\r\nnaïve line two\r\nrésumé';
      const expected = Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(text, 'utf16le')]);
      await waitFor(() => readFileSync(file).equals(expected), { timeout: 10000, message: 'the file in UTF-16 LE' });
      const shown = await session.evaluate(`document.querySelector('[data-testid="status-encoding"]').dataset.encoding`);
      if (shown !== 'utf-16le') throw new Error(`the status bar shows ${shown}`);
    }]
  ]);
});
home.remove();
process.exit(failed === 0 ? 0 : 1);
