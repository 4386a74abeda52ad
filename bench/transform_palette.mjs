#!/usr/bin/env node
// Transformations palette on the real program: a 50 MB document hashed end to end (Enter on "SHA-256
// Hash" in the palette to the editor holding the digest, the whole text travelling to the core and
// back), and the time to open the palette with Ctrl+K and to filter it per keystroke while "sha-256"
// is typed (key event to the first frame after the list changed). All times are taken in the page.
// Needs a display and WebKitWebDriver:
//   xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- node bench/transform_palette.mjs [build-dir] [runs]
import { writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { makeHome, waitFor, withProgram } from '../tests/e2e/lib/webdriver.mjs';
import { CONTROL, ENTER, ESCAPE, findElement, pressKeys, typeInto } from '../tests/e2e/shell_support/support.mjs';
import { typeLines, waitForEditor, waitForTestId } from '../tests/e2e/editor_support/editor.mjs';

const build = resolve(process.argv[2] ?? 'build');
const runs = Number(process.argv[3] ?? 5);
const binary = join(build, 'src/platform/vornalith');
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const home = makeHome();
const file = join(home.home, 'notes-50mb.txt');
const line = 'const value_0000000 = compute(input, { retries: 3, timeout: 1500 }); // note'.padEnd(79, ' ') + '\n';
const lines = Math.floor((50 * 1024 * 1024) / line.length);
writeFileSync(file, line.repeat(lines));
const length = lines * line.length;

// In the page: the time from the next key event to the first frame after `changed()` holds.
const armKeyTimer = (changed) => `(() => {
  window.__benchKey = undefined;
  const changed = ${changed};
  document.addEventListener('keydown', (event) => {
    const started = performance.now();
    const probe = () => (changed() ? (window.__benchKey = performance.now() - started) : requestAnimationFrame(probe));
    requestAnimationFrame(probe);
  }, { capture: true, once: true });
})()`;
const keyTime = (session) => waitFor(() => session.evaluate('window.__benchKey'), { timeout: 60000, interval: 20, message: 'the timed change' });
const itemCount = `document.querySelectorAll('[data-testid="transformations-palette"] [data-testid^="transformation-item-"]').length`;

const results = { hash50mb: [], open: [], keystrokes: [] };

/** Opens the palette with Ctrl+K and types "sha-256" key by key, timing each step. */
async function timePalette(session) {
  await session.evaluate(armKeyTimer(`() => document.querySelector('[data-testid="transformations-search"]') !== null`));
  await pressKeys(session, [CONTROL, 'k']);
  results.open.push(await keyTime(session));
  let count = await session.evaluate(itemCount);
  for (const key of 'sha-256') {
    await session.evaluate(armKeyTimer(`() => (${itemCount}) !== ${count}
      || document.querySelector('[data-testid="transformations-search"]').value.endsWith(${JSON.stringify(key)})`));
    await pressKeys(session, [key]);
    results.keystrokes.push(await keyTime(session));
    count = await session.evaluate(itemCount);
  }
}

// Opening and filtering, on a short note.
await withProgram({ binary }, async (session) => {
  await waitForEditor(session);
  await session.click(await findElement(session, '[data-testid="editor"] .cm-content'));
  await typeLines(session, ['{"name": "vornalith", "version": "0.4.0"}']);
  for (let run = 0; run < runs; run += 1) {
    await timePalette(session);
    await pressKeys(session, [ESCAPE]);
    await waitForTestId(session, 'transformations-palette', false);
  }
});

// The 50 MB document hashed end to end.
await withProgram({ home, binary, args: [file] }, async (session) => {
  await waitForEditor(session);
  await waitFor(() => session.evaluate(`Number(document.querySelector('[data-testid="status-length"]')?.dataset.docLength) === ${length}`), {
    timeout: 120000,
    message: 'the 50 MB file to open'
  });
  await session.click(await findElement(session, '[data-testid="editor"] .cm-content'));
  for (let run = 0; run < runs; run += 1) {
    await pressKeys(session, [CONTROL, 'k']);
    await waitForTestId(session, 'transformations-palette');
    await typeInto(session, '[data-testid="transformations-search"]', 'sha-256');
    await session.evaluate(armKeyTimer(`() => document.querySelector('[data-testid="status-length"]')?.dataset.docLength === '64'`));
    await pressKeys(session, [ENTER]);
    results.hash50mb.push(await keyTime(session));
    await pressKeys(session, [CONTROL, 'z']);
    await waitFor(() => session.evaluate(`Number(document.querySelector('[data-testid="status-length"]')?.dataset.docLength) === ${length}`), {
      timeout: 60000,
      message: 'undo to bring the 50 MB back'
    });
    console.log(`run ${run + 1}: hash ${results.hash50mb.at(-1).toFixed(0)} ms`);
  }
});
home.remove();

const summary = (values) => ({ median: Number(median(values).toFixed(1)), max: Number(Math.max(...values).toFixed(1)), runs: values.length });
console.log(JSON.stringify({
  hash50mbMs: summary(results.hash50mb),
  openPaletteMs: summary(results.open),
  keystrokeMs: summary(results.keystrokes),
  keystrokes: results.keystrokes.map((ms) => Math.round(ms))
}, null, 2));
