// Closing the window with a dirty local file asks first: Cancel keeps the window, Discard closes it.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, runChecks, sleep, waitFor, withProgram } from './lib/webdriver.mjs';
import { click, findElement } from './shell_support/support.mjs';
import { waitForEditor, waitForTestId } from './editor_support/editor.mjs';

const home = makeHome();
const file = join(home.home, 'notes.md');
writeFileSync(file, '# Notes\n');

const windowAlive = (session) =>
  session.evaluate('document.readyState').then(
    () => true,
    () => false
  );

const failed = await withProgram({ home, args: [file] }, async (session) => {
  await waitForEditor(session);
  await waitFor(() => session.evaluate(`document.querySelector('[data-testid="title-file-name"]').textContent.includes('notes.md')`), {
    timeout: 20000,
    message: 'the file to open'
  });
  const content = await findElement(session, '[data-testid="editor"] .cm-content');
  await session.click(content);
  await session.sendKeys(content, 'unsaved words');
  return runChecks([
    ['closing a dirty local file asks, and Cancel keeps the window', async () => {
      await click(session, '[data-testid="window-close"]');
      await waitForTestId(session, 'unsaved-changes-dialog');
      const body = await session.evaluate(`document.querySelector('[data-testid="unsaved-changes-dialog"]').textContent`);
      if (!body.includes('notes.md')) throw new Error(`the dialog does not name the file: ${body}`);
      await click(session, '[data-testid="unsaved-cancel"]');
      await waitForTestId(session, 'unsaved-changes-dialog', false);
      await sleep(1000);
      if (!(await windowAlive(session))) throw new Error('the window closed after Cancel');
    }],

    ['Discard closes the window', async () => {
      await click(session, '[data-testid="window-close"]');
      await waitForTestId(session, 'unsaved-changes-dialog');
      await click(session, '[data-testid="unsaved-discard"]').catch(() => {});
      await waitFor(async () => !(await windowAlive(session)), { timeout: 10000, message: 'the window to close' });
    }]
  ]);
});
home.remove();
process.exit(failed === 0 ? 0 : 1);
