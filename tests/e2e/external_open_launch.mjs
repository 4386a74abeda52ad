// Two files named on the command line: the core queues one result for the window "main", the page
// takes it, tells how many files joined the library and opens the second file.
import assert from 'node:assert/strict';
import { mkdirSync, realpathSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, runChecks, withProgram } from './lib/webdriver.mjs';
import { waitForShell } from './shell_support/support.mjs';
import { invoke, recentPaths, waitForOpenedDocument, waitForToast } from './external_open_support/intake.mjs';

const home = makeHome();
const folder = join(home.home, 'outside');
mkdirSync(folder);
const first = join(folder, 'first.txt');
const second = join(folder, 'second.py');
writeFileSync(first, 'first file\n');
writeFileSync(second, 'print("second")\n');
const [firstReal, secondReal] = [first, second].map((path) => realpathSync(path));

const failed = await withProgram({ home, args: [first, second] }, async (session) => {
  await waitForShell(session);
  return runChecks([
    ['the page takes the one queued result and opens the second file', async () => {
      await waitForOpenedDocument(session, secondReal);
      // The toast is made of the result's counts: nothing skipped, two newly tracked.
      const toasts = await waitForToast(session, (text) => text === '2 files were added to the library.', 'the library toast');
      assert.ok(!toasts.some((text) => text.includes('could not be opened')), `unexpected toasts: ${toasts}`);
      // Taken once: nothing is left for a second drain.
      assert.equal(await invoke(session, 'take_external_open_request'), null);
    }],

    ['the editor shows the second file and both files joined the library', async () => {
      const text = await session.evaluate(`document.querySelector('[data-testid="editor"] .cm-content')?.textContent`);
      assert.equal(text, 'print("second")');
      const recent = await recentPaths(session);
      assert.ok(recent.includes(firstReal) && recent.includes(secondReal), `recent files: ${recent}`);
    }]
  ]);
});
home.remove();
process.exit(failed === 0 ? 0 : 1);
