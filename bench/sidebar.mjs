#!/usr/bin/env node
// Sidebar and find benchmark on the real program: the time from a keystroke in the sidebar's search
// box to the updated cards over the 10,000-note library of scripts/make-search-fixture, and from a
// keystroke in the find box to the updated match count in a 50 MB document; then a burst typed at
// full speed in each, checked for dropped keystrokes. Beside them, rg -i -c over the library and
// grep -c over the document, timed in the same run. Needs a display and WebKitWebDriver:
//   xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- node bench/sidebar.mjs [build-dir]
// BENCH_ONLY=sidebar or BENCH_ONLY=find runs one half.
import { execFileSync, spawnSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { makeHome, sleep, waitFor, withProgram } from '../tests/e2e/lib/webdriver.mjs';
import { CONTROL, findElement, pressKeys } from '../tests/e2e/shell_support/support.mjs';
import { notesFolder, waitForEditor } from '../tests/e2e/editor_support/editor.mjs';
import { openSidebar } from '../tests/e2e/sidebar_support/sidebar.mjs';

const build = resolve(process.argv[2] ?? 'build');
const binary = join(build, 'src/platform/vornalith');
const root = resolve(new URL('..', import.meta.url).pathname);
const MB = 1024 * 1024;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const summary = (values) => `median ${median(values).toFixed(0)} ms, max ${Math.max(...values).toFixed(0)} ms (n=${values.length})`;

function timeTool(command, args) {
  const times = [];
  for (let i = 0; i < 5; i += 1) {
    const start = process.hrtime.bigint();
    spawnSync(command, args, { stdio: 'ignore' });
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  return median(times);
}

// In the page: the time from the keydown in `inputCss` to the first frame after `doneExpr` turns
// true having been false since the key (the work started and finished).
const installProbe = (session, inputCss, busyExpr) =>
  session.evaluate(`(() => {
    const input = document.querySelector(${JSON.stringify(inputCss)});
    window.__bench = { times: [] };
    input.addEventListener('keydown', (event) => {
      const start = performance.now();
      let sawBusy = false;
      const frame = () => {
        const busy = ${busyExpr};
        if (busy) sawBusy = true;
        if (sawBusy && !busy) return window.__bench.times.push(performance.now() - start);
        if (performance.now() - start > 5000) return window.__bench.times.push(-1);
        requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
    }, true);
    return true;
  })()`);

async function typeMeasured(session, inputCss, text, pause) {
  const input = await findElement(session, inputCss);
  const before = await session.evaluate('window.__bench.times.length');
  for (const [i, character] of [...text].entries()) {
    await session.sendKeys(input, character);
    await waitFor(() => session.evaluate(`window.__bench.times.length >= ${before + i + 1}`), { timeout: 25000, message: 'the update' });
    await sleep(pause);
  }
  return session.evaluate(`window.__bench.times.slice(${before})`);
}

async function clearInput(session, css) {
  await session.evaluate(`(() => { const el = document.querySelector(${JSON.stringify(css)}); el.value = ''; el.dispatchEvent(new Event('input', { bubbles: true })); })()`);
}

const results = {};
const only = process.env.BENCH_ONLY;

// --- the sidebar over 10,000 notes ---
if (only !== 'find') {
  const home = makeHome();
  const folder = notesFolder(home);
  execFileSync(join(root, 'scripts/make-search-fixture'), [folder, '--notes', '10000']);
  const spinning = `document.querySelector('[data-testid="sidebar-refresh"] .animate-spin') !== null`;
  await withProgram({ binary, home }, async (session) => {
    await session.setWindowRect({ width: 1280, height: 900 });
    await waitForEditor(session);
    await openSidebar(session);
    // The notes lie in subfolders; the recent list may stay empty, the search walks them all.
    await waitFor(() => session.evaluate(`document.querySelector('[data-testid="sidebar-file-list"] [data-path], [data-testid="sidebar-empty"]') !== null`), {
      timeout: 60000,
      message: 'the recent list'
    });
    await sleep(3000);
    const css = '[data-testid="sidebar-search-input"]';
    await installProbe(session, css, spinning);
    const times = [];
    for (const query of ['budget', 'memory', 'deploy', 'review']) {
      await clearInput(session, css);
      await sleep(800);
      times.push(...(await typeMeasured(session, css, query, 300)));
    }
    results.sidebarKeystroke = times;
    // A burst at full speed: the box keeps every key and the cards end on the whole query.
    await clearInput(session, css);
    await sleep(800);
    const burst = 'latency queue';
    const start = Date.now();
    await session.sendKeys(await findElement(session, css), burst);
    await waitFor(
      () =>
        session.evaluate(
          `document.querySelector(${JSON.stringify(css)}).value === ${JSON.stringify(burst)} && !(${spinning}) && [...document.querySelectorAll('[data-testid="sidebar-file-list"] mark')].some((m) => /latency|queue/i.test(m.textContent))`
        ),
      { timeout: 30000, message: 'the burst to settle' }
    );
    results.sidebarBurst = { ms: Date.now() - start, kept: (await session.evaluate(`document.querySelector(${JSON.stringify(css)}).value`)) === burst };
  });
  results.rgLibrary = timeTool('rg', ['-i', '-c', 'budget', folder]);
  home.remove();
}

// --- the find count in a 50 MB document ---
if (only !== 'sidebar') {
  const home = makeHome();
  const file = join(home.home, 'big.txt');
  const lines = [];
  let size = 0;
  for (let i = 0; size < 50 * MB; i += 1) {
    const line = `${String(i).padStart(7, '0')} request handled in ${i % 997} ms by worker ${i % 13} status ok\n`;
    lines.push(line);
    size += line.length;
  }
  writeFileSync(file, lines.join(''));
  const count = `document.querySelector('[data-testid="find-match-count"]')?.textContent`;
  await withProgram({ binary, home, args: [file] }, async (session) => {
    await waitForEditor(session);
    await waitFor(() => session.evaluate(`document.querySelector('[data-testid="status-length"]')?.textContent.includes('Lines')`), {
      timeout: 120000,
      message: 'the document to open'
    });
    await waitFor(() => session.evaluate(`document.querySelector('[data-testid="editor-loader"]') === null || getComputedStyle(document.querySelector('[data-testid="editor-loader"]')).display === 'none'`), { timeout: 120000, message: 'the loader to go' });
    await sleep(2000);
    await session.click(await findElement(session, '[data-testid="editor"] .cm-content'));
    await pressKeys(session, [CONTROL, 'f']);
    await waitFor(() => session.evaluate(`document.querySelector('[data-testid="find-input"]') !== null`), { message: 'the find panel' });
    const css = '[data-testid="find-input"]';
    // Busy while the page waits or the native scan runs: the count's text is about to change.
    await session.evaluate(`(() => {
      const input = document.querySelector('[data-testid="find-input"]');
      const label = document.querySelector('[data-testid="find-match-count"]');
      window.__findBusy = false;
      input.addEventListener('keydown', () => { window.__findBusy = true; window.__findBefore = label.textContent; }, true);
      new MutationObserver(() => { if (label.textContent !== window.__findBefore) window.__findBusy = false; })
        .observe(label, { childList: true, characterData: true, subtree: true });
      return true;
    })()`);
    await installProbe(session, css, 'window.__findBusy');
    const times = [];
    for (const query of ['0012', '0498', '5555']) {
      await clearInput(session, css);
      await sleep(1500);
      times.push(...(await typeMeasured(session, css, query, 300)));
    }
    results.findKeystroke = times.filter((t) => t >= 0);
    results.findUnchanged = times.filter((t) => t < 0).length;
    await clearInput(session, css);
    await sleep(1500);
    const burst = 'worker 12 status';
    const expected = lines.filter((line) => line.includes(burst)).length;
    const start = Date.now();
    await session.sendKeys(await findElement(session, css), burst);
    await waitFor(() => session.evaluate(`${count}.endsWith('/${expected}') || ${count} === '${expected}+'`), { timeout: 30000, message: `the count ${expected}` });
    results.findBurst = { ms: Date.now() - start, kept: (await session.evaluate(`document.querySelector(${JSON.stringify(css)}).value`)) === burst, expected };
  });
  results.grepDocument = timeTool('grep', ['-c', 'worker 12 status', file]);
  home.remove();
}

if (results.sidebarKeystroke) {
  console.log(`sidebar search, keystroke to updated cards (10,000 notes): ${summary(results.sidebarKeystroke)}`);
  console.log(`  burst "latency queue" at full speed: settled ${results.sidebarBurst.ms} ms after the first key, every key kept: ${results.sidebarBurst.kept}`);
  console.log(`  rg -i -c budget over the library: ${results.rgLibrary.toFixed(0)} ms`);
}
if (results.findKeystroke) {
  console.log(`find, keystroke to updated match count (50 MB): ${summary(results.findKeystroke)}${results.findUnchanged ? `, ${results.findUnchanged} keys left the count as it was` : ''}`);
  console.log(`  burst at full speed: count ${results.findBurst.expected} shown ${results.findBurst.ms} ms after the first key, every key kept: ${results.findBurst.kept}`);
  console.log(`  grep -c over the document: ${results.grepDocument.toFixed(0)} ms`);
}
