// A local file changed by another program after it was opened: Save asks instead of writing over
// it; Reload from disk shows the file's text, Overwrite writes the editor's.
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, runChecks, waitFor, withProgram } from './lib/webdriver.mjs';
import { CONTROL, findElement, pressKeys } from './shell_support/support.mjs';
import { editorText, waitForEditor } from './editor_support/editor.mjs';

const home = makeHome();
const file = join(home.home, 'notes.md');
writeFileSync(file, '# Notes\n');
const onDisk = () => readFileSync(file, 'utf8');

const noticeShows = (session) =>
  waitFor(
    () =>
      session.evaluate(
        `[...document.querySelectorAll('[data-sonner-toast]')].some((n) => n.textContent.includes('changed on disk by another program'))`
      ),
    { timeout: 10000, message: 'the question about the changed file' }
  );

const answer = (session, label) =>
  session.evaluate(`(() => {
    const button = [...document.querySelectorAll('[data-sonner-toast] button')].find((b) => b.textContent.trim() === ${JSON.stringify(label)});
    if (!button) return false;
    button.click();
    return true;
  })()`);

const typeAtEnd = async (session, text) => {
  const content = await findElement(session, '[data-testid="editor"] .cm-content');
  await session.click(content);
  await pressKeys(session, [CONTROL, '\uE010']); // Ctrl+End
  await session.sendKeys(content, text);
};

const failed = await withProgram({ home, args: [file] }, async (session) => {
  await waitForEditor(session);
  await waitFor(() => editorText(session).then((text) => text.includes('# Notes')), { timeout: 20000, message: 'the file to open' });
  return runChecks([
    ['Save over a file another program changed asks and writes nothing', async () => {
      await typeAtEnd(session, 'mine');
      writeFileSync(file, '# Notes\nfrom another program\n');
      await pressKeys(session, [CONTROL, 's']);
      await noticeShows(session);
      assert.equal(onDisk(), '# Notes\nfrom another program\n');
    }],

    ['Reload from disk shows what the other program wrote', async () => {
      assert.equal(await answer(session, 'Reload from disk'), true);
      await waitFor(() => editorText(session).then((text) => text.includes('from another program') && !text.includes('mine')), {
        timeout: 10000,
        message: "the file's text in the editor"
      });
    }],

    ["Overwrite writes the editor's text over the other program's", async () => {
      await typeAtEnd(session, 'my line');
      writeFileSync(file, 'replaced by another program\n');
      await pressKeys(session, [CONTROL, 's']);
      await noticeShows(session);
      assert.equal(onDisk(), 'replaced by another program\n');
      assert.equal(await answer(session, 'Overwrite'), true);
      await waitFor(() => onDisk().includes('my line'), { timeout: 10000, message: "the editor's text on disk" });
      assert.ok(onDisk().includes('from another program'), onDisk());
    }]
  ]);
});
home.remove();
process.exit(failed === 0 ? 0 : 1);
