// A 20 MB selection copied through the chunked clipboard bridge reaches the system clipboard byte
// for byte, with CRLF line endings for a CRLF document.
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, runChecks, waitFor, withProgram } from './lib/webdriver.mjs';
import { CONTROL, click, findElement, pressKeys } from './shell_support/support.mjs';
import { waitForEditor } from './editor_support/editor.mjs';

try {
  execFileSync('xclip', ['-version'], { stdio: 'ignore' });
} catch {
  console.log('SKIP: xclip is missing (scripts/setup installs it)');
  process.exit(77);
}

const home = makeHome();
const file = join(home.home, 'large.txt');
// 20 MB of lines with non-ASCII text and a character outside the Basic Multilingual Plane, so a
// chunk boundary can fall inside multi-byte sequences and surrogate pairs.
const line = 'Zeile für Zeile · naïve 🙂 text 0123456789 abcdefghijklmnopqrstuvwxyz\r\n';
const lineCount = Math.ceil((20 * 1024 * 1024) / Buffer.byteLength(line));
const bytes = Buffer.from(line.repeat(lineCount), 'utf8');
writeFileSync(file, bytes);

const clipboard = () => execFileSync('xclip', ['-o', '-selection', 'clipboard'], { maxBuffer: 64 * 1024 * 1024, timeout: 20000 });

const failed = await withProgram({ home, args: [file] }, async (session) => {
  await waitForEditor(session);
  await waitFor(
    () => session.evaluate(`Number(document.querySelector('[data-testid="status-length"]').dataset.lineCount) === ${lineCount + 1} && document.querySelector('[data-testid="status-eol"]').dataset.eol === 'crlf'`),
    { timeout: 60000, message: 'the 20 MB file to open' }
  );
  return runChecks([
    ['copying the whole 20 MB selection puts the file\'s exact bytes on the clipboard', async () => {
      const content = await findElement(session, '[data-testid="editor"] .cm-content');
      await session.click(content);
      await pressKeys(session, [CONTROL, 'a']);
      await waitFor(() => session.evaluate(`document.querySelector('[data-testid="status-selection"]') !== null`), {
        message: 'the selection'
      });
      await click(session, '[data-testid="action-copy"]');
      // A quick copy shows no notice, so the clipboard itself tells when the copy is done.
      let copied = Buffer.alloc(0);
      await waitFor(
        () => {
          try {
            copied = clipboard();
          } catch {
            return false;
          }
          return copied.length >= bytes.length;
        },
        { timeout: 60000, interval: 1000, message: 'the clipboard to receive the copy' }
      );
      if (!copied.equals(bytes)) {
        throw new Error(`the clipboard holds ${copied.length} bytes, the file ${bytes.length}; first difference at ${[...bytes].findIndex((b, i) => copied[i] !== b)}`);
      }
    }]
  ]);
});
home.remove();
process.exit(failed === 0 ? 0 : 1);
