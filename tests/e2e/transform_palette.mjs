// The transformations palette on the real program: opened with its shortcut, found by typing, run on
// a selection that its result replaces as one undoable step with the answer's notice; an action
// named by the query ranked above the looser matches of the suggested type; and a long run on 100 MB
// cancelled from the loading overlay, which leaves the text as it was.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, runChecks, waitFor, withProgram } from './lib/webdriver.mjs';
import { CONTROL, ENTER, ESCAPE, SHIFT, click, findElement, pressKeys, typeInto, waitForPage } from './shell_support/support.mjs';
import { editorText, typeLines, waitForEditor, waitForTestId } from './editor_support/editor.mjs';

const HOME_KEY = '\uE011';
const SHA256_ABC = 'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad';

const toasts = (session) =>
  session.evaluate(`[...document.querySelectorAll('[data-testid="toast-message"]')].map((n) => n.textContent)`);

async function openPalette(session, query) {
  await pressKeys(session, [CONTROL, 'k']);
  await waitForTestId(session, 'transformations-palette');
  await waitForPage(session, `document.activeElement?.dataset.testid === 'transformations-search'`, 'the search field to take the focus');
  await typeInto(session, '[data-testid="transformations-search"]', query);
}

/** Runs Format Markdown from the palette with Enter. */
async function chooseFormatMarkdown(session) {
  // Long lines: the middle of one, where a click would land, can be out of view.
  await session.evaluate(`document.querySelector('[data-testid="editor"] .cm-content').focus()`);
  await openPalette(session, 'format markdown');
  await waitForPage(
    session,
    `document.querySelector('[data-testid="transformation-item-markdown.format"]')?.getAttribute('aria-selected') === 'true'`,
    'Format Markdown to be the best match'
  );
  await pressKeys(session, [ENTER]);
}

let failed = await withProgram({}, async (session) => {
  await waitForEditor(session);
  await session.click(await findElement(session, '[data-testid="editor"] .cm-content'));
  return runChecks([
    ['Ctrl+K opens the palette, "sha" finds SHA-256, its digest replaces the selection and one undo restores it', async () => {
      await typeLines(session, ['keep this line', 'abc']);
      await pressKeys(session, [SHIFT, HOME_KEY]);
      await openPalette(session, 'sha');
      const first = await session.evaluate(
        `document.querySelector('[data-testid="transformations-palette"] [data-testid^="transformation-item-"]')?.dataset.testid`
      );
      assert.equal(first, 'transformation-item-hash.sha-256');
      await waitForPage(
        session,
        `document.querySelector('[data-testid="transformation-item-hash.sha-256"]')?.getAttribute('aria-selected') === 'true'`,
        'the best match to be highlighted'
      );
      await pressKeys(session, [ENTER]);
      await waitForTestId(session, 'transformations-palette', false);
      await waitFor(async () => (await editorText(session)) === `keep this line\n${SHA256_ABC}`, {
        message: 'the digest to replace the selection'
      });
      await waitFor(async () => (await toasts(session)).includes('Generated SHA-256 digest.'), { message: 'the notice' });
      await pressKeys(session, [CONTROL, 'z']);
      await waitFor(async () => (await editorText(session)) === 'keep this line\nabc', { message: 'one undo to restore the text' });
    }],
    ['a counting action shows the answer\'s message as its notice and changes nothing', async () => {
      await pressKeys(session, [CONTROL, 'a']);
      await openPalette(session, 'count words');
      await click(session, '[data-testid="transformation-item-stats.count-words"]');
      await waitFor(async () => (await toasts(session)).includes('4 words'), { message: 'the count notice' });
      assert.equal(await editorText(session), 'keep this line\nabc');
    }]
  ]);
});

// In a JSON document the JSON actions are suggested first, yet an action that the query names comes
// first and is what Enter runs: "sort lines" sorts the lines instead of converting the array.
const jsonHome = makeHome();
const jsonFile = join(jsonHome.home, 'fruit.json');
writeFileSync(jsonFile, '{"pear": 1,\n"apple": 2}');
failed += await withProgram({ home: jsonHome, args: [jsonFile] }, async (session) => {
  await waitForEditor(session);
  await waitFor(async () => (await editorText(session)).startsWith('{"pear"'), { timeout: 20000, message: 'fruit.json to open' });
  await session.click(await findElement(session, '[data-testid="editor"] .cm-content'));
  return runChecks([
    ['"sort lines" in a JSON document highlights Sort Lines above the suggested JSON actions and Enter runs it', async () => {
      await openPalette(session, 'sort lines');
      await waitForPage(
        session,
        `document.querySelector('[data-testid="transformation-item-text.sort-lines"]')?.getAttribute('aria-selected') === 'true'`,
        'Sort Lines to be highlighted'
      );
      const rows = await session.evaluate(
        `[...document.querySelectorAll('[data-testid="transformations-palette"] [data-testid^="transformation-item-"]')].map((row) => row.dataset.testid)`
      );
      assert.equal(rows[0], 'transformation-item-text.sort-lines');
      assert.ok(rows.includes('transformation-item-json.array-to-lines'), 'the looser JSON match is still listed');
      await pressKeys(session, [ENTER]);
      await waitForTestId(session, 'transformations-palette', false);
      await waitFor(async () => (await editorText(session)) === '"apple": 2}\n{"pear": 1,', { message: 'the lines to be sorted' });
    }]
  ]);
});
jsonHome.remove();

// A large Markdown note: choosing a format leaves the page answering, so that the loading overlay
// and its cancel show while the formatter runs. Closing the palette once restyled and laid out the
// whole page (the editor and the preview of the note) for seconds as the run started.
const largeHome = makeHome();
const largeFile = join(largeHome.home, 'large.md');
const section = (i) =>
  `## Section ${i}\n\n${'Some *emphasis*, **strong** text, `code` and a [link](https://example.com/x). '.repeat(4)}\n\n` +
  `- one\n- two\n  - nested\n\n\`\`\`js\nconst x = ${i};\n\`\`\`\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n`;
const large = Array.from({ length: 2400 }, (_, i) => section(i)).join('');
writeFileSync(largeFile, large);

failed += await withProgram({ home: largeHome, args: [largeFile] }, async (session) => {
  await session.setWindowRect({ width: 1280, height: 800 });
  await waitForEditor(session);
  await waitForPage(
    session,
    `Number(document.querySelector('[data-testid="status-length"]')?.dataset.docLength) === ${large.length}`,
    'the note to open',
    30000
  );
  return runChecks([
    ['Enter on Format Markdown in a large note keeps every frame coming and shows the overlay\'s cancel', async () => {
      // The first closings of the palette in a session are slow to draw in this web view whatever the
      // note holds (the transformations benchmark notes); they go first, so that what is timed is the
      // page's own work as the run starts.
      for (let warm = 0; warm < 2; warm += 1) {
        await openPalette(session, 'format markdown');
        await pressKeys(session, [ESCAPE]);
        await waitForTestId(session, 'transformations-palette', false);
        await session.nextFrames();
      }
      await chooseFormatMarkdown(session);
      // Animation-frame round trips into the page until the cancel shows: one that does not come
      // back for seconds is the page's thread held.
      let longest = 0;
      let shown = false;
      for (const end = Date.now() + 30000; !shown && Date.now() < end; ) {
        const started = Date.now();
        shown = await session.executeAsyncScript(
          `const done = arguments[0]; requestAnimationFrame(() => done(document.querySelector('[data-testid="editor-loader-cancel"]') !== null));`
        );
        longest = Math.max(longest, Date.now() - started);
      }
      assert.ok(shown, 'the overlay\'s cancel to show');
      // Far below the scroll lock's pause (7 s here), above what a loaded machine takes to draw (1.5 s
      // seen at the end of a full run).
      assert.ok(longest < 3000, `a frame took ${longest} ms to come back`);
      await click(session, '[data-testid="editor-loader-cancel"]');
      await waitForTestId(session, 'editor-loader', false, 60000);
    }]
  ]);
});
largeHome.remove();

// Markdown the formatter works on until its time budget stops it: a run that lasts whatever the
// machine's speed, so the cancel always comes first (a large hash could finish before the click).
const home = makeHome();
const file = join(home.home, 'runaway.md');
const line = `${'*'.repeat(100000)}x${'*'.repeat(100000)}`;
const lineCount = 1;
writeFileSync(file, line);

failed += await withProgram({ home, args: [file] }, async (session) => {
  await waitForEditor(session);
  await waitForPage(
    session,
    `Number(document.querySelector('[data-testid="status-length"]')?.dataset.docLength) === ${line.length}`,
    'the note to open'
  );
  const length = await session.evaluate(`document.querySelector('[data-testid="status-length"]').dataset.docLength`);
  return runChecks([
    ['cancelling a long run from the overlay leaves the text unchanged and shows no notice', async () => {
      await chooseFormatMarkdown(session);
      await waitForTestId(session, 'editor-loader-cancel', true, 20000);
      await click(session, '[data-testid="editor-loader-cancel"]');
      await waitForTestId(session, 'editor-loader', false, 60000);
      const status = await session.evaluate(`document.querySelector('[data-testid="status-length"]').dataset`);
      assert.equal(status.docLength, length);
      assert.equal(Number(status.lineCount), lineCount);
      assert.deepEqual((await toasts(session)).filter((text) => /cancel|markdown|format/i.test(text)), []);
    }]
  ]);
});
home.remove();
process.exit(failed === 0 ? 0 : 1);
