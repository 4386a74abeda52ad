#!/usr/bin/env node
// CSV table benchmark on the real program: the time from pressing Table View to the first rows
// shown, for CSV files of 100,000 and 1,000,000 rows; and the frame times (requestAnimationFrame)
// while a 2,000,000-row table scrolls at a steady speed, with the frames that showed rows whose
// text had not arrived yet, beside a plain scrolling element of the same height scrolled the same
// way in the same page (what the web view itself costs per scrolled frame). Needs a display and WebKitWebDriver:
//   xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- node bench/csv_table.mjs [build-dir] [runs]
import { writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { makeHome, waitFor, withProgram } from '../tests/e2e/lib/webdriver.mjs';
import { waitForEditor } from '../tests/e2e/editor_support/editor.mjs';
import { csvText } from '../tests/e2e/csv_support/table.mjs';

const build = resolve(process.argv[2] ?? 'build');
const runs = Number(process.argv[3] ?? 3);
const binary = join(build, 'src/platform/vornalith');

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))];

// Clicks the button in the page and resolves, from the page's own clock, once a row with text is painted.
const SWITCH = `
  const done = arguments[arguments.length - 1];
  const start = performance.now();
  document.querySelector('[data-testid="action-table-view"]').click();
  const poll = () => {
    const cell = document.querySelector('[data-testid="csv-table"] [role="gridcell"][data-row-index="0"] .csv-cell-text');
    if (cell && cell.textContent !== '') requestAnimationFrame(() => done(performance.now() - start));
    else requestAnimationFrame(poll);
  };
  requestAnimationFrame(poll);`;

// Scrolls the table by a fixed distance every frame for a few seconds and records each frame's time.
const SCROLL = `
  const [pixelsPerFrame, seconds] = arguments;
  const done = arguments[arguments.length - 1];
  const scroller = document.querySelector(arguments[2]);
  const frames = [];
  let blank = 0;
  let last = performance.now();
  const end = last + seconds * 1000;
  const step = (now) => {
    frames.push(now - last);
    last = now;
    const view = scroller.getBoundingClientRect();
    for (const row of scroller.querySelectorAll('.csv-row-pending')) {
      const box = row.getBoundingClientRect();
      if (box.bottom > view.top && box.top < view.bottom) { blank += 1; break; }
    }
    if (now >= end) return done({ frames: frames.slice(1), blank, top: scroller.scrollTop, height: scroller.scrollHeight });
    scroller.scrollTop += pixelsPerFrame;
    requestAnimationFrame(step);
  };
  requestAnimationFrame(step);`;

async function openCsv(rows, body) {
  const home = makeHome();
  const file = join(home.home, `rows-${rows}.csv`);
  writeFileSync(file, csvText(rows));
  try {
    await withProgram({ binary, home, args: [file] }, async (session) => {
      await session.setWindowRect({ width: 1280, height: 800 });
      await waitForEditor(session);
      await waitFor(() => session.evaluate(`document.querySelector('[data-testid="action-table-view"]') !== null`), {
        timeout: 120000,
        message: `rows-${rows}.csv to open as CSV`
      });
      await body(session);
    });
  } finally {
    home.remove();
  }
}

for (const rows of [100_000, 1_000_000]) {
  const times = [];
  await openCsv(rows, async (session) => {
    for (let run = 0; run < runs; run += 1) {
      times.push(await session.executeAsyncScript(SWITCH, []));
      // The header buttons wait for the loader's closing message to go.
      await waitFor(() => session.evaluate(`!document.querySelector('[data-testid="editor-loader"]') && !document.querySelector('[data-testid="action-plain-csv"]').disabled`), {
        timeout: 120000,
        message: 'the loader to go'
      });
      await session.evaluate(`document.querySelector('[data-testid="action-plain-csv"]').click(), true`);
      await waitFor(() => session.evaluate(`document.querySelector('[data-testid="action-table-view"]') !== null && !document.querySelector('[data-testid="editor-loader"]')`), {
        timeout: 120000,
        message: 'the text again'
      });
    }
  });
  console.log(`table switch, ${rows} rows: median ${median(times).toFixed(0)} ms (runs ${times.map((t) => t.toFixed(0)).join(', ')})`);
}

await openCsv(2_000_000, async (session) => {
  await session.executeAsyncScript(SWITCH, []);
  // 1,200 px a frame: about 70,000 px a second, a fast fling through the compressed range.
  const report = (label, scroll) =>
    console.log(
      `${label}: ${scroll.frames.length} frames, median ${median(scroll.frames).toFixed(1)} ms, ` +
        `95th percentile ${percentile(scroll.frames, 0.95).toFixed(1)} ms, longest ${Math.max(...scroll.frames).toFixed(1)} ms, ` +
        `frames with rows still blank ${scroll.blank}`
    );
  for (const [speed, pixels] of [['fast', 1200], ['steady', 64]]) {
    report(`scrolling 2,000,000 rows, ${pixels} px a frame (${speed})`, await session.executeAsyncScript(SCROLL, [pixels, 6, '.csv-table-container']));
  }
  await session.evaluate(`(() => {
    const plain = document.createElement('div');
    plain.id = 'bench-plain-scroller';
    plain.style.cssText = 'position:fixed;inset:0;overflow:auto;z-index:9999;background:white';
    plain.innerHTML = '<div style="height:30000034px;background:repeating-linear-gradient(#fff 0 32px,#eee 32px 64px)"></div>';
    document.body.append(plain);
    return true;
  })()`);
  for (const [speed, pixels] of [['fast', 1200], ['steady', 64]]) {
    report(`plain element of the same height, ${pixels} px a frame (${speed})`, await session.executeAsyncScript(SCROLL, [pixels, 6, '#bench-plain-scroller']));
  }
});
