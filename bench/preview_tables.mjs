#!/usr/bin/env node
// Large tables in the Markdown preview, on the real program: a note holding one table is pasted into
// the editor with the preview open, and an animation-frame loop in the page gives the longest pause
// until the preview shows the note, then while the preview is scrolled through it a screen at a time
// (each step waits for two painted frames). Needs a display, WebKitWebDriver and xclip:
//   xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- node bench/preview_tables.mjs [build-dir]
// BENCH_ONLY names the cases to run, separated by commas (10x5000, 1000x50, 1000x200, 1000x268, 64x5mib).
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { makeHome, waitFor, withProgram } from '../tests/e2e/lib/webdriver.mjs';
import { startFrameGapProbe, takeLongestFrameGap } from '../tests/e2e/lib/frames.mjs';
import { CONTROL, findElement, pressKeys } from '../tests/e2e/shell_support/support.mjs';
import { waitForEditor } from '../tests/e2e/editor_support/editor.mjs';
import { waitForPreview } from '../tests/e2e/preview_support/preview.mjs';

const build = resolve(process.argv[2] ?? 'build');
const binary = join(build, 'src/platform/vornalith');
const SCROLL_STEPS = 40;

/** A heading, one table of `columns` by `rows` body rows of the given cell text, and a closing paragraph. */
function tableNote(columns, rows, cell) {
  const line = (text) => `|${Array.from({ length: columns }, (_, c) => text(c)).join('|')}|\n`;
  let note = '# Table\n\n' + line((c) => `h${c}`) + line(() => '---');
  for (let r = 0; r < rows; r++) note += line((c) => cell(r, c));
  return note + '\nend of note\n';
}

/** 64-column rows of one-letter cells up to just under the preview's 5 MiB limit. */
function fiveMiBNote() {
  const limit = 5 * 1024 * 1024 - 64;
  const row = `|${'x|'.repeat(64)}\n`;
  const head = `# Table\n\n|${'h|'.repeat(64)}\n|${'-|'.repeat(64)}\n`;
  const tail = '\nend of note\n';
  const rows = Math.floor((limit - head.length - tail.length) / row.length);
  return head + row.repeat(rows) + tail;
}

const cases = {
  '10x5000': () => tableNote(10, 5000, (r, c) => `r${r}c${c} text`),
  '1000x50': () => tableNote(1000, 50, (r, c) => `${r}.${c}`),
  '1000x200': () => tableNote(1000, 200, (r, c) => `${r}.${c}`),
  '1000x268': () => tableNote(1000, 268, (r, c) => `${r}.${c}`),
  '64x5mib': fiveMiBNote
};
const only = process.env.BENCH_ONLY?.split(',');

const preview = `document.querySelector('[data-testid="markdown-preview"]')`;
const shown = `${preview}?.querySelector('.markdown-preview-blocks')?.lastElementChild?.textContent === 'end of note'`;

async function measure(session, clip, text) {
  execFileSync('xclip', ['-selection', 'clipboard', '-i', clip], { stdio: 'ignore' });
  const content = await findElement(session, '[data-testid="editor"] .cm-content');
  await session.click(content);
  await pressKeys(session, [CONTROL, 'a']);
  await startFrameGapProbe(session);
  await takeLongestFrameGap(session);
  const started = performance.now();
  await pressKeys(session, [CONTROL, 'v']);
  await waitFor(() => session.evaluate(shown), { timeout: 180000, interval: 50, message: 'the table in the preview' });
  const shownAfter = performance.now() - started;
  await session.nextFrames();
  await session.nextFrames();
  const showing = await takeLongestFrameGap(session);
  const height = await session.evaluate(`${preview}.scrollHeight`);
  for (let step = 1; step <= SCROLL_STEPS; step++) {
    await session.evaluate(`(${preview}.scrollTop = ${preview}.scrollHeight * ${step / SCROLL_STEPS}, true)`);
    await session.nextFrames();
  }
  const scrolling = await takeLongestFrameGap(session);
  const cells = await session.evaluate(`${preview}.querySelectorAll('td').length`);
  return {
    bytes: text.length,
    cells,
    shownAfterMs: Math.round(shownAfter),
    longestPauseShowingMs: Math.round(showing),
    longestPauseScrollingMs: Math.round(scrolling),
    scrollHeightPx: height
  };
}

const results = {};
for (const [label, make] of Object.entries(cases)) {
  if (only && !only.includes(label)) continue;
  const home = makeHome('vornalith-bench-');
  try {
    const note = join(home.home, 'short.md');
    writeFileSync(note, '# Short\n\nA short note.\n');
    const text = make();
    const clip = join(home.home, 'table.md');
    writeFileSync(clip, text);
    results[label] = await withProgram({ home, binary, args: [note] }, async (session) => {
      await waitForEditor(session);
      await session.setWindowRect({ x: 0, y: 0, width: 1200, height: 900 });
      await waitForPreview(session);
      return measure(session, clip, text);
    });
  } finally {
    home.remove();
  }
  console.log(label, JSON.stringify(results[label]));
}
console.log(JSON.stringify(results, null, 2));
