#!/usr/bin/env node
// Formats from the transformations palette on the real program: Enter on the action until the loading
// overlay's Cancel is drawn (or, for a run too short to show it, until the result is in), and the
// longest gap between two animation frames in that time: how long the page stopped answering before
// the user could cancel. Four notes: 12 bytes of CSS, 5.4 MB of JSON, 150 KB and 700 KB of Markdown.
// All times are taken in the page. Needs a display and WebKitWebDriver:
//   xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- node bench/transform_overlay.mjs [build-dir] [runs] [case]
import { writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { makeHome, sleep, waitFor, withProgram } from '../tests/e2e/lib/webdriver.mjs';
import { startFrameGapProbe, takeLongestFrameGap } from '../tests/e2e/lib/frames.mjs';
import { CONTROL, ENTER, pressKeys, typeInto, waitForPage } from '../tests/e2e/shell_support/support.mjs';
import { waitForEditor, waitForTestId } from '../tests/e2e/editor_support/editor.mjs';

const build = resolve(process.argv[2] ?? 'build');
const runs = Number(process.argv[3] ?? 3);
const only = process.argv[4];
const binary = join(build, 'src/platform/vornalith');

const record = (i) =>
  `{"id": ${i}, "name": "item ${i}", "tags": ["alpha", "beta", "gamma"], "price": ${(i * 1.25).toFixed(2)}, "active": ${i % 2 === 0}, "note": "a short note about item number ${i}"}`;
const json = (bytes) => {
  const rows = [];
  for (let i = 0, size = 2; size < bytes; i += 1) {
    rows.push(record(i));
    size += rows.at(-1).length + 2;
  }
  return `[\n${rows.join(',\n')}\n]\n`;
};
const section = (i) =>
  `## Section ${i}\n\n${'Some *emphasis*, **strong** text, `code` and a [link](https://example.com/x). '.repeat(4)}\n\n` +
  `- one\n- two\n  - nested\n\n\`\`\`js\nconst x = ${i};\n\`\`\`\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n`;
const markdown = (bytes) => {
  let text = '';
  for (let i = 0; text.length < bytes; i += 1) text += section(i);
  return text;
};

const cases = [
  { name: 'css-12b', file: 'note.css', text: 'a{color:red}', query: 'format css', id: 'css.format' },
  { name: 'json-5.4mb', file: 'data.json', text: json(5.4e6), query: 'format json', id: 'json.format' },
  { name: 'markdown-150kb', file: 'notes.md', text: markdown(150e3), query: 'format markdown', id: 'markdown.format' },
  { name: 'markdown-700kb', file: 'notes.md', text: markdown(700e3), query: 'format markdown', id: 'markdown.format' }
].filter((c) => !only || c.name === only);

const docLength = `Number(document.querySelector('[data-testid="status-length"]')?.dataset.docLength)`;

// In the page, from the Enter key event: the time until the cancel is in a frame, or until the text
// changed, and the longest gap between frames (the first from the key event itself) until then.
const arm = `(() => {
  const run = (window.__overlayRun = { longest: 0, shown: undefined, done: undefined });
  const before = ${docLength};
  document.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter') return;
    const started = performance.now();
    let last = started;
    const tick = () => {
      const now = performance.now();
      run.longest = Math.max(run.longest, now - last);
      last = now;
      if (document.querySelector('[data-testid="editor-loader-cancel"]')) run.shown = now - started;
      else if (${docLength} !== before) run.done = now - started;
      else requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  }, { capture: true, once: true });
})()`;

const results = [];
for (const c of cases) {
  const home = makeHome();
  const path = join(home.home, c.file);
  writeFileSync(path, c.text);
  await withProgram({ home, binary, args: [path] }, async (session) => {
    await session.setWindowRect({ width: 1280, height: 800 });
    await waitForEditor(session);
    await waitForPage(session, `${docLength} === ${c.text.length}`, `${c.file} to open`, 60000);
    await startFrameGapProbe(session);
    for (let run = 0; run < runs; run += 1) {
      // The program's start-up work (and the previous run's) is over first: a second of frames at
      // less than 100 ms apart.
      await waitFor(async () => (await sleep(1000), (await takeLongestFrameGap(session)) < 100), { timeout: 60000, message: 'a quiet page' });
      await session.evaluate(`document.querySelector('[data-testid="editor"] .cm-content').focus()`);
      await pressKeys(session, [CONTROL, 'k']);
      await waitForTestId(session, 'transformations-palette');
      await waitForPage(session, `document.activeElement?.dataset.testid === 'transformations-search'`, 'the search field to take the focus');
      await typeInto(session, '[data-testid="transformations-search"]', c.query);
      await waitForPage(
        session,
        `document.querySelector('[data-testid="transformation-item-${c.id}"]')?.getAttribute('aria-selected') === 'true'`,
        `${c.id} to be the best match`
      );
      await session.evaluate(arm);
      await pressKeys(session, [ENTER]);
      const measured = await waitFor(
        () => session.evaluate(`window.__overlayRun.shown !== undefined || window.__overlayRun.done !== undefined ? window.__overlayRun : null`),
        { timeout: 120000, interval: 50, message: 'the overlay or the result' }
      );
      // Members the page left undefined arrive as null.
      const shown = measured.shown ?? undefined;
      const entry = { case: c.name, run: run + 1, longestGapMs: Math.round(measured.longest) };
      if (shown !== undefined) entry.cancelShownMs = Math.round(shown);
      else entry.resultInMs = Math.round(measured.done);
      results.push(entry);
      console.log(JSON.stringify(entry));
      // Back to the same text for the next run: the run ends on its own (or is cancelled) and a
      // result is undone.
      if (shown !== undefined) await session.evaluate(`document.querySelector('[data-testid="editor-loader-cancel"]')?.click()`);
      await waitForTestId(session, 'editor-loader', false, 120000);
      if ((await session.evaluate(docLength)) !== c.text.length) {
        await session.evaluate(`document.querySelector('[data-testid="editor"] .cm-content').focus()`);
        await pressKeys(session, [CONTROL, 'z']);
        await waitForPage(session, `${docLength} === ${c.text.length}`, 'the undo', 60000);
      }
    }
  });
  home.remove();
}
console.log(JSON.stringify(results));
