// The status bar and its pickers, and the editor's context menu, on the real program.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, runChecks, waitFor, withProgram } from './lib/webdriver.mjs';
import { chooseOption, click, ESCAPE, findElement, pressKeys, rightClickAt, typeInto } from './shell_support/support.mjs';
import { waitForEditor, waitForTestId } from './editor_support/editor.mjs';

const home = makeHome();
const file = join(home.home, 'users.json');
writeFileSync(file, '{"users": [{"name": "Ann", "tags": ["a", true]}]}\n');

const dataset = (testid, key) => `document.querySelector('[data-testid="${testid}"]')?.dataset.${key}`;

// A right-button press `offset` characters into the line's "name" key.
async function rightClickInName(session, css, offset) {
  const at = await session.evaluate(`(() => {
    const node = [...document.querySelectorAll(${JSON.stringify(css)})].find((element) => element.textContent.includes('"name"'));
    const text = [...node.childNodes].map((child) => child.textContent).join('');
    const range = document.createRange();
    const walker = document.createTreeWalker(node, NodeFilter.SHOW_TEXT);
    let left = text.indexOf('"name"') + ${offset};
    for (let current = walker.nextNode(); current; current = walker.nextNode()) {
      if (left <= current.length) { range.setStart(current, left); range.setEnd(current, left); break; }
      left -= current.length;
    }
    const box = range.getBoundingClientRect();
    return { x: Math.round(box.left + 2), y: Math.round(box.top + box.height / 2) };
  })()`);
  await rightClickAt(session, at.x, at.y);
}

const failed = await withProgram({ home, args: [file] }, async (session) => {
  await waitForEditor(session);
  await waitFor(() => session.evaluate(`${dataset('language-mode', 'languageMode')} === 'json'`), { timeout: 20000, message: 'the JSON file to open' });
  return runChecks([
    ['the language picker searches and switches the mode', async () => {
      await click(session, '[data-testid="language-mode"]');
      await waitForTestId(session, 'language-picker-dialog');
      await typeInto(session, '[data-testid="language-search"]', 'pyth');
      await waitFor(() => session.evaluate(`document.querySelector('[data-testid="language-item-json"]') === null`), { message: 'the list to narrow' });
      await click(session, '[data-testid="language-item-python"]');
      await waitForTestId(session, 'language-picker-dialog', false);
      await waitFor(() => session.evaluate(`${dataset('language-mode', 'languageMode')} === 'python'`), { message: 'the mode to change' });
      await click(session, '[data-testid="language-mode"]');
      await waitForTestId(session, 'language-picker-dialog');
      await click(session, '[data-testid="language-item-json"]');
      await waitForTestId(session, 'language-picker-dialog', false);
      await waitFor(() => session.evaluate(`${dataset('language-mode', 'languageMode')} === 'json'`), { message: 'JSON again' });
    }],

    ['choosing CRLF in the line-ending picker makes the local file dirty', async () => {
      await click(session, '[data-testid="status-eol"]');
      await waitForTestId(session, 'eol-picker-dialog');
      await chooseOption(session, '[data-testid="eol-select-trigger"]', '[data-testid="eol-item-crlf"]');
      await waitFor(() => session.evaluate(`${dataset('status-eol', 'eol')} === 'crlf'`), { message: 'CRLF' });
      await pressKeys(session, [ESCAPE]);
      await waitForTestId(session, 'eol-picker-dialog', false);
      await waitForTestId(session, 'title-dirty-indicator');
    }],

    ['a right-click on a JSON key offers its path, key and value', async () => {
      await session.click(await findElement(session, '[data-testid="editor"] .cm-content'));
      await rightClickInName(session, '[data-testid="editor"] .cm-line', 3);
      await waitForTestId(session, 'editor-context-menu');
      const items = await session.evaluate(`[...document.querySelectorAll('[data-testid="editor-context-menu"] [role="menuitem"]')].map((item) => item.dataset.testid)`);
      const expected = ['editor-context-copy-path', 'editor-context-copy-key', 'editor-context-copy-value', 'editor-context-select-all', 'editor-context-word-wrap'];
      if (JSON.stringify(items) !== JSON.stringify(expected)) throw new Error(`the menu offers ${items}`);
      await pressKeys(session, [ESCAPE]);
      await waitForTestId(session, 'editor-context-menu', false);
    }]
  ]);
});
home.remove();
process.exit(failed === 0 ? 0 : 1);
