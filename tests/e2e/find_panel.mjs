// The find and replace panel on the real program: Ctrl+F, counts from the native scan, stepping
// with Enter and Shift+Enter, replace one, replace all, and undoing the replace-all in one step.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { Keys, makeHome, runChecks, waitFor, withProgram } from './lib/webdriver.mjs';
import { CONTROL, ESCAPE, SHIFT, click, findElement, pressKeys, typeInto, waitForPage } from './shell_support/support.mjs';
import { editorText, waitForEditor, waitForTestId } from './editor_support/editor.mjs';

const END = '\uE010';
const HOME = '\uE011';
const home = makeHome();
const file = join(home.home, 'fruit.txt');
const original = 'apple pear\napple plum\nfig apple\napple';
writeFileSync(file, original);

const count = (session) => session.evaluate(`document.querySelector('[data-testid="find-match-count"]')?.textContent.trim()`);
const waitForCount = (session, expected, message) =>
  waitFor(async () => (expected instanceof RegExp ? expected.test(await count(session)) : (await count(session)) === expected), {
    timeout: 10000,
    message: message ?? `the count ${expected}`
  });
const selectedLine = (session) =>
  session.evaluate(`[...document.querySelectorAll('.cm-line')].findIndex((line) => line.querySelector('.cm-searchMatch-selected')) + 1`);

const failed = await withProgram({ home, args: [file] }, async (session) => {
  await waitForEditor(session);
  await waitFor(async () => (await editorText(session)) === original, { timeout: 20000, message: 'the file to open' });
  return runChecks([
    ['Ctrl+F opens the panel; typing counts the matches', async () => {
      await session.click(await findElement(session, '[data-testid="editor"] .cm-content'));
      await pressKeys(session, [CONTROL, 'f']);
      await waitForTestId(session, 'find-replace-panel');
      await waitForPage(session, `document.activeElement?.dataset.testid === 'find-input'`, 'the find box to take the focus');
      await typeInto(session, '[data-testid="find-input"]', 'apple');
      await waitForCount(session, /^(\d\/4|4\+)$/, 'four matches');
      assert.equal(await session.evaluate(`document.querySelectorAll('.cm-searchMatch').length`), 4);
    }],

    ['Enter steps forward and Shift+Enter back, the count following', async () => {
      await typeInto(session, '[data-testid="find-input"]', Keys.ENTER);
      await waitForCount(session, '1/4');
      await typeInto(session, '[data-testid="find-input"]', Keys.ENTER);
      await waitForCount(session, '2/4');
      assert.equal(await selectedLine(session), 2);
      await pressKeys(session, [SHIFT, Keys.ENTER]);
      await waitForCount(session, '1/4');
      assert.equal(await selectedLine(session), 1);
      assert.equal(await session.evaluate(`document.activeElement?.dataset.testid`), 'find-input');
    }],

    ['an edit in the editor recounts', async () => {
      await pressKeys(session, [ESCAPE]);
      await waitForTestId(session, 'find-replace-panel', false);
      assert.equal(await session.evaluate(`document.querySelectorAll('.cm-searchMatch').length`), 0);
      await pressKeys(session, [CONTROL, 'f']);
      await waitForTestId(session, 'find-replace-panel');
      await typeInto(session, '[data-testid="find-input"]', 'apple');
      await waitForCount(session, /\/4$|^4\+$/, 'four matches again');
      const content = await findElement(session, '[data-testid="editor"] .cm-content');
      await session.click(content);
      await pressKeys(session, [CONTROL, END]);
      await session.sendKeys(content, ' apple');
      await waitFor(async () => (await editorText(session)).endsWith('apple apple'), { message: 'the typed word' });
      await waitForCount(session, /\/5$|^5\+$/, 'five matches after the edit');
    }],

    ['replace one, then replace all, then one undo brings back the text before replace all', async () => {
      await pressKeys(session, [CONTROL, 'h']);
      await waitForTestId(session, 'replace-input');
      // Opening again seeds the find box from the selection, empty here.
      await typeInto(session, '[data-testid="find-input"]', 'apple');
      await typeInto(session, '[data-testid="replace-input"]', 'kiwi');
      await waitForPage(session, `document.querySelector('[data-testid="find-replace-one"]')?.getAttribute('aria-disabled') !== 'true'`, 'replace to be enabled');
      await typeInto(session, '[data-testid="find-input"]', Keys.ENTER);
      await waitForCount(session, /^[1-5]\/5$/, 'a selected match');
      await click(session, '[data-testid="find-replace-one"]');
      await waitForCount(session, /\/4$|^4\+$/, 'four left after replacing one');
      const afterOne = await editorText(session);
      assert.equal((afterOne.match(/kiwi/g) ?? []).length, 1);
      await click(session, '[data-testid="find-replace-all"]');
      await waitForCount(session, 'No results');
      assert.equal((await editorText(session)).includes('apple'), false);
      await pressKeys(session, [ESCAPE]);
      await waitForTestId(session, 'find-replace-panel', false);
      await pressKeys(session, [CONTROL, 'z']);
      await waitFor(async () => (await editorText(session)) === afterOne, { message: 'the text before replace all' });
    }],

    ['a match far down is scrolled into view, not past it', async () => {
      const content = await findElement(session, '[data-testid="editor"] .cm-content');
      await session.click(content);
      await pressKeys(session, [CONTROL, END]);
      await session.sendKeys(content, Keys.ENTER.repeat(80) + 'apple at the end');
      await pressKeys(session, [CONTROL, HOME]);
      await pressKeys(session, [CONTROL, 'f']);
      await waitForTestId(session, 'find-replace-panel');
      await typeInto(session, '[data-testid="find-input"]', 'apple at');
      await waitForCount(session, /^(\d\/1|1\+)$/, 'the one match');
      await typeInto(session, '[data-testid="find-input"]', Keys.ENTER);
      await waitForCount(session, '1/1');
      const box = await waitFor(() => session.evaluate(`(() => {
        const match = document.querySelector('.cm-searchMatch-selected')?.getBoundingClientRect();
        const scroller = document.querySelector('[data-testid="editor"] .cm-scroller').getBoundingClientRect();
        return match && { match: [match.top, match.bottom], scroller: [scroller.top, scroller.bottom] };
      })()`), { message: 'the selected match to be drawn' });
      assert.ok(box.match[0] >= box.scroller[0] && box.match[1] <= box.scroller[1], JSON.stringify(box));
    }]
  ]);
});
home.remove();
process.exit(failed === 0 ? 0 : 1);
