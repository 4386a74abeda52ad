#!/usr/bin/env node
// Start-up benchmark: time from launch until the window first shows what it will keep showing,
// and the memory of the process tree (the program and its WebKit processes) after start; beside
// Debian's WebKitGTK MiniBrowser showing a blank page, in the same run. Needs a display: run it as
//   xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- node bench/startup.mjs [build-dir] [runs]
//
// The window is captured as often as the X server allows from the moment it maps until it has
// settled; "drawn" is the first capture in which every region of the program matches the settled
// window (an empty window of the right colour does not). Vornalith's regions are the title bar
// with its menus (the top 40 pixels) and the editor below it; MiniBrowser's is the whole window.
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const build = resolve(process.argv[2] ?? 'build');
const runs = Number(process.argv[3] ?? 5);
const settleMs = 4000;
const titleBar = 40;
// Set to a folder to keep every capture of the last run of each program as raw RGB, with its time.
const keepFrames = process.env.VORNALITH_STARTUP_FRAMES;
const programs = [
  {
    name: 'vornalith',
    command: join(build, 'src/platform/vornalith'),
    args: [],
    regions: (w, h) => [
      { name: 'title bar and menus', x: 0, y: 0, w, h: titleBar },
      { name: 'editor', x: 0, y: titleBar, w, h: h - titleBar }
    ]
  },
  // The same shell with a one-line test page: the shell's own cost, without the editor page.
  {
    name: 'vornalith-test-app (small test page)',
    command: join(build, 'tests/e2e/vornalith-test-app'),
    args: [],
    regions: (w, h) => [{ name: 'window', x: 0, y: 0, w, h }]
  },
  {
    name: 'MiniBrowser (blank page)',
    command: '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
    args: ['about:blank'],
    regions: (w, h) => [{ name: 'window', x: 0, y: 0, w, h }]
  }
];

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// The mapped top-level window of a process (its _NET_WM_PID is `pid`), with its size.
function mappedWindow(pid) {
  const tree = execFileSync('xwininfo', ['-root', '-children']).toString();
  for (const m of tree.matchAll(/^\s+(0x[0-9a-f]+) .* (\d+)x(\d+)\+/gm)) {
    if (Number(m[2]) <= 100 || Number(m[3]) <= 100) continue;
    try {
      if (!execFileSync('xwininfo', ['-id', m[1]]).toString().includes('IsViewable')) continue;
      if (!execFileSync('xprop', ['-id', m[1], '_NET_WM_PID']).toString().includes(`= ${pid}`)) continue;
      return { id: m[1], w: Number(m[2]), h: Number(m[3]) };
    } catch {}
  }
  return null;
}

// The window's pixels as RGB bytes, or null while it cannot be read.
function capture(window) {
  try {
    const bytes = execFileSync('import', ['-window', window.id, '-depth', '8', 'rgb:-'], {
      maxBuffer: 64 << 20,
      stdio: ['ignore', 'pipe', 'ignore']
    });
    return bytes.length === window.w * window.h * 3 ? bytes : null;
  } catch {
    return null;
  }
}

// Share of a region's pixels that equal the settled window's (a caret may blink meanwhile).
function sameShare(frame, settled, width, region) {
  let same = 0;
  for (let y = region.y; y < region.y + region.h; y++) {
    for (let x = region.x; x < region.x + region.w; x++) {
      const i = (y * width + x) * 3;
      if (frame[i] === settled[i] && frame[i + 1] === settled[i + 1] && frame[i + 2] === settled[i + 2]) same++;
    }
  }
  return same / (region.w * region.h);
}

function kiB(pid, file, field) {
  try {
    return Number(readFileSync(`/proc/${pid}/${file}`, 'utf8').match(new RegExp(`${field}:\\s+(\\d+)`))[1]);
  } catch {
    return 0;
  }
}

function children(pid) {
  const found = [];
  try {
    for (const task of readdirSync(`/proc/${pid}/task`)) {
      const list = readFileSync(`/proc/${pid}/task/${task}/children`, 'utf8').trim();
      if (list) found.push(...list.split(/\s+/).map(Number));
    }
  } catch {}
  return found;
}

// Resident and proportional (shared pages split between their users) memory of a process tree.
function treeMemory(pid) {
  const total = { rss: kiB(pid, 'status', 'VmRSS'), pss: kiB(pid, 'smaps_rollup', 'Pss') };
  for (const child of children(pid)) {
    const sub = treeMemory(child);
    total.rss += sub.rss;
    total.pss += sub.pss;
  }
  return total;
}

async function measure(program) {
  const home = mkdtempSync(join(tmpdir(), 'vornalith-bench-'));
  const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, '.config'), XDG_DATA_HOME: join(home, '.local/share'), XDG_CACHE_HOME: join(home, '.cache') };
  const started = performance.now();
  const child = spawn(program.command, program.args, { env, stdio: 'ignore' });
  let window = null;
  while (!window && performance.now() - started < 20000) {
    window = mappedWindow(child.pid);
    if (!window) await sleep(5);
  }
  const mapped = performance.now() - started;
  const frames = [];
  while (window && performance.now() - started < mapped + settleMs) {
    const bytes = capture(window);
    if (bytes) frames.push({ at: performance.now() - started, bytes });
  }
  const memory = treeMemory(child.pid);
  child.kill('SIGTERM');
  await new Promise((done) => child.on('exit', done));
  await sleep(300);
  rmSync(home, { recursive: true, force: true });
  if (keepFrames) {
    const folder = join(keepFrames, program.name.split(' ')[0]);
    rmSync(folder, { recursive: true, force: true });
    mkdirSync(folder, { recursive: true });
    for (const frame of frames) writeFileSync(join(folder, `${Math.round(frame.at)}-${window.w}x${window.h}.rgb`), frame.bytes);
  }
  // A capture is taken after the frame it shows was drawn, so its start time bounds the drawing.
  const settled = frames.at(-1)?.bytes;
  const regions = window ? program.regions(window.w, window.h) : [];
  let drawn = null;
  for (let i = 0; settled && i < frames.length; i++) {
    if (regions.every((region) => sameShare(frames[i].bytes, settled, window.w, region) >= 0.99)) {
      drawn = i === 0 ? mapped : frames[i - 1].at;
      break;
    }
  }
  return { mapped, drawn, captures: frames.length, ...memory };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The machine's load moves these figures more than most changes do: it is printed beside them.
const loadBefore = loadavg()[0];
const results = {};
for (let run = 0; run < runs; run++) {
  // Alternate the programs so that caches warm both alike.
  for (const program of programs) {
    const result = await measure(program);
    const entry = (results[program.name] ??= { mapped: [], drawn: [], captures: [], rss: [], pss: [] });
    for (const key of Object.keys(entry)) entry[key].push(result[key]);
  }
}
console.log(`Medians of ${runs} runs; load average ${loadBefore.toFixed(1)} before, ${loadavg()[0].toFixed(1)} after.`);
console.log('| program | window mapped (ms) | drawn (ms) | captures | PSS of the process tree (MiB) | RSS (MiB) |');
console.log('|---|---|---|---|---|---|');
for (const [name, r] of Object.entries(results)) {
  console.log(`| ${name} | ${median(r.mapped).toFixed(0)} | ${median(r.drawn).toFixed(0)} | ${median(r.captures)} | ${(median(r.pss) / 1024).toFixed(1)} | ${(median(r.rss) / 1024).toFixed(1)} |`);
}
const reference = results['MiniBrowser (blank page)'];
for (const [name, r] of Object.entries(results)) {
  if (name.startsWith('MiniBrowser')) continue;
  console.log(`${name} vs MiniBrowser: drawn ${(median(r.drawn) / median(reference.drawn)).toFixed(2)}x, PSS ${(median(r.pss) / median(reference.pss)).toFixed(2)}x, RSS ${(median(r.rss) / median(reference.rss)).toFixed(2)}x`);
}
console.log(`all drawn times: ${JSON.stringify(Object.fromEntries(Object.entries(results).map(([n, r]) => [n, r.drawn.map(Math.round)])))}`);
