// Find with a regular expression on the real program: a pattern that backtracks without end over a
// long line leaves the window answering, and an ordinary pattern still marks its matches, steps
// through them and replaces them with its groups.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { Keys, makeHome, runChecks, waitFor, withProgram } from './lib/webdriver.mjs';
import { CONTROL, click, findElement, pressKeys, typeInto, waitForPage } from './shell_support/support.mjs';
import { waitForEditor, waitForTestId } from './editor_support/editor.mjs';

const home = makeHome();
const file = join(home.home, 'run.txt');
const original = `${'a'.repeat(50000)}\nkey=1 id=22\n`;
writeFileSync(file, original);

const count = (session) => session.evaluate(`document.querySelector('[data-testid="find-match-count"]')?.textContent.trim()`);
async function waitForCount(session, expected, message) {
  let shown;
  await waitFor(async () => expected.test((shown = await count(session))), { timeout: 20000, message: message ?? `the count ${expected}` }).catch(
    async (error) => {
      const box = await session.evaluate(`document.querySelector('[data-testid="find-input"]')?.value`);
      throw new Error(`${error.message}: the panel shows ${shown} for ${JSON.stringify(box)}`);
    }
  );
}
const lastLine = (session) =>
  session.evaluate(`[...document.querySelectorAll('[data-testid="editor"] .cm-line')].map((line) => line.textContent).at(-2)`);

/** The longest animation-frame round trip into the page over `ms`, each one timed from this side. */
async function longestFrameRoundTrip(session, ms) {
  let longest = 0;
  for (const end = Date.now() + ms; Date.now() < end; ) {
    const started = Date.now();
    await session.executeAsyncScript('const done = arguments[0]; requestAnimationFrame(() => done(true));');
    longest = Math.max(longest, Date.now() - started);
  }
  return longest;
}

async function query(session, text) {
  await waitForPage(session, `document.activeElement?.dataset.testid === 'find-input'`, 'the find box to have the focus');
  await pressKeys(session, [CONTROL, 'a']);
  await typeInto(session, '[data-testid="find-input"]', text);
}

const failed = await withProgram({ home, args: [file] }, async (session) => {
  await waitForEditor(session);
  await waitForPage(session, `Number(document.querySelector('[data-testid="status-length"]')?.dataset.docLength) === ${original.length}`, 'the note to open', 20000);
  return runChecks([
    ['a pattern that backtracks over 50,000 characters leaves the page answering every frame', async () => {
      await session.click(await findElement(session, '[data-testid="editor"] .cm-content'));
      await pressKeys(session, [CONTROL, 'f']);
      await waitForTestId(session, 'find-replace-panel');
      await click(session, '[data-testid="find-opt-regex"]');
      await waitForPage(session, `document.querySelector('[data-testid="find-opt-regex"]').getAttribute('aria-pressed') === 'true'`, 'regex to be on');
      await click(session, '[data-testid="find-input"]');
      await query(session, '(a|aa)*b');
      // The query applies 150 ms after typing; on the page's thread the pattern took 20 s and more.
      const longest = await longestFrameRoundTrip(session, 3000);
      assert.ok(longest < 5000, `a frame took ${longest} ms to come back`);
      await waitForCount(session, /^No results$/);
    }],

    ['an ordinary pattern marks its matches, Enter steps to them and replace all uses its groups', async () => {
      await query(session, '(key|id)=(\\d+)');
      await waitForCount(session, /^(\d\/2|2\+)$/, 'two matches');
      await waitForPage(session, `document.querySelectorAll('.cm-searchMatch').length === 2`, 'both matches to be marked');
      await typeInto(session, '[data-testid="find-input"]', Keys.ENTER);
      await waitForCount(session, /^1\/2$/);
      await typeInto(session, '[data-testid="find-input"]', Keys.ENTER);
      await waitForCount(session, /^2\/2$/);
      assert.equal(await session.evaluate(`document.querySelector('.cm-searchMatch-selected')?.textContent`), 'id=22');
      await click(session, '[aria-label="Toggle replace"]');
      await typeInto(session, '[data-testid="replace-input"]', '$2:$1');
      await waitForPage(session, `document.querySelector('[data-testid="find-replace-all"]')?.getAttribute('aria-disabled') !== 'true'`, 'replace all to be enabled');
      await click(session, '[data-testid="find-replace-all"]');
      await waitFor(async () => (await lastLine(session)) === '1:key 22:id', { message: 'the groups to be swapped' });
      await waitForCount(session, /^No results$/);
    }]
  ]);
});
home.remove();
process.exit(failed === 0 ? 0 : 1);
