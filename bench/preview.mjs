#!/usr/bin/env node
// Markdown preview benchmark on the real program: keystroke to updated preview for a 50 KB and a
// 1 MB note (the key event to the preview's changed elements, which includes the preview's 120 ms
// typing pause), and typing latency (key event to the painted change) with the preview open and
// closed. The cmark-gfm command renders the same notes in the same run. Needs a display and
// WebKitWebDriver:
//   xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- node bench/preview.mjs [build-dir] [keys]
import { spawnSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { makeHome, sleep, waitFor, withProgram } from '../tests/e2e/lib/webdriver.mjs';
import { CONTROL, click, findElement, pressKeys } from '../tests/e2e/shell_support/support.mjs';
import { waitForEditor } from '../tests/e2e/editor_support/editor.mjs';
import { waitForPreview } from '../tests/e2e/preview_support/preview.mjs';

const build = resolve(process.argv[2] ?? 'build');
const keys = Number(process.argv[3] ?? 30);
const binary = join(build, 'src/platform/vornalith');
const PAUSE_MS = 120;

/** A note of the given size: headings, paragraphs, lists, tasks, tables, code and quotes, ending in a paragraph. */
function writeNote(path, bytes) {
  const section = (n) => `## Section ${n}

Some *emphasis*, **strong text**, \`inline code\` and a [link](https://example.org/${n}) in a paragraph
that runs over two lines of the source.

- first item
- second item with ~~strike~~
- [x] a finished task
- [ ] an open task

| name | value | note |
|:-----|------:|:----:|
| alpha | ${n} | ok |
| beta | ${n * 2} | ok |

\`\`\`js
const section = ${n};
console.log(section * 2);
\`\`\`

> A quote in section ${n}.

`;
  let text = '# Benchmark note\n\n';
  for (let n = 1; text.length < bytes - 200; n++) text += section(n);
  text += 'Typing goes here: ';
  writeFileSync(path, text);
  return { path, length: text.length };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const summary = (times) => ({
  keys: times.length,
  median: Math.round(median(times) * 10) / 10,
  p90: Math.round([...times].sort((a, b) => a - b)[Math.floor(times.length * 0.9)] * 10) / 10,
  max: Math.round(Math.max(...times) * 10) / 10
});

function cmarkCommand(path, runs = 7) {
  const times = [];
  for (let run = 0; run < runs; run++) {
    const started = performance.now();
    const result = spawnSync('cmark-gfm', ['-e', 'table', '-e', 'strikethrough', '-e', 'tasklist', '--sourcepos', path], { stdio: ['ignore', 'ignore', 'inherit'] });
    if (result.status !== 0) throw new Error('cmark-gfm failed');
    times.push(performance.now() - started);
  }
  return Math.round(median(times) * 100) / 100;
}

// Key event to the preview's next change, and key event to the painted editor change.
const installProbes = `(() => {
  window.__keyAt = 0;
  window.__previewDelays = [];
  window.__latencies = [];
  document.addEventListener('keydown', () => {
    const start = performance.now();
    window.__keyAt = start;
    requestAnimationFrame(() => setTimeout(() => window.__latencies.push(performance.now() - start), 0));
  }, true);
  new MutationObserver(() => {
    if (window.__keyAt > 0) {
      window.__previewDelays.push(performance.now() - window.__keyAt);
      window.__keyAt = 0;
    }
  }).observe(document.querySelector('[data-testid="markdown-preview"]'), { childList: true, subtree: true, characterData: true });
  return true;
})()`;

async function atEndOfEditor(session) {
  const content = await findElement(session, '[data-testid="editor"] .cm-content');
  await session.click(content);
  await pressKeys(session, [CONTROL, '\uE010']);
  return content;
}

/** Types keys one at a time, each after the preview showed the previous one. */
async function keystrokeToPreview(session, count) {
  const content = await atEndOfEditor(session);
  await session.evaluate('(window.__previewDelays = [], true)');
  for (let key = 0; key < count; key++) {
    await session.sendKeys(content, 'x');
    await waitFor(async () => (await session.evaluate('window.__previewDelays.length')) > key, { timeout: 20000, interval: 5, message: 'the preview to change' });
    await sleep(50);
  }
  return session.evaluate('window.__previewDelays');
}

/** Typing latency at 150 ms between keys: every key's render fires between keys, the worst case for the editor. */
async function typingLatency(session, count) {
  const content = await atEndOfEditor(session);
  await session.evaluate('(window.__latencies = [], true)');
  for (let key = 0; key < count; key++) {
    await session.sendKeys(content, 'y');
    await sleep(150);
  }
  await sleep(500);
  return (await session.evaluate('window.__latencies')).slice(3);
}

const dataHome = makeHome('vornalith-bench-data-');
const notes = { '50 KB': writeNote(join(dataHome.home, 'fifty.md'), 50 * 1024), '1 MB': writeNote(join(dataHome.home, 'one.md'), 1024 * 1024) };
const results = {};
for (const [label, note] of Object.entries(notes)) {
  const home = makeHome('vornalith-bench-');
  try {
    results[label] = await withProgram({ home, binary, args: [note.path] }, async (session) => {
      await session.setWindowRect({ x: 0, y: 0, width: 1280, height: 900 });
      await waitForEditor(session);
      await waitForPreview(session, 60000);
      await sleep(1000);
      await session.evaluate(installProbes);
      const preview = await keystrokeToPreview(session, keys);
      const open = await typingLatency(session, keys);
      await click(session, '[data-testid="action-toggle-preview"]');
      await waitFor(() => session.evaluate(`document.querySelector('[data-testid="markdown-preview"]') === null`), { message: 'the preview to close' });
      const closed = await typingLatency(session, keys);
      return {
        keystrokeToPreview: summary(preview),
        afterPause: summary(preview.map((ms) => ms - PAUSE_MS)),
        typingOpen: summary(open),
        typingClosed: summary(closed),
        openOverClosed: Math.round((median(open) / median(closed)) * 100) / 100,
        cmarkGfmCommandMs: cmarkCommand(note.path)
      };
    });
  } finally {
    home.remove();
  }
  console.log(label, JSON.stringify(results[label]));
}
console.log(JSON.stringify(results, null, 2));
dataHome.remove();
