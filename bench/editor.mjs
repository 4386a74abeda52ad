#!/usr/bin/env node
// Editor benchmark on the real program: files of 1, 10, 50 and 200 MB opened by a second launch
// ("vornalith FILE" while the program runs), timed from the command to an editable editor holding
// the whole text; the resident and proportional memory of the process tree with the 200 MB file
// open; and the typing latency (key event to the painted change) in documents of 10 KB, 1 MB,
// 4.9 MB and 10 MB, beside a bare text field of the same page. Needs a display and WebKitWebDriver:
//   xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- node bench/editor.mjs [build-dir] [runs]
// BENCH_SKIP_OPEN=1 leaves out the open times; BENCH_ONLY=typing runs only the typing latency,
// BENCH_ONLY=memory only the 200 MB open and its memory, BENCH_ONLY=markdown only the open of a
// note of one line of 200,001 characters (100,000 asterisks, x, 100,000 asterisks) as Markdown and
// as plain text: the time to editable, the page's longest frame gap and the web process's CPU time.
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { makeHome, sleep, waitFor, withProgram } from '../tests/e2e/lib/webdriver.mjs';
import { startFrameGapProbe, takeLongestFrameGap } from '../tests/e2e/lib/frames.mjs';
import { findElement } from '../tests/e2e/shell_support/support.mjs';
import { waitForEditor } from '../tests/e2e/editor_support/editor.mjs';

const build = resolve(process.argv[2] ?? 'build');
const runs = Number(process.argv[3] ?? 3);
const binary = join(build, 'src/platform/vornalith');
const MB = 1024 * 1024;

// Code-like ASCII lines of 80 bytes, LF-terminated.
function writeSample(path, bytes) {
  const line = 'const value_0000000 = compute(input, { retries: 3, timeout: 1500 }); // note'.padEnd(79, ' ') + '\n';
  const lines = Math.floor(bytes / line.length);
  writeFileSync(path, line.repeat(lines));
  return { path, length: lines * line.length, lines: lines + 1 };
}

function statusOf(pid) {
  try {
    return readFileSync(`/proc/${pid}/status`, 'utf8');
  } catch {
    return '';
  }
}

function descendants(pid) {
  const found = [];
  for (const task of readdirSync(`/proc/${pid}/task`)) {
    let kids = '';
    try {
      kids = readFileSync(`/proc/${pid}/task/${task}/children`, 'utf8');
    } catch {
      continue;
    }
    for (const child of kids.split(' ').filter(Boolean).map(Number)) found.push(child, ...descendants(child));
  }
  return found;
}

// Resident and proportional set sizes in MiB summed over the program and its WebKit processes.
function treeMemory(driverPid) {
  let rss = 0;
  let pss = 0;
  const names = [];
  const each = [];
  for (const pid of descendants(driverPid)) {
    const status = statusOf(pid);
    rss += Number(status.match(/VmRSS:\s+(\d+)/)?.[1] ?? 0);
    let own = 0;
    try {
      own = Number(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+)/m)?.[1] ?? 0);
    } catch {
      // A process that ended meanwhile adds nothing.
    }
    pss += own;
    names.push(status.match(/Name:\s+(\S+)/)?.[1]);
    each.push(Math.round(own / 1024));
  }
  return { rss: rss / 1024, pss: pss / 1024, names, each };
}

const editableWith = (sample) => `(() => {
  const status = document.querySelector('[data-testid="status-length"]');
  return !!status && Number(status.dataset.docLength) === ${sample.length} && Number(status.dataset.lineCount) === ${sample.lines}
    && document.querySelector('[data-testid="editor-loader"]') === null
    && document.querySelector('[data-testid="editor"] .cm-content')?.getAttribute('contenteditable') === 'true';
})()`;

/** Opens the sample through a second launch; answers the milliseconds to an editable editor. */
async function timedOpen(session, home, sample) {
  const started = performance.now();
  const launch = spawn(binary, [sample.path], { env: { ...process.env, ...home.env }, stdio: 'ignore' });
  await waitFor(() => session.evaluate(editableWith(sample)), { timeout: 120000, interval: 20, message: 'the file to open' }).catch(async (error) => {
    const shown = await session.evaluate(`document.querySelector('[data-testid="status-length"]')?.dataset.docLength + ' ' + document.querySelector('[data-testid="title-file-name"]')?.textContent + ' ' + document.body.innerText.slice(-300)`);
    throw new Error(`${error.message}; the page shows ${shown}`);
  });
  const elapsed = performance.now() - started;
  launch.kill();
  return elapsed;
}

async function inFreshProgram(body) {
  const home = makeHome('vornalith-bench-');
  try {
    return await withProgram({ home, binary }, async (session, context) => {
      await waitForEditor(session);
      return body(session, home, context);
    });
  } finally {
    home.remove();
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const dataHome = makeHome('vornalith-bench-data-');
const sampleSpecs = {
  '10 KB': ['ten-kb.js', 10 * 1024],
  '1 MB': ['one.js', MB],
  // Just under 5,000,000 characters: the largest text that followed every key as a string.
  '4.9 MB': ['four-nine.js', 4_900_000],
  '10 MB': ['ten.js', 10 * MB],
  '10 MB text': ['ten.txt', 10 * MB],
  '50 MB': ['fifty.js', 50 * MB],
  '200 MB': ['two-hundred.js', 200 * MB]
};
// Each sample file is written when first needed.
const samples = new Proxy({}, {
  get(made, size) {
    const [name, bytes] = sampleSpecs[size];
    made[size] ??= writeSample(join(dataHome.home, name), bytes);
    return made[size];
  }
});

const only = process.env.BENCH_ONLY;
const openSizes = process.env.BENCH_SKIP_OPEN || only === 'typing' || only === 'markdown' ? [] : only === 'memory' ? ['200 MB'] : ['1 MB', '10 MB', '50 MB', '200 MB'];
const results = { open: {}, memory: [], typing: {}, floor: [], runaway: {} };

// CPU seconds the web processes of the program have used so far.
function webProcessCpu(driverPid) {
  let ticks = 0;
  for (const pid of descendants(driverPid)) {
    if (statusOf(pid).match(/Name:\s+(\S+)/)?.[1] !== 'WebKitWebProces') continue;
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]); // utime, stime
    } catch {
      // A process that ended meanwhile adds nothing.
    }
  }
  return ticks / 100;
}

const runawayText = `${'*'.repeat(100_000)}x${'*'.repeat(100_000)}`;
for (const name of only === 'markdown' ? ['runaway.md', 'runaway.txt'] : []) {
  const sample = { path: join(dataHome.home, name), length: runawayText.length, lines: 1 };
  writeFileSync(sample.path, runawayText);
  results.runaway[name] = [];
  for (let run = 0; run < runs; run += 1) {
    const figures = await inFreshProgram(async (session, home, { driver }) => {
      await startFrameGapProbe(session);
      const cpuBefore = webProcessCpu(driver.child.pid);
      const openMs = await timedOpen(session, home, sample);
      // The grammar's work goes on after the text shows.
      await sleep(3000);
      await session.nextFrames();
      return {
        openMs: Math.round(openMs),
        longestFrameGapMs: Math.round(await takeLongestFrameGap(session)),
        webCpuS: Number((webProcessCpu(driver.child.pid) - cpuBefore).toFixed(2))
      };
    });
    results.runaway[name].push(figures);
    console.log(`open ${name}: ${JSON.stringify(figures)}`);
  }
}
for (const size of openSizes) {
  results.open[size] = [];
  for (let run = 0; run < runs; run += 1) {
    const ms = await inFreshProgram(async (session, home, { driver }) => {
      const elapsed = await timedOpen(session, home, samples[size]);
      if (size === '200 MB') {
        await sleep(3000);
        results.memory.push(treeMemory(driver.child.pid));
      }
      return elapsed;
    });
    results.open[size].push(ms);
    console.log(`open ${size}: ${ms.toFixed(0)} ms`);
  }
}

// Key event to painted change: from the key-down event to the first task after the next frame.
const installProbe = `(() => {
  window.__latencies = [];
  document.addEventListener('keydown', () => {
    const start = performance.now();
    requestAnimationFrame(() => setTimeout(() => window.__latencies.push(performance.now() - start), 0));
  }, true);
  return true;
})()`;

async function typeAndMeasure(session, target, keys = 80) {
  await session.click(target);
  await session.evaluate('(window.__latencies = [], true)');
  for (let key = 0; key < keys; key += 1) {
    await session.sendKeys(target, 'x');
    await sleep(60);
  }
  await sleep(500);
  return (await session.evaluate('window.__latencies')).slice(10);
}

if (only !== 'memory' && only !== 'markdown') await inFreshProgram(async (session) => {
  await session.evaluate(installProbe);
  // The web view's own floor on this machine: the same keys into a bare text field of the page.
  await session.evaluate(`(() => { const field = document.createElement('textarea'); field.id = 'bench-floor'; field.style.cssText = 'position:fixed;top:0;left:0;z-index:99;width:200px;height:40px'; document.body.append(field); return true; })()`);
  results.floor = await typeAndMeasure(session, await findElement(session, '#bench-floor'));
});
const typed = [
  ['10 KB JavaScript', samples['10 KB']],
  ['1 MB JavaScript', samples['1 MB']],
  ['4.9 MB JavaScript', samples['4.9 MB']],
  ['10 MB JavaScript', samples['10 MB']],
  ['10 MB plain text', samples['10 MB text']]
];
for (const [label, sample] of only === 'memory' || only === 'markdown' ? [] : typed) {
  await inFreshProgram(async (session, home) => {
    await session.evaluate(installProbe);
    await timedOpen(session, home, sample);
    results.typing[label] = await typeAndMeasure(session, await findElement(session, '[data-testid="editor"] .cm-content'));
    const length = await session.evaluate(`Number(document.querySelector('[data-testid="status-length"]').dataset.docLength)`);
    if (length !== sample.length + 80) throw new Error(`the document has ${length} units after typing`);
  });
}

const open = Object.fromEntries(Object.entries(results.open).map(([size, times]) => [size, { median: median(times), max: Math.max(...times), runs: times }]));
const summary = (times) => ({
  keys: times.length,
  median: median(times),
  p90: [...times].sort((a, b) => a - b)[Math.floor(times.length * 0.9)],
  max: Math.max(...times)
});
console.log(JSON.stringify({
  open,
  memory200: results.memory.map(({ rss, pss, each }) => ({ rssMiB: Math.round(rss), pssMiB: Math.round(pss), pssMiBByProcess: each })),
  processes: results.memory[0]?.names,
  typing: Object.fromEntries(Object.entries(results.typing).map(([label, times]) => [label, summary(times)])),
  floor: summary(results.floor),
  runaway: results.runaway
}, null, 2));
dataHome.remove();
