// A Markdown note whose one line is 100,000 asterisks, an x and 100,000 asterisks, handed to the
// running window by a second launch, then a small text file, then the note again: every hand-over
// ends with its document shown whole (title, status bar and text agree), and the file left behind
// is unchanged on disk. The Markdown mode once spent seconds on such a line and could leave the
// window half switched. Prints how long each hand-over took and the page's longest frame gap.
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { makeHome, runChecks, sleep, waitFor, withProgram } from './lib/webdriver.mjs';
import { startFrameGapProbe, takeLongestFrameGap } from './lib/frames.mjs';
import { secondLaunch } from './external_open_support/intake.mjs';
import { waitForEditor } from './editor_support/editor.mjs';

const home = makeHome();
const note = join(home.home, 'runaway.md');
const noteText = `${'*'.repeat(100_000)}x${'*'.repeat(100_000)}`;
writeFileSync(note, `${noteText}\n`);
const other = join(home.home, 'other.txt');
const otherBytes = 'Another note.\nIt stays as it is.\n';
writeFileSync(other, otherBytes);

// The editor draws only part of a long line: a long text is compared by its start (and the status
// bar's length).
const summarize = (text) => (text.length <= 200 ? text : `${text.slice(0, 20)}…`);

// What the window shows of its document: the title bar, the status bar and the drawn text.
const shown = (session) =>
  session.evaluate(`(() => {
    const summarize = ${summarize.toString()};
    const lines = [...document.querySelectorAll('[data-testid="editor"] .cm-line')].map((line) => line.textContent);
    return {
      path: document.querySelector('[data-testid="title-file-name"]')?.dataset.documentPath,
      dirty: document.querySelector('[data-testid="title-dirty-indicator"]') !== null,
      language: document.querySelector('[data-testid="language-mode"]')?.dataset.languageMode,
      length: Number(document.querySelector('[data-testid="status-length"]')?.dataset.docLength),
      text: summarize(lines.join('\\n')),
      loading: document.querySelector('[data-testid="editor-loader"]') !== null
    };
  })()`);

// What went wrong in the page: uncaught errors and the notices shown (a notice may be gone before
// it is looked for).
const installTroubleProbe = `(() => {
  const troubles = (window.__troubles = []);
  window.addEventListener('error', (event) => troubles.push(\`error: \${event.message}\`));
  window.addEventListener('unhandledrejection', (event) => troubles.push(\`rejection: \${event.reason}\`));
  new MutationObserver((records) => {
    for (const node of records.flatMap((record) => [...record.addedNodes])) {
      if (node.nodeType !== Node.ELEMENT_NODE) continue;
      const notices = node.matches('[data-testid="toast-message"]') ? [node] : node.querySelectorAll('[data-testid="toast-message"]');
      for (const notice of notices) troubles.push(\`notice: \${notice.textContent}\`);
    }
  }).observe(document.body, { childList: true, subtree: true });
  return true;
})()`;
const takeTroubles = 'window.__troubles.splice(0)';

const noteShown = { path: note, dirty: false, language: 'markdown', length: noteText.length + 1, text: summarize(`${noteText}\n`), loading: false };

const troubles = [];

/** Hands `path` over by a second launch and waits until the window shows `expected`. */
async function handOver(session, path, expected) {
  await takeLongestFrameGap(session);
  const started = performance.now();
  assert.deepEqual(await secondLaunch(home, [path], home.home), { code: 0, signal: null });
  let last;
  let elapsed;
  try {
    await waitFor(async () => {
      last = await shown(session);
      return last.path === expected.path && !last.loading;
    }, { timeout: 60000, interval: 50, message: `the window to show ${path}` });
    elapsed = Math.round(performance.now() - started);
    // Language and text may follow the title by a frame or two; then all of it must agree.
    await waitFor(async () => JSON.stringify((last = await shown(session))) === JSON.stringify(expected), { timeout: 5000 }).catch(() => {});
    assert.deepEqual(last, expected);
    // The grammar's work goes on after the text shows: give it a moment to stall the page if it would.
    await sleep(1500);
    await session.nextFrames();
  } finally {
    const gap = await takeLongestFrameGap(session);
    troubles.push(...(await session.evaluate(takeTroubles)).map((trouble) => `${basename(path)}: ${trouble}`));
    console.log(`# ${basename(path)}: shown after ${elapsed ?? 'more than 60000'} ms, longest frame gap ${Math.round(gap)} ms; ` +
      `the window shows ${JSON.stringify(last)}`);
  }
}

let failed = 1;
try {
  failed = await withProgram({ home, args: [other] }, async (session) => {
    await waitForEditor(session);
    const otherShown = await waitFor(async () => {
      const state = await shown(session);
      return state.path === other && !state.loading && state.length > 0 && state;
    }, { timeout: 20000, message: 'other.txt to open at start' });
    assert.deepEqual(otherShown, { path: other, dirty: false, language: 'text', length: otherBytes.length, text: otherBytes, loading: false });
    await startFrameGapProbe(session);
    await session.evaluate(installTroubleProbe);

    return runChecks([
      ['the note handed over opens whole, as Markdown', () => handOver(session, note, noteShown)],
      ['the file handed over next shows as it was at start', () => handOver(session, other, otherShown)],
      ['the note handed over again replaces the file, which is left unchanged on disk', async () => {
        await handOver(session, note, noteShown);
        assert.equal(readFileSync(other, 'utf8'), otherBytes);
        assert.equal(readFileSync(note, 'utf8'), `${noteText}\n`);
      }],
      ['no hand-over raised an error in the page or showed a notice', () => assert.deepEqual(troubles, [])]
    ]);
  });
} finally {
  home.remove();
}
process.exit(failed === 0 ? 0 : 1);
